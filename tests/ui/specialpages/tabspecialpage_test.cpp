// The Special Pages tab over the installed sample printer: the display
// factory makes it by its layout name; entering it loads the stored special
// pages without running the rules; leaving it runs them, so that the
// Finishing tab's folding choice loses "ZTriFoldSingleInside" while the
// document has special pages; the tab's validation still decides whether it
// may be left.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/display/display_fixture.h"
#include "tests/ui/specialpages/sp_sample_fixture.h"
#include "ui/catalogue/displayclasses.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/dspcreator.h"
#include "ui/specialpages/tabspecialpage.h"

namespace {

class SpecialPagesTabTest : public sptest::SpecialPagesSampleTest {
 protected:
  void SetUp() override {
    SpecialPagesSampleTest::SetUp();
    if (IsSkipped()) return;
    prnui::RegisterDisplayClasses();
    tab_.reset(Qvpf::CDspCreator::CreateTab(&owner_, &facade_, true, "TAB_T010_SpecialPages"));
    ASSERT_NE(dynamic_cast<Qvpf::CTabSepcialPage*>(tab_.get()), nullptr);
  }
  void TearDown() override {
    tab_.reset();
    Qvpf::CDspCreator::ClearRegistrations();
    SpecialPagesSampleTest::TearDown();
  }
  Qvpf::CTabSepcialPage& Tab() { return static_cast<Qvpf::CTabSepcialPage&>(*tab_); }

  // Stores one exception (pages 2 to 4) as the add-exceptions dialog does
  // and empties list 0 again, as a new sheet finds it.
  void StoreOneException() {
    ASSERT_EQ(facade_.SetOptionString("ExceptionPages", "2-4"), S_OK);
    ASSERT_EQ(List().AddException(&facade_), 0);
    StoreList();
    List().Clear();
  }
  void StoreList() {
    DWORD size = 0;
    const BYTE* value = List().Serialize(&size);
    ASSERT_EQ(facade_.SetValue("SpecialPagesSummary", value, size), S_OK);
  }
  // The folding choices a combo box lists: the adapter's visible options.
  std::vector<std::string> FoldChoices() {
    handler_->RefreshConstrainedFeatures();
    const std::unique_ptr<Qvpf::CDspInfo> info = Qvpf::CreateDspInfo(&facade_, "FoldingType", nullptr);
    info->SetFeature("FoldingType");
    info->UpdateOptionStates();
    std::vector<std::string> choices;
    const unsigned visible = info->CountVisibleOptions(info->GetOptionCount());
    for (unsigned i = 0; i < visible; ++i) choices.push_back(info->GetOptionName(info->GetOptionIndexOfVisible(i)));
    return choices;
  }
  bool OffersInsideFold() {
    const std::vector<std::string> choices = FoldChoices();
    return std::find(choices.begin(), choices.end(), "ZTriFoldSingleInside") != choices.end();
  }

  dsptest::TestUIInfo owner_{Qvpf::kUiKindDocument};
  dsptest::CallLog log_;  // outlives the tab's controls
  std::unique_ptr<Qvpf::CDspBase> tab_;
};

TEST_F(SpecialPagesTabTest, LeavingTheTabPublishesTheFlagsThatHideTheInsideFold) {
  StoreOneException();
  ASSERT_TRUE(OffersInsideFold());

  // Entering loads the stored list; the rules have not run yet.
  Tab().OnSetActive();
  ASSERT_EQ(List().GetElements().size(), 1u);
  EXPECT_EQ(Option("SP_CNST_7031"), "False");
  EXPECT_TRUE(OffersInsideFold());

  EXPECT_EQ(Tab().OnKillActive(), 0);
  EXPECT_EQ(Option("SP_CNST_7031"), "True");
  EXPECT_EQ(FoldKind(), 9);
  EXPECT_FALSE(OffersInsideFold());
  EXPECT_FALSE(FoldChoices().empty());

  // Every special page deleted elsewhere: the next visit reloads the empty
  // list, and leaving gives the fold back.
  List().Clear();
  StoreList();
  Tab().OnSetActive();
  EXPECT_TRUE(List().GetElements().empty());
  EXPECT_EQ(Option("SP_CNST_7031"), "True");  // still the last run's
  EXPECT_EQ(Tab().OnKillActive(), 0);
  EXPECT_EQ(Option("SP_CNST_7031"), "False");
  EXPECT_TRUE(OffersInsideFold());
}

TEST_F(SpecialPagesTabTest, AnInvalidPageStaysButTheRulesHaveRun) {
  StoreOneException();
  Tab().OnSetActive();
  auto* control = new dsptest::RecordingControl(&owner_, &facade_, nullptr, "TXT_T010_Test", &log_);
  control->valid = false;
  Tab().AddControl(control);
  log_.calls.clear();
  EXPECT_EQ(Tab().OnKillActive(), 1);
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"TXT_T010_Test Validate"}));
  EXPECT_EQ(Option("SP_CNST_7031"), "True");
}

}  // namespace
