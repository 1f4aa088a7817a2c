// The poster check over a manager whose options, poster modes and papers a
// test sets, its messages recorded by the platform; and the poster rule
// that runs it after a change.
#include "ui/checks/postercheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "platform/winuser.h"
#include "tests/framework/datamgr/fake_cst_handler.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/dialogs/poster/csthandler_poster.h"

namespace {

using Checker = Qvpf::CCstPosterChecker;

// Every feature is named in messages "<feature>".
class PosterDataMgr : public ctrltest::StringDataMgr {
 public:
  bool GetFeatureDisplayNameString(const std::string& feature, std::u16string& name) override {
    name = u"<" + Qvpf::Utf8ToWide(feature) + u">";
    return true;
  }
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PosterCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.SetDeviceModelMgr(&manager_);
    // Printable 200 x 280 mm; the output sheet printable 280 x 400 mm.
    manager_.SetPaper("A4", 210000, 297000, 5000, 8500, 205000, 288500);
    manager_.SetPaper("A3", 297000, 420000, 8500, 10000, 288500, 410000);
    manager_.SetPaper("Empty", 210000, 297000, 5000, 5000, 5000, 292000);
    for (const auto& [mode, map] : std::vector<std::pair<std::string, std::string>>{
             {"1x2", "0x0102"}, {"2x2", "0x0202"}, {"3x3", "771"}, {"Odd", "none"}, {"Hex", "0xZZ"}})
      manager_.attributeLists[{"PosterMode", mode, "*DdmMap:"}] = {map};
    manager_.options = {{"PDLKind", "QDN"},         {"PaperSize", "A4"},       {"OutputPaperSize", "SameAsPaperSize"},
                        {"ApplicationZoom", "On"},  {"SpecifyZoomValue", "200"}, {"PageLayout", "Poster"},
                        {"PosterMode", "2x2"}};
    data_.resourceStrings = {{4129, u"C25"}, {4132, u"T25 %1"}, {4133, u"C26"}, {4134, u"T26 %1"},
                             {4135, u"C34"}, {4136, u"T34"},    {4137, u"C35"}, {4138, u"T35"},
                             {4106, u" %1;"}};
    qvplat::test::ClearMessageBoxes();
  }
  void TearDown() override {
    data_.SetDeviceModelMgr(nullptr);
    qvplat::test::ClearMessageBoxes();
  }
  int32_t Result(const std::string& feature = "PaperSize", const std::string& option = "") {
    Checker checker(&data_, nullptr);
    const std::string value = option.empty() ? manager_.options[feature] : option;
    if (!checker.Check(feature, value)) return -1;
    return checker.Evaluate();
  }
  // The captions of the boxes the check shows for the change.
  std::vector<std::string> Shown(const std::string& feature, const std::string& option) {
    Checker checker(&data_, nullptr);
    if (checker.Check(feature, option)) checker.ShowMessage(feature, option);
    std::vector<std::string> captions;
    for (const auto& box : qvplat::test::RecordedMessageBoxes()) {
      captions.push_back(Qvpf::WideToUtf8(box.request.caption));
      texts_.push_back(Qvpf::WideToUtf8(box.request.text));
    }
    qvplat::test::ClearMessageBoxes();
    return captions;
  }

  prntest::FakeDeviceModelMgr manager_;
  PosterDataMgr data_;
  std::vector<std::string> texts_;
};

