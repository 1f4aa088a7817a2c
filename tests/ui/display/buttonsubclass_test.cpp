// The tree pages' button subclass over several buttons at once: each
// button keeps its own procedure (and gets it back at its destruction),
// the caption replaces every text set, goes only with the last button, and
// a button shown narrower than the caption is widened to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/platform_fixture.h"
#include "ui/display/buttonsubclass.h"

namespace {

std::vector<std::string> g_log;
WNDPROC g_buttonProc = nullptr;

// A button's own procedure that notes its messages.
LRESULT FirstOwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) g_log.push_back("first");
  if (message == WM_DESTROY) g_log.push_back("first:destroy");
  return CallWindowProcW(g_buttonProc, window, message, wParam, lParam);
}
LRESULT SecondOwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) g_log.push_back("second");
  if (message == WM_DESTROY) g_log.push_back("second:destroy");
  return CallWindowProcW(g_buttonProc, window, message, wParam, lParam);
}

class ButtonSubClassTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_log.clear();
    page_ = CreateWindowExW(0, u"Static", u"page", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                            nullptr);
    first_ = Button(1, &FirstOwnProc);
    second_ = Button(2, &SecondOwnProc);
  }
  void TearDown() override {
    if (IsWindow(page_)) DestroyWindow(page_);
    PlatformTest::TearDown();
  }
  HWND Button(int id, WNDPROC own) {
    HWND b = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 10, 10 + 30 * id, 20, 14, page_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    g_buttonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own)));
    return b;
  }
  std::u16string Text(HWND window) {
    WCHAR buffer[64] = {};
    GetWindowTextW(window, buffer, 64);
    return buffer;
  }

  HWND page_ = nullptr;
  HWND first_ = nullptr;
  HWND second_ = nullptr;
};

TEST_F(ButtonSubClassTest, EachButtonKeepsItsOwnProcedureAndTheCaptionGoesWithTheLast) {
  Qvpf::CButtonSubClass subclass;
  ASSERT_TRUE(subclass.Install(first_));
  ASSERT_TRUE(subclass.Install(second_));
  EXPECT_TRUE(subclass.Install(first_));  // once a window
  EXPECT_EQ(subclass.LiveCount(), 2u);
  subclass.SetCaption(u"Setup...");
  SetWindowTextW(first_, u"other");
  SetWindowTextW(second_, u"other");
  EXPECT_EQ(Text(first_), u"Setup...");
  EXPECT_EQ(Text(second_), u"Setup...");
  SendMessageW(first_, WM_APP, 0, 0);
  SendMessageW(second_, WM_APP, 0, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"first", "second"}));

  // The first goes: its own procedure hears of it and is its procedure
  // again; the caption stays for the second.
  DestroyWindow(first_);
  EXPECT_EQ(g_log.back(), "first:destroy");
  EXPECT_EQ(subclass.LiveCount(), 1u);
  EXPECT_EQ(subclass.GetCaption(), u"Setup...");
  SendMessageW(second_, WM_APP, 0, 0);
  EXPECT_EQ(g_log.back(), "second");
  SetWindowTextW(second_, u"other");
  EXPECT_EQ(Text(second_), u"Setup...");

  DestroyWindow(second_);
  EXPECT_EQ(g_log.back(), "second:destroy");
  EXPECT_EQ(subclass.LiveCount(), 0u);
  EXPECT_TRUE(subclass.GetCaption().empty());
}

TEST_F(ButtonSubClassTest, AButtonShownNarrowerThanTheCaptionIsWidened) {
  Qvpf::CButtonSubClass subclass;
  subclass.Install(first_);
  subclass.SetCaption(u"A rather long caption for a button");
  ShowWindow(first_, SW_HIDE);
  ShowWindow(first_, SW_SHOW);
  RECT r{};
  GetWindowRect(first_, &r);
  EXPECT_GT(r.right - r.left, 20);
  EXPECT_EQ(r.bottom - r.top, 14);
  // Its place is kept.
  POINT corner{r.left, r.top};
  ScreenToClient(page_, &corner);
  EXPECT_EQ(corner.x, 10);
  EXPECT_EQ(corner.y, 40);
  // Without a caption nothing changes.
  subclass.ClearCaption();
  MoveWindow(first_, 10, 40, 20, 14, TRUE);
  ShowWindow(first_, SW_HIDE);
  ShowWindow(first_, SW_SHOW);
  GetWindowRect(first_, &r);
  EXPECT_EQ(r.right - r.left, 20);
}

}  // namespace
