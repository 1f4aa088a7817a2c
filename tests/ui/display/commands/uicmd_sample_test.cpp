// The UI commands over the sample printer's settings as a sheet holds them:
// the secure-print option opens the model's "Secure Print" dialog, whose
// cancel returns a job without a user ID to normal printing, and the Basic
// tab's defaults reset the tab and its dialog but no other tab.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/winwindow.h"
#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/display/commands/uicmd_default.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/msginfo.h"
#include "ui/system/systemuiinfo.h"

namespace {

// Runs the commands against the sample model's full settings rather than a small layout written
// for the test. The favorites fixture supplies the settings facade, and a visible popup window
// acts as the parent of the combo box under test. One test sends a scripted click into the dialog
// that the box's action opens; the other executes the defaults command directly. Both judge the
// outcome mainly by reading settings back through the facade.
class SampleCommandsTest : public favtest::FavoritesTest {
 protected:
  void SetUp() override {
    FavoritesTest::SetUp();
    host_ = CreateWindowExW(0, u"Static", u"Basic", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at its assertion, so the handle may be null here.
    if (IsWindow(host_)) DestroyWindow(host_);
    FavoritesTest::TearDown();
  }
  std::u16string Text(const std::string& feature) {
    std::u16string text;
    facade_.GetOptionWide(feature, text);
    return text;
  }

  Qvpf::CSystemUIInfo owner_{nullptr, nullptr, nullptr, Qvpf::kUiKindDocument};
  HWND host_ = nullptr;
};

TEST_F(SampleCommandsTest, TheSecurePrintOptionOpensItsDialogWhoseCancelReturnsToNormalPrint) {
  owner_.SetMayChangeSettings(true);
  Qvpf::CCtrlBase box(&owner_, &facade_, host_, "CMB_T013_JobType", 0);
  ASSERT_TRUE(box.Initialize(nullptr));
  Qvpf::CMsgInfo refresh(0, 0, 0, host_);
  box.OnRefresh(refresh);
  const auto secure = static_cast<unsigned>(facade_.GetOptionIndexString("JobType", "SecurePrint"));
  struct Case {
    std::u16string userId;
    const char* click;
    INT_PTR result;
    const char* jobType;
  };
  for (const Case& c : {Case{u"", "click:2", IDCANCEL, "NormalPrint"}, Case{u"alice", "click:2", IDCANCEL, "SecurePrint"},
                        Case{u"", "click:1", IDOK, "SecurePrint"}}) {
    // The ID is written for every case because settings carry over: without this the third case
    // would still start with "alice".
    ASSERT_EQ(c.userId.empty() ? facade_.SetOptionString("SecurePrintUserID", "")
                               : facade_.SetOptionWide("SecurePrintUserID", c.userId),
              S_OK);
    // The option is chosen before its action runs, so that a cancel has a choice to undo. The
    // first case ends at NormalPrint, hence the renewal each time round.
    Set("JobType", "SecurePrint");
    qvplat::test::ClearModalEndings();
    // The number is a control ID: click:2 presses IDCANCEL and click:1 presses IDOK. The script
    // must be in place before DoAction, which returns only once the modal dialog has ended.
    qvplat::test::ScriptInput({c.click});
    EXPECT_EQ(box.DoAction(secure), c.result);
    const auto endings = qvplat::test::ModalEndings();
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].title, u"Secure Print");
    EXPECT_EQ(endings[0].result, c.result);
    EXPECT_EQ(Current("JobType"), c.jobType) << c.click;
  }
}

TEST_F(SampleCommandsTest, TheBasicTabsDefaultsResetTheTabAndItsDialogOnly) {
  Set("PaperSize", "A4");
  Set("OutputColor", "Gray");
  Set("JobType", "SecurePrint");
  ASSERT_EQ(facade_.SetOptionWide("SecurePrintUserID", u"alice"), S_OK);
  // Collate is the setting that must survive: it is changed like the others, but the command is
  // given the Basic tab's name alone.
  Set("Collate", "Off");
  EXPECT_EQ(Qvpf::CUICmd_Default(&facade_, Qvpf::kSheetDocumentProperties, "TAB_T013_Basic").Execute(), 1);
  EXPECT_EQ(Current("PaperSize"), "Letter");
  EXPECT_EQ(Current("OutputColor"), "Auto");
  EXPECT_EQ(Current("JobType"), "NormalPrint");
  EXPECT_EQ(Text("SecurePrintUserID"), u"");
  EXPECT_EQ(Current("Collate"), "Off");
}

}  // namespace
