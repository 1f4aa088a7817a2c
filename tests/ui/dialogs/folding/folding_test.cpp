// The folding rules: a bi-fold with staples over too many sheets per
// subset goes through silently and lowers them on PostScript printers only,
// a group title is dimmed exactly when both its options are; and the
// folding dialog over the installed sample with its open flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "tests/ui/dialogs/jobtype/jobtype_fixture.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/dialogs/folding/csthandler_foldingtype.h"

namespace {

const char kFoldingLayout[] = R"KWL(*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: PS
  *Option: PS
  *Option: QDN
}
*Feature: PageLayout
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Booklet
  *Option: None
  *Option: Booklet
}
*Feature: Divide
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: CustomSubsets
  *Option: NoSubsets
  *Option: CustomSubsets
}
*Feature: SheetsPerSubsets
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 1
  *MaxValue: 999
  *DefaultOption: 20
}
*Feature: MaxBookletNumber
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Max_15
  *Option: Max_15
  *Option: Max_25
}
)KWL";

class FoldingRulesTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kFoldingLayout);
  }
  // The kind of choosing the option and the final set of the change.
  std::pair<int32_t, std::vector<Qvpf::ConstraintSolution>> Choose(const std::string& option) {
    Qvpf::CCstHandler_FoldingType rule(&handler_, &facade_);
    Qvpf::CWhyCstInfo why;
    EXPECT_TRUE(rule.EvaluateOptionEx(nullptr, 0, "FoldingType", option, why, false));
    Qvpf::CFinalSolutionsInfo solutions;
    EXPECT_TRUE(rule.ResolveChange(nullptr, 0, "FoldingType", option, solutions));
    return {why.GetKind(), solutions.GetSolutions()};
  }
};

TEST_F(FoldingRulesTest, TooManySheetsForAStapledBiFoldAreLoweredOnPostScriptOnly) {
  handler_.actionKind = Qvpf::kCstSelection;
  auto [kind, solutions] = Choose("BiFoldAndStapleMultiple");
  EXPECT_EQ(kind, Qvpf::kCstSilentChange);
  ASSERT_EQ(solutions.size(), 1u);
  EXPECT_EQ(solutions[0].feature, "SheetsPerSubsets");
  EXPECT_EQ(solutions[0].option, "15");

  struct Case {
    const char* feature;
    const char* option;
    const char* before;
  };
  // Each condition alone keeps the wrapped answer.
  const Case kept[] = {{"PDLKind", "QDN", "PS"},
                       {"PageLayout", "None", "Booklet"},
                       {"Divide", "NoSubsets", "CustomSubsets"},
                       {"MaxBookletNumber", "Max_25", "Max_15"}};
  for (const Case& c : kept) {
    ASSERT_EQ(facade_.SetOptionString(c.feature, c.option), S_OK);
    auto [otherKind, otherSolutions] = Choose("BiFoldAndStapleMultiple");
    EXPECT_EQ(otherKind, Qvpf::kCstSelection) << c.feature;
    EXPECT_TRUE(otherSolutions.empty()) << c.feature;
    ASSERT_EQ(facade_.SetOptionString(c.feature, c.before), S_OK);
  }
  auto [plainKind, plainSolutions] = Choose("BiFoldMutiple");
  EXPECT_EQ(plainKind, Qvpf::kCstSelection);
  EXPECT_TRUE(plainSolutions.empty());
  // A fold the device cannot make stays refused: the repair does not make
  // it selectable.
  handler_.actionKind = Qvpf::kCstNotAllow;
  EXPECT_EQ(Choose("BiFoldAndStapleMultiple").first, Qvpf::kCstNotAllow);
}

