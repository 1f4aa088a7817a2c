// Which class the derived-feature factory makes for which feature name.
#include "framework/feature/derived/derivedfactory.h"

#include <typeinfo>

#include "framework/feature/derived/accountingsystem.h"
#include "framework/feature/derived/defaultsource.h"
#include "framework/feature/derived/derivedoptions.h"
#include "framework/feature/derived/formfolder.h"
#include "framework/feature/derived/inputbin.h"
#include "framework/feature/derived/logfont.h"
#include "framework/feature/derived/previewincolor.h"
#include "framework/feature/derived/regionaldefaults.h"
#include "framework/feature/derived/specialpagesummary.h"
#include "framework/feature/derived/warningdisplaying.h"
#include "tests/framework/feature/derived/derived_test_support.h"

namespace derivedtest {
namespace {

// The table has 16 rows, and each is built once with the Unidrv flag false and once with it true,
// giving 32 features with identical expectations. The calls after the loop cover the names whose
// answer depends on that flag or is null.
TEST_F(DerivedFeatureTest, FactoryMakesOneClassPerName) {
  const struct {
    const char* name;
    // std::type_info cannot be copied, so a row refers to the object that typeid yields; that
    // object lives until the program ends.
    const std::type_info& type;
  } rows[] = {
      {"InputBin", typeid(Qvpf::CFeature_InputBin)},
      {"DefaultSource", typeid(Qvpf::CFeature_DefaultSource)},
      {"WarningDisplaying", typeid(Qvpf::CFeature_WarningDisplaying)},
      {"FunctionSettings", typeid(Qvpf::CFeature_FunctionSettings)},
      {"SpecifyZoomValue", typeid(Qvpf::CFeature_SpecifyZoomValue)},
      {"IndependentScaling", typeid(Qvpf::CFeature_IndependentScaling)},
      {"MarginShiftPosition", typeid(Qvpf::CFeature_MarginShiftPosition)},
      {"AccountingSystem", typeid(Qvpf::CFeature_AccountingSystem)},
      {"FormFolder", typeid(Qvpf::CFeature_FormFolder)},
      {"wmLogfont", typeid(Qvpf::CFeature_LogFont)},
      {"SpecialPagesSummary", typeid(Qvpf::CFeature_SpecialPageSummary)},
      {"TTOption", typeid(Qvpf::CFeature_TrueTypeFont)},
      {"wmPreviewInColor", typeid(Qvpf::CFeature_PreviewInColor)},
      {"Units", typeid(Qvpf::CFeature_Units)},
      {"RegionalPaperSetting", typeid(Qvpf::CFeature_RegionalPaperSetting)},
      {"SwitchPaperSize", typeid(Qvpf::CFeature_SwitchPaperSize)},
  };
  Start(nullptr);
  Qvpf::CDeviceModelContainer& models = manager_->Models();
  // The "Units" node is passed for every name, so a differing class can only come from the name
  // argument and not from the node.
  const Qvpf::NodeHandle node = FeatureNode("Units");
  for (const auto& row : rows) {
    for (bool unidrv : {false, true}) {
      std::unique_ptr<Qvpf::CFeature> feature =
          Qvpf::CreateDerivedDescriptionFeature(manager_.get(), &models, row.name, node, unidrv);
      // This has to be an ASSERT, because the next line dereferences the pointer.
      ASSERT_NE(feature, nullptr) << row.name;
      // typeid applied to a reference to a polymorphic class reports the dynamic type. The
      // comparison is exact, so a class derived from the expected one would fail too.
      const Qvpf::CFeature& made = *feature;
      EXPECT_EQ(typeid(made), row.type) << row.name;
      // The feature keeps the name it was asked for, which may differ from its class: "wmLogfont"
      // stays "wmLogfont" although the class is CFeature_LogFont.
      EXPECT_STREQ(feature->GetName(), row.name);
      EXPECT_EQ(feature->GetModelIndex(), Qvpf::kModelPlugIn);
      EXPECT_EQ(feature->NeedOptionUpdate(), 0);
    }
  }
  // "TrueTypeFont" has the class with the Unidrv core only; other names
  // have none.
  EXPECT_EQ(Qvpf::CreateDerivedDescriptionFeature(manager_.get(), &models, "TrueTypeFont", node, false), nullptr);
  // The "TTOption" row gets this same class with either flag value, whereas this name needs the
  // flag to be true.
  auto trueType = Qvpf::CreateDerivedDescriptionFeature(manager_.get(), &models, "TrueTypeFont", node, true);
  ASSERT_NE(trueType, nullptr);
  const Qvpf::CFeature& made = *trueType;
  EXPECT_EQ(typeid(made), typeid(Qvpf::CFeature_TrueTypeFont));
  EXPECT_EQ(Qvpf::CreateDerivedDescriptionFeature(manager_.get(), &models, "PaperSize", node, false), nullptr);
  // Names are matched with case: "Units" is in the table, "units" gives null.
  EXPECT_EQ(Qvpf::CreateDerivedDescriptionFeature(manager_.get(), &models, "units", node, false), nullptr);
  // A null name is answered with a null feature, like an unknown one.
  EXPECT_EQ(Qvpf::CreateDerivedDescriptionFeature(manager_.get(), &models, nullptr, node, false), nullptr);
}

}  // namespace
}  // namespace derivedtest
