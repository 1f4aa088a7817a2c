// "InputBin" kept in step with the PostScript core's "InputSlot": which side
// follows on a read, the first adoptable option in name order, the macro
// that excludes options, the devmode forms and the Unidrv core.
#include "framework/feature/derived/inputbin.h"

#include "framework/feature/derived/featuremacro.h"

#include "tests/framework/feature/derived/derived_test_support.h"

namespace derivedtest {
namespace {

using Qvpf::CFeature_InputBin;

// The paper source stored by the plug-in (no core keyword of its own); two
// options stand for "Tray2", one for no slot at all. Without a
// high-capacity feeder the macro excludes "Lower".
constexpr char kDescription[] =
    "*Feature: InputBin\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(16)\n *DefaultOption: Tray1\n"
    " *Option: Auto\n {\n  *PPDKeywordMap: Auto\n }\n"
    " *Option: Tray1\n {\n  *PPDKeywordMap: Tray1\n }\n"
    " *Option: Tray2\n {\n  *PPDKeywordMap: Tray2\n }\n"
    " *Option: Lower\n {\n  *PPDKeywordMap: Tray2\n }\n"
    " *Option: Bypass\n {\n }\n}\n"
    "*Feature: HCFTray\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(8)\n *DefaultOption: HCF1\n"
    " *Option: None\n {\n }\n *Option: HCF1\n {\n }\n}\n"
    "*ConstraintMacro: CM_InputBin_CannotSelectWhen_HCFTray\n{\n *Switch: HCFTray\n {\n"
    "  *Case: None\n  {\n   *Return: LIST(Lower)\n  }\n"
    "  *Case: !None\n  {\n   *Return: LIST(Bypass)\n  }\n }\n}\n";

class InputBinTest : public DerivedFeatureTest {
 protected:
  void SetSlot(const char* slot) {
    const PRINT_FEATURE_OPTION pair{"InputSlot", slot};
    ASSERT_EQ(core_.SetOptions(nullptr, 0, FALSE, &pair, 1, nullptr, nullptr), S_OK);
  }
};

TEST_F(InputBinTest, OptionMapIsBuiltWithoutCoreKeyword) {
  Start(kDescription);
  auto bin = Make<CFeature_InputBin>("InputBin");
  EXPECT_FALSE(bin->IsCoreMapped());
  std::string slot;
  EXPECT_TRUE(bin->MapToCoreOption("Lower", slot));
  EXPECT_EQ(slot, "Tray2");
  EXPECT_FALSE(bin->MapToCoreOption("Bypass", slot));
}

TEST_F(InputBinTest, ReadAdoptsTheCoreSlotOrSetsItBack) {
  Start(kDescription);
  auto bin = Make<CFeature_InputBin>("InputBin");
  Store("InputBin", "Tray1");

  // The core moved to Tray2: the first option in name order standing for
  // it is taken and stored; the core keeps its slot.
  SetSlot("Tray2");
  EXPECT_EQ(OptionOf(*bin), "Lower");
  EXPECT_EQ(Stored("InputBin"), "Lower");
  EXPECT_EQ(core_.Current("InputSlot"), "Tray2");

  // The macro excludes Lower: the next option standing for Tray2.
  ASSERT_EQ(manager_->SetOptionString("HCFTray", "None"), S_OK);
  Store("InputBin", "Tray1");
  EXPECT_EQ(OptionOf(*bin), "Tray2");
  EXPECT_EQ(Stored("InputBin"), "Tray2");

  // No option stands for the core's slot: the core follows the plug-in.
  Store("InputBin", "Tray1");
  SetSlot("Manual");
  EXPECT_EQ(OptionOf(*bin), "Tray1");
  EXPECT_EQ(core_.Current("InputSlot"), "Tray1");
  EXPECT_EQ(Stored("InputBin"), "Tray1");

  // An option without a slot is in step with any slot.
  Store("InputBin", "Bypass");
  SetSlot("Tray3");
  const int sets = core_.setCalls;
  EXPECT_EQ(OptionOf(*bin), "Bypass");
  EXPECT_EQ(core_.setCalls, sets);
}

TEST_F(InputBinTest, SetsMoveTheCoreSlot) {
  Start(kDescription);
  auto bin = Make<CFeature_InputBin>("InputBin");
  DWORD result = 0;
  ASSERT_EQ(bin->SetOption("Lower", &result), S_OK);
  EXPECT_EQ(Stored("InputBin"), "Lower");
  EXPECT_EQ(core_.Current("InputSlot"), "Tray2");
  // Without a slot the core stays.
  ASSERT_EQ(bin->SetOption("Bypass", &result), S_OK);
  EXPECT_EQ(core_.Current("InputSlot"), "Tray2");

  const PRINT_FEATURE_OPTION pair{"InputBin", "Tray1"};
  DWORD written = 0;
  ASSERT_EQ(bin->SetOptionsInDevmode(PublicDevmode(), sizeof(DEVMODEW), FALSE, &pair, 1, &written, &result), S_OK);
  EXPECT_EQ(core_.Current("InputSlot"), "Tray1");
}

TEST_F(InputBinTest, DevmodeReadAnswersWhatWasReadAndCorrectsTheDevmode) {
  Start(kDescription);
  auto bin = Make<CFeature_InputBin>("InputBin");
  Store("InputBin", "Tray1");
  SetSlot("Tray2");
  const char* option = nullptr;
  ASSERT_EQ(bin->GetOptionFromDevmode(PublicDevmode(), sizeof(DEVMODEW), &option), S_OK);
  EXPECT_STREQ(option, "Tray1");
  EXPECT_EQ(Stored("InputBin"), "Lower");

  // Nothing maps to the devmode's slot: the slot is set back.
  Store("InputBin", "Tray1");
  SetSlot("Manual");
  ASSERT_EQ(bin->GetOptionFromDevmode(PublicDevmode(), sizeof(DEVMODEW), &option), S_OK);
  EXPECT_STREQ(option, "Tray1");
  EXPECT_EQ(core_.Current("InputSlot"), "Tray1");
}

TEST_F(InputBinTest, UnidrvCoreNeverTouchesTheSlot) {
  StartUnidrv(kDescription);
  auto bin = Make<CFeature_InputBin>("InputBin");
  Store("InputBin", "Tray1");
  SetSlot("Tray2");
  const int sets = core_.setCalls;
  EXPECT_EQ(OptionOf(*bin), "Tray1");
  DWORD result = 0;
  ASSERT_EQ(bin->SetOption("Auto", &result), S_OK);
  EXPECT_EQ(core_.setCalls, sets);
  EXPECT_EQ(core_.Current("InputSlot"), "Tray2");
  EXPECT_EQ(Stored("InputBin"), "Auto");
}

// The sample maps the feature itself onto "InputSlot": reads and sets go to
// the core, and the two sides can never part.
TEST_F(InputBinTest, SampleInputBinStandsForTheCoreSlot) {
  Start(nullptr);
  auto bin = Make<CFeature_InputBin>("InputBin");
  EXPECT_EQ(bin->GetCoreKeyword(), "InputSlot");
  SetSlot("Tray3");
  EXPECT_EQ(OptionOf(*bin), "Tray3");
  DWORD result = 0;
  ASSERT_EQ(bin->SetOption("Tray2", &result), S_OK);
  EXPECT_EQ(core_.Current("InputSlot"), "Tray2");
}

// The macro goes through the feature-macro hook: by default the
// description's own macro, for the feature "InputBin"; an installed
// evaluator replaces it.
bool ExcludeTray2(Qvpf::CDeviceDescription_PlugIn*, Qvpf::IDeviceModelMgr*, const std::string& expression,
                  const std::string& feature, std::vector<std::string>& values) {
  if (expression != "@CM_InputBin_CannotSelectWhen_HCFTray" || feature != "InputBin") return false;
  values = {"Lower", "Tray2"};
  return true;
}

TEST_F(InputBinTest, ExclusionMacroThroughTheHook) {
  Start(kDescription);
  std::vector<std::string> values;
  ASSERT_TRUE(Qvpf::EvaluateFeatureMacro(Desc(), manager_.get(), "@CM_InputBin_CannotSelectWhen_HCFTray", "InputBin",
                                         values));
  EXPECT_EQ(values, (std::vector<std::string>{"Bypass"}));
  EXPECT_FALSE(Qvpf::EvaluateFeatureMacro(Desc(), manager_.get(), "@CM_NoSuchMacro", "InputBin", values));
  EXPECT_TRUE(values.empty());

  auto bin = Make<CFeature_InputBin>("InputBin");
  Qvpf::SetFeatureMacroEvaluator(&ExcludeTray2);
  Store("InputBin", "Tray1");
  SetSlot("Tray2");
  // Both options of Tray2 are excluded: the core follows the plug-in.
  EXPECT_EQ(OptionOf(*bin), "Tray1");
  EXPECT_EQ(core_.Current("InputSlot"), "Tray1");
  Qvpf::SetFeatureMacroEvaluator(nullptr);
}

}  // namespace
}  // namespace derivedtest