TEST_F(FoldingRulesTest, AGroupTitleIsDimmedWhenBothItsOptionsAre) {
  handler_.optionKinds["FoldingType"] = {{"BiFoldSingleInside", Qvpf::kCstDimout},
                                         {"BiFoldSingleOutside", Qvpf::kCstDimout},
                                         {"CTriFoldSingleInside", Qvpf::kCstDimout},
                                         {"ZTriFoldSingleInside", Qvpf::kCstHide},
                                         {"ZTriFoldSingleOutside", Qvpf::kCstDimout}};
  handler_.kinds["Other"] = Qvpf::kCstHide;
  Qvpf::CCstHandler_FoldingType rule(&handler_, &facade_);
  EXPECT_EQ(rule.GetFeatureConstraintKind("BiFoldSingleTitle"), Qvpf::kCstDimout);
  EXPECT_EQ(rule.GetFeatureConstraintKind("CTriFoldSingleTitle"), Qvpf::kCstNormal);
  EXPECT_EQ(rule.GetFeatureConstraintKind("ZTriFoldSingleTitle"), Qvpf::kCstNormal);
  EXPECT_EQ(rule.GetFeatureConstraintKind("BiFoldMultipleTitle"), Qvpf::kCstNormal);
  EXPECT_EQ(rule.GetFeatureConstraintKind("Other"), Qvpf::kCstHide);
}

// A stapled bi-fold over the booklet maximum: 20 sheets per subset
// against "Max_15".
class FoldingDialogTest : public jobtypetest::JobTypeDialogTest {
 protected:
  void TooManySheetsForABooklet() {
    Set("Finisher", "DFinisherFold");
    Set("PageLayout", "Booklet");
    Set("Divide", "CustomSubsets");
    Set("MaxBookletNumber", "Max_15");
    ASSERT_EQ(facade_.SetOptionInt("SheetsPerSubsets", 20), S_OK);
  }
  // After the dialog's OK with the stapled bi-fold chosen.
  void ExpectTheSheetsLoweredSilently() {
    EXPECT_EQ(Option("IsOpenFoldingDialog"), "False");
    EXPECT_EQ(Option("FoldingType"), "BiFoldAndStapleMultiple");
    int32_t sheets = 0;
    facade_.GetOptionInt("SheetsPerSubsets", sheets);
    EXPECT_EQ(sheets, 15);
    EXPECT_TRUE(Captions().empty());
  }
};

TEST_F(FoldingDialogTest, AStapledBiFoldOverTheMaximumLowersTheSheetsWithoutAQuestion) {
  TooManySheetsForABooklet();
  std::string flag;
  EXPECT_EQ(Run("DLG_D014_Folding", {"click:8625", "click:1"}, [&](HWND) { flag = Option("IsOpenFoldingDialog"); }),
            IDOK);
  EXPECT_EQ(flag, "True");
  ExpectTheSheetsLoweredSilently();
}

// The folding dialog of a finisher with a trimmer: the folding rule as in
// the plain dialog, and the trim width (half of Letter's long edge less the
// stored 1.0 mm) with its unit label and trimming size, which follow the
// units group; the group starts at the model's default, inches.
TEST_F(FoldingDialogTest, TheTrimmerVariantFoldsAndShowsTheTrimWidthInTheCurrentUnit) {
  TooManySheetsForABooklet();
  Set("BookletTrim", "On");
  Set("Units", "Millimeter");
  std::string flag;
  std::vector<std::vector<std::string>> seen;
  EXPECT_EQ(Run("DLG_D014_FoldingWithTrimmer", {"click:8657", "click:8625", "click:1"},
                [&](HWND dialog) {
                  flag = Option("IsOpenFoldingDialog");
                  seen.push_back({Text(dialog, 8652), Text(dialog, 8654), Text(dialog, 8655)});
                }),
            IDOK);
  EXPECT_EQ(flag, "True");
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"5.46", "in.", "Trimmed by 0.04 \""}));
  EXPECT_EQ(seen[1], (std::vector<std::string>{"138.7", "mm", "Trimmed by 1.0 mm"}));
  ExpectTheSheetsLoweredSilently();
}

}  // namespace
