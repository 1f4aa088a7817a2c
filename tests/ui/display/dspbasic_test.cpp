// The dialog-based display's routing over a host window and recording
// controls: the control created first wins an item both claim, refresh-all
// answers the OR of the controls' answers, the hot-key table follows the
// creation order, a control that fails to initialise is kept aside, the
// up-down guard swallows one notification, and a notification's answer is
// never a result an earlier notification left in DWLP_MSGRESULT.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/htmlhelp.h"
#include "tests/ui/display/display_fixture.h"
#include "ui/display/dspbasic.h"
#include "ui/display/dspmessages.h"
#include "ui/display/dsptab.h"
#include "ui/display/htmlhelp.h"

namespace {

const char kRoutingLayout[] = R"(*Feature: RESDLL
{
  *Option: LayoutRes
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: IsDeltaPosActive
{
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: String
  *DefaultOption: "True"
}
*Feature: HotKeyTable
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: String
  *DefaultOption: ""
}
*Feature: CurrentDisplay
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: String
  *DefaultOption: ""
}
*Tab: TAB_T099_Test
{
  *Resource: RESDLL.LayoutRes.1100
  *StaticText: TXT_T099_First
  {
    *Resource: RESDLL.LayoutRes.101
  }
  *StaticText: TXT_T099_Second
  {
    *Resource: RESDLL.LayoutRes.101
  }
  *StaticText: TXT_T099_Third
  {
    *Resource: RESDLL.LayoutRes.103
  }
}
)";

int s_results = 0;
LONG_PTR CountResults(HANDLE, UINT function, LPARAM, LPARAM result) {
  if (function == CPSFUNC_SET_RESULT && result == CPSUI_OK) ++s_results;
  return 1;
}

class DspBasicTest : public dsptest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Load(kRoutingLayout);
    Item(101);
    Item(103);
    display_ = std::make_unique<Qvpf::CDspTab>(&owner_, &facade_, "TAB_T099_Test", true);
    display_->AttachWindow(host_);
  }
  void TearDown() override {
    display_.reset();
    DisplayTest::TearDown();
  }
  dsptest::RecordingControl* Add(const std::string& name) {
    dsptest::RecordingControl* control = Recording(name);
    display_->AddControl(control);
    return control;
  }
  INT_PTR Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return Qvpf::CDspBasic::Route(display_.get(), host_, message, wParam, lParam);
  }
  std::string Option(const std::string& feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }

  std::unique_ptr<Qvpf::CDspTab> display_;
};

TEST_F(DspBasicTest, TheControlCreatedFirstGetsTheMessagesOfAnItemBothClaim) {
  Add("TXT_T099_First");
  Add("TXT_T099_Second");
  log_.calls.clear();
  EXPECT_EQ(Send(WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), 0), 0);
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"TXT_T099_First OnCommand"}));
  // An id no control has reaches none.
  log_.calls.clear();
  Send(WM_COMMAND, MAKEWPARAM(555, BN_CLICKED), 0);
  EXPECT_TRUE(log_.calls.empty());
}

// A control that fails to initialise is kept aside, hidden, and tried again
// at a refresh only once the layout names a feature for it; it goes with
// the display.
TEST_F(DspBasicTest, AControlThatFailsToInitialiseIsKeptAsideAndTipsGoOnlyToControlsThatUseThem) {
  dsptest::RecordingControl* first = Recording("TXT_T099_First");
  first->usesTips = true;
  display_->AddControl(first);
  dsptest::RecordingControl* failing = Recording("TXT_T099_Third");
  failing->initializes = false;
  display_->AddControl(failing);
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"TXT_T099_First Initialize+tip", "TXT_T099_Third Initialize"}));
  ASSERT_EQ(display_->Controls().size(), 1u);
  EXPECT_EQ(display_->Controls().front()->GetName(), "TXT_T099_First");
  // It names no feature: a refresh does not try it again.
  log_.calls.clear();
  Send(Qvpf::WM_DSP_REFRESH, 0, 0);
  EXPECT_EQ(std::count(log_.calls.begin(), log_.calls.end(), "TXT_T099_Third Initialize"), 0);
  display_.reset();
  EXPECT_EQ(log_.calls.back(), "TXT_T099_Third Destroyed");
}

TEST_F(DspBasicTest, RefreshAllAnswersTheOrOfEveryControlAndTheHotKeysFollowTheCreationOrder) {
  dsptest::RecordingControl* first = Add("TXT_T099_First");
  dsptest::RecordingControl* third = Add("TXT_T099_Third");
  first->refreshAnswer = 1;
  third->refreshAnswer = 4;
  first->hotKeys = "P";
  third->hotKeys = "AL";
  log_.calls.clear();
  Qvpf::CMsgInfo refresh(Qvpf::WM_DSP_REFRESH, 0, 0, host_);
  EXPECT_EQ(display_->CDspBasic::OnMessage(refresh), 5);
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"TXT_T099_First OnRefresh", "TXT_T099_Third OnRefresh"}));
  EXPECT_EQ(Send(Qvpf::WM_DSP_HOTKEYS, 0, 0), 0);
  EXPECT_EQ(Option("HotKeyTable"), "PAL");
}

