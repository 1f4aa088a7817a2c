// The message record: which control window a message names, and the one
// refresh posted per record.
#include <gtest/gtest.h>

#include "platform/commctrl.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"
#include "ui/display/dspmessages.h"
#include "ui/display/msginfo.h"

namespace {

using Qvpf::CMsgInfo;

class MsgInfoTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"QvMsgInfoTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    dialog_ = CreateWindowExW(0, u"QvMsgInfoTest", u"", WS_POPUP | WS_VISIBLE, 100, 200, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(dialog_, nullptr);
  }
  HWND Child(int x, int y, DWORD style) {
    return CreateWindowExW(0, u"QvMsgInfoTest", u"", WS_CHILD | style, x, y, 50, 20, dialog_, nullptr, nullptr,
                           nullptr);
  }
  // The refreshes waiting in the queue, taken out.
  int TakeRefreshes() {
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, dialog_, Qvpf::WM_DSP_REFRESH, Qvpf::WM_DSP_REFRESH, PM_REMOVE)) {
      EXPECT_EQ(msg.wParam, 0u);
      EXPECT_EQ(msg.lParam, 0);
      ++count;
    }
    return count;
  }
  static LPARAM ScreenPoint(int x, int y) { return MAKELPARAM(x, y); }

  HWND dialog_ = nullptr;
};

// Two controls changing settings for one message post one refresh; a
// record without a dialog window posts none.
TEST_F(MsgInfoTest, OneRefreshPerRecord) {
  CMsgInfo record(WM_COMMAND, 0, 0, dialog_);
  record.PostRefresh();
  record.PostRefresh();
  EXPECT_TRUE(record.refreshPosted);
  EXPECT_EQ(TakeRefreshes(), 1);
  CMsgInfo next(WM_COMMAND, 0, 0, dialog_);
  next.PostRefresh();
  EXPECT_EQ(TakeRefreshes(), 1);
  CMsgInfo orphan(WM_COMMAND, 0, 0, nullptr);
  orphan.PostRefresh();
  EXPECT_FALSE(orphan.refreshPosted);
  EXPECT_EQ(TakeRefreshes(), 0);
}

TEST_F(MsgInfoTest, ControlWindowOfEachMessage) {
  HWND control = Child(10, 10, WS_VISIBLE);
  NMHDR tip{control, reinterpret_cast<UINT_PTR>(control), TTN_GETDISPINFOW};
  EXPECT_EQ(CMsgInfo(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip), dialog_).GetControlWindow(), control);
  NMHDR other{control, 5, NM_CLICK};
  EXPECT_EQ(CMsgInfo(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other), dialog_).GetControlWindow(), nullptr);
  HELPINFO help{};
  help.hItemHandle = control;
  EXPECT_EQ(CMsgInfo(WM_HELP, 0, reinterpret_cast<LPARAM>(&help), dialog_).GetControlWindow(), control);
  for (UINT message : {WM_COMMAND, WM_HSCROLL, WM_VSCROLL, WM_CTLCOLORSTATIC}) {
    EXPECT_EQ(CMsgInfo(message, 7, reinterpret_cast<LPARAM>(control), dialog_).GetControlWindow(), control)
        << message;
  }
  EXPECT_EQ(CMsgInfo(WM_PAINT, 0, reinterpret_cast<LPARAM>(control), dialog_).GetControlWindow(), nullptr);
  // A context menu of a control names the control.
  EXPECT_EQ(CMsgInfo(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), ScreenPoint(0, 0), dialog_)
                .GetControlWindow(),
            control);
}

// The dialog reports itself for a click over a disabled control: the
// visible child under the point is meant, a hidden one is skipped.
TEST_F(MsgInfoTest, ContextMenuOfTheDialogFindsTheVisibleChild) {
  HWND hidden = Child(10, 10, 0);
  HWND disabled = Child(10, 40, WS_VISIBLE | WS_DISABLED);
  POINT origin{0, 0};
  ClientToScreen(dialog_, &origin);
  const WPARAM self = reinterpret_cast<WPARAM>(dialog_);
  EXPECT_EQ(CMsgInfo(WM_CONTEXTMENU, self, ScreenPoint(origin.x + 15, origin.y + 45), dialog_).GetControlWindow(),
            disabled);
  EXPECT_EQ(CMsgInfo(WM_CONTEXTMENU, self, ScreenPoint(origin.x + 15, origin.y + 15), dialog_).GetControlWindow(),
            dialog_);
  ShowWindow(hidden, SW_SHOW);
  EXPECT_EQ(CMsgInfo(WM_CONTEXTMENU, self, ScreenPoint(origin.x + 15, origin.y + 15), dialog_).GetControlWindow(),
            hidden);
  // Outside the dialog: the dialog itself.
  EXPECT_EQ(CMsgInfo(WM_CONTEXTMENU, self, ScreenPoint(origin.x - 5, origin.y), dialog_).GetControlWindow(),
            dialog_);
}

}  // namespace