TEST_F(PosterCheckTest, TheZoomedPageAgainstTheGridOfSheets) {
  const struct {
    const char* mode;
    const char* zoom;
    const char* output;
    int32_t result;
  } cases[] = {
      // 2 x 2 sheets of the page's own paper: exactly twice the page fits.
      {"2x2", "200", "SameAsPaperSize", Checker::kPosterFits},
      {"2x2", "201", "SameAsPaperSize", Checker::kPosterTooLarge},
      {"2x2", "100", "SameAsPaperSize", Checker::kPosterTooSmall},
      {"2x2", "101", "SameAsPaperSize", Checker::kPosterFits},
      // A decimal value of the mode: 3 x 3 (0x0303).
      {"3x3", "300", "SameAsPaperSize", Checker::kPosterFits},
      {"3x3", "200", "SameAsPaperSize", Checker::kPosterTooSmall},
      // Larger sheets: 2 x 280 mm across holds 200 mm up to 280 %.
      {"2x2", "280", "A3", Checker::kPosterFits},
      {"2x2", "281", "A3", Checker::kPosterTooLarge},
      // One sheet across and two down, laid turned: the sheet's length runs
      // across (280 mm at 100 % fits 200 mm at 140 %), its width down.
      {"1x2", "140", "SameAsPaperSize", Checker::kPosterFits},
      {"1x2", "141", "SameAsPaperSize", Checker::kPosterTooLarge},
      // Down, two sheets of 200 mm hold 280 mm at 100 % with 120 mm to
      // spare; at 40 % 288 mm spare, more than a sheet: a row stays empty.
      {"1x2", "40", "SameAsPaperSize", Checker::kPosterTooSmall},
      {"1x2", "100", "SameAsPaperSize", Checker::kPosterFits},
  };
  for (const auto& c : cases) {
    manager_.options["PosterMode"] = c.mode;
    manager_.options["SpecifyZoomValue"] = c.zoom;
    manager_.options["OutputPaperSize"] = c.output;
    EXPECT_EQ(Result(), c.result) << c.mode << " " << c.zoom << " " << c.output;
  }
}

TEST_F(PosterCheckTest, TooLargeAcrossInTheTurnedModeIsNotReportedTooSmall) {
  // Across 1 x 280 mm < 100 % of a 290 mm wide page, while down a whole
  // sheet stays empty: the page is too large, whatever the other way says.
  manager_.SetPaper("Wide", 300000, 160000, 5000, 5000, 295000, 155000);  // printable 290 x 150
  manager_.options["PaperSize"] = "Wide";
  manager_.options["OutputPaperSize"] = "A4";
  manager_.options["PosterMode"] = "1x2";
  manager_.options["SpecifyZoomValue"] = "100";
  EXPECT_EQ(Result(), Checker::kPosterTooLarge);
}

TEST_F(PosterCheckTest, LargeSheetsDoNotOverflow) {
  // 2,000 m sheets times a grid of 255 and 100 pass 32 bits many times.
  manager_.SetPaper("Huge", 2000000000, 2000000000, 0, 0, 2000000000, 2000000000);
  manager_.attributeLists[{"PosterMode", "Big", "*DdmMap:"}] = {"0xFFFF"};
  manager_.options["PaperSize"] = "Huge";
  manager_.options["PosterMode"] = "Big";
  manager_.options["SpecifyZoomValue"] = "25500";
  EXPECT_EQ(Result(), Checker::kPosterFits);
  manager_.options["SpecifyZoomValue"] = "25501";
  EXPECT_EQ(Result(), Checker::kPosterTooLarge);
}