TEST_F(DspBasicTest, ValidationStopsAtTheFirstControlThatFails) {
  Add("TXT_T099_First")->valid = false;
  Add("TXT_T099_Third");
  log_.calls.clear();
  EXPECT_FALSE(display_->Validate());
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"TXT_T099_First Validate"}));
}

TEST_F(DspBasicTest, TheUpDownGuardSwallowsOneNotificationAfterARejectedEntry) {
  Add("TXT_T099_First")->deltaAnswer = 1;
  NMUPDOWN delta{};
  delta.hdr.idFrom = 101;
  delta.hdr.code = UDN_DELTAPOS;
  const auto lParam = reinterpret_cast<LPARAM>(&delta);
  log_.calls.clear();
  // Live: routed to the control, whose answer stands and reaches the
  // up-down through the dialog's result.
  EXPECT_EQ(Send(WM_NOTIFY, 101, lParam), 1);
  EXPECT_EQ(GetWindowLongPtrW(host_, DWLP_MSGRESULT), 1);
  // An edit box rejected its entry: the next arrow changes nothing.
  facade_.SetOptionString("IsDeltaPosActive", "False");
  EXPECT_EQ(Send(WM_NOTIFY, 101, lParam), 0);
  EXPECT_EQ(GetWindowLongPtrW(host_, DWLP_MSGRESULT), 0);
  EXPECT_EQ(Option("IsDeltaPosActive"), "True");
  EXPECT_EQ(Send(WM_NOTIFY, 101, lParam), 1);
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"TXT_T099_First OnDeltaPos", "TXT_T099_First OnDeltaPos"}));
}

TEST_F(DspBasicTest, ANotificationNeverAnswersWithTheResultAnEarlierOneLeft) {
  Add("TXT_T099_First");
  // A refused apply leaves PSNRET_INVALID behind.
  SetWindowLongPtrW(host_, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
  NMHDR active{host_, 0, PSN_SETACTIVE};
  // No focus control: the page answers 1 and the result is its own 0, so the
  // sheet activates this page rather than jumping elsewhere.
  EXPECT_EQ(Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active)), 1);
  EXPECT_EQ(GetWindowLongPtrW(host_, DWLP_MSGRESULT), 0);
  EXPECT_EQ(Option("CurrentDisplay"), "TAB_T099_Test");
  // The same holds for a spin box's step.
  SetWindowLongPtrW(host_, DWLP_MSGRESULT, 1);
  NMUPDOWN delta{};
  delta.hdr.idFrom = 101;
  delta.hdr.code = UDN_DELTAPOS;
  Send(WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&delta));
  EXPECT_EQ(GetWindowLongPtrW(host_, DWLP_MSGRESULT), 0);
}

TEST_F(DspBasicTest, LeavingAnInvalidPageKeepsItAndTheControlsActive) {
  Add("TXT_T099_First")->valid = false;
  log_.calls.clear();
  NMHDR leave{host_, 0, PSN_KILLACTIVE};
  EXPECT_EQ(Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&leave)), 1);
  EXPECT_EQ(GetWindowLongPtrW(host_, DWLP_MSGRESULT), TRUE);
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"TXT_T099_First Validate"}));
  // An invalid apply returns to the page; the driver's result stays unset.
  s_results = 0;
  owner_.SetCallback(&CountResults);
  NMHDR apply{host_, 0, PSN_APPLY};
  EXPECT_EQ(Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply)), 2);
  EXPECT_EQ(GetWindowLongPtrW(host_, DWLP_MSGRESULT), PSNRET_INVALID);
  EXPECT_EQ(s_results, 0);
  // A valid one sets the driver's result for the page.
  static_cast<dsptest::RecordingControl*>(display_->Controls().front().get())->valid = true;
  EXPECT_EQ(Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply)), 0);
  EXPECT_EQ(s_results, 1);
}

TEST_F(DspBasicTest, DestroyClosesTheHelpWindowsOnlyWhileTheMainWindowIsOpen) {
  owner_.helpFile = u"C:\\drv\\qvc4510.chm";
  // Help opened from a display: the ending of a display closes it.
  Qvpf::CallHtmlHelp(nullptr, u"C:\\drv\\qvc4510.chm::/basic.htm", HH_DISPLAY_TOPIC, 0);
  EXPECT_TRUE(Qvpf::HtmlHelpMayBeOpen());
  qvplat::test::ClearHtmlHelpCalls();
  Send(WM_DESTROY, 0, 0);
  auto calls = qvplat::test::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_GET_WIN_HANDLE));
  EXPECT_EQ(calls[0].data, u"main");
  EXPECT_EQ(calls[1].command, static_cast<UINT>(HH_CLOSE_ALL));
  // With the main window closed, the next ending only asks for it.
  qvplat::test::ClearHtmlHelpCalls();
  Send(WM_DESTROY, 0, 0);
  calls = qvplat::test::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_GET_WIN_HANDLE));
}

}  // namespace
