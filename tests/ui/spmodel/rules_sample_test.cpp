// The special-page rules over the installed sample printer: its flag
// features, candidate macros and custom-size macros, and the constraint
// through which a document with special pages loses the Z-fold printed
// inside.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/ui/specialpages/sp_fixture.h"
#include "tests/ui/specialpages/sp_sample_fixture.h"
#include "ui/spmodel/spconstraintmgr.h"
#include "ui/spmodel/spmacros.h"

namespace {

using SpecialPagesSampleTest = sptest::SpecialPagesSampleTest;

TEST_F(SpecialPagesSampleTest, FlagsReachTheFinishingConstraints) {
  Qvpf::CDataMgr& facade = facade_;
  // Every flag and every candidate macro is in the description.
  for (const std::string& flag : Qvpf::SpecialPageRuleFlagNames()) {
    std::string value;
    EXPECT_EQ(facade.GetOptionString(flag, value), S_OK) << flag;
    EXPECT_EQ(value, "False") << flag;
  }
  Qvpf::CSPRuleContext probe(&facade);
  for (const auto& [macro, options] : probe.Candidates()) EXPECT_FALSE(options.empty()) << macro;
  // The staple macro lists paper types, though it is evaluated for sizes.
  EXPECT_TRUE(probe.IsCandidate(Qvpf::spmacro::kTypeStaple, "Plain"));

  const Qvpf::CustomSizeLimits invert = Qvpf::ParseCustomSizeMacro(&facade, Qvpf::spmacro::kCustomCanInvert);
  EXPECT_EQ(std::tie(invert.minWidth, invert.minLength, invert.maxWidth, invert.maxLength, invert.widthValue,
                     invert.lengthValue, invert.widthOperator, invert.lengthOperator),
            std::make_tuple(100000, 140000, 300000, 450000, 280000, 420000, std::string(">"), std::string(">")));
  EXPECT_EQ(Qvpf::ParseCustomSizeMacro(&facade, Qvpf::spmacro::kCustomStaple).maxLength, 432000);

  EXPECT_NE(FoldKind(), 9);
  auto exception = sptest::Exception(2, 4);
  exception->SetPaperType("Thin");
  const_cast<Qvpf::CSP_ListViewDisplayInfo::Elements&>(List().GetElements()).push_back(std::move(exception));
  Qvpf::CSPRuleContext(&facade).EvaluateSpecialPageRules();
  std::string value;
  facade.GetOptionString("SP_CNST_7031", value);
  EXPECT_EQ(value, "True");
  facade.GetOptionString("SP_CNST_6624_6644_6681_THIN_PAPER", value);
  EXPECT_EQ(value, "True");
  EXPECT_EQ(FoldKind(), 9);  // hidden

  List().Clear();
  Qvpf::CSPRuleContext(&facade).EvaluateSpecialPageRules();
  EXPECT_NE(FoldKind(), 9);
}

}  // namespace