TEST_F(PosterCheckTest, NothingToJudgeOrNothingToWarnAbout) {
  manager_.options["SpecifyZoomValue"] = "500";
  EXPECT_EQ(Result(), Checker::kPosterTooLarge);
  // The changed setting counts with its new value.
  EXPECT_EQ(Result("SpecifyZoomValue", "200"), Checker::kPosterFits);
  const struct {
    const char* feature;
    const char* option;
    int32_t result;
  } cases[] = {
      {"PDLKind", "PS", Checker::kPosterFits},
      {"ApplicationZoom", "Off", Checker::kPosterFits},
      {"PageLayout", "Booklet", Checker::kPosterFits},
      {"PosterMode", "Odd", Checker::kPosterUnknown},   // "*DdmMap:" not a number
      {"PosterMode", "Hex", Checker::kPosterUnknown},   // "0x" without a digit
      {"PosterMode", "None", Checker::kPosterUnknown},  // no "*DdmMap:"
      {"PaperSize", "Empty", Checker::kPosterUnknown},  // printable width 0
      {"PaperSize", "Custom", Checker::kPosterUnknown},  // no geometry
      {"OutputPaperSize", "Custom", Checker::kPosterUnknown},
      {"SpecifyZoomValue", "big", Checker::kPosterUnknown},
  };
  for (const auto& c : cases) {
    const std::string kept = manager_.options[c.feature];
    manager_.options[c.feature] = c.option;
    EXPECT_EQ(Result(), c.result) << c.feature << " " << c.option;
    manager_.options[c.feature] = kept;
  }
  // A watched setting that cannot be read: no check at all.
  manager_.options.erase("OutputPaperSize");
  EXPECT_EQ(Result(), -1);
  // Another printer kind: nothing to check, and nothing shown.
  manager_.options["PDLKind"] = "PS";
  EXPECT_TRUE(Shown("PaperSize", "A4").empty());
}

TEST_F(PosterCheckTest, AUserChangeWarnsTheOpeningInformsAndTheListLeavesOutTheLayoutAndTheChange) {
  manager_.options["SpecifyZoomValue"] = "500";
  EXPECT_EQ(Shown("PosterMode", "2x2"), std::vector<std::string>{"C25"});
  manager_.options["SpecifyZoomValue"] = "50";
  EXPECT_EQ(Shown("SpecifyZoomValue", "50"), std::vector<std::string>{"C26"});
  EXPECT_EQ(Shown("DocProp", "OPEN"), std::vector<std::string>{"C35"});
  manager_.options["SpecifyZoomValue"] = "500";
  EXPECT_EQ(Shown("DocProp", "OPEN"), std::vector<std::string>{"C34"});
  EXPECT_TRUE(Shown("SpecifyZoomValue", "200").empty());
  // The changed setting heads the warning and is not listed again; the
  // layout is never listed; the opening lists every other watched setting.
  ASSERT_EQ(texts_.size(), 4u);
  EXPECT_EQ(Count(texts_[0], "<PosterMode>"), 1u);
  EXPECT_EQ(Count(texts_[1], "<SpecifyZoomValue>"), 1u);
  for (const std::string& text : texts_) {
    EXPECT_EQ(Count(text, "<PageLayout>"), 0u) << text;
    EXPECT_EQ(Count(text, "<PaperSize>"), 1u) << text;
  }
  EXPECT_EQ(Count(texts_[3], "<PosterMode>"), 1u);
}

// The poster rule: a change without causes is set and then checked; the
// answer is whether it was applied, whatever the check could read.
TEST_F(PosterCheckTest, ThePosterRuleChecksAfterAnAppliedChange) {
  prntest::FakeCstHandler base;
  Qvpf::CCstHandler_Poster poster(&base, &data_, nullptr);
  manager_.options["SpecifyZoomValue"] = "500";
  Qvpf::CWhyCstInfo why;
  std::unique_ptr<Qvpf::CConstraintAction> action(poster.CreateAction("PosterMode", "3x3", why));
  ASSERT_NE(action, nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CConstraintAction_Poster*>(action.get()), nullptr);
  EXPECT_TRUE(action->Execute("PosterMode", "3x3", &manager_, why, &poster, nullptr));
  EXPECT_EQ(manager_.options["PosterMode"], "3x3");
  ASSERT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes()[0].request.caption, u"C25");
  qvplat::test::ClearMessageBoxes();

  // An unreadable watched setting silences the check, not the change.
  manager_.options.erase("ApplicationZoom");
  EXPECT_TRUE(action->Execute("PosterMode", "2x2", &manager_, why, &poster, nullptr));
  EXPECT_EQ(manager_.options["PosterMode"], "2x2");
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
  EXPECT_FALSE(poster.CheckPoster("PosterMode", "2x2"));
}

}  // namespace
