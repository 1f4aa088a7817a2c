// Pop-up menus shown as windows, as a display has them: the person's
// presses, releases and keys reach the menu's window through the queue,
// choose only what can be chosen, and leave the focus and the window below
// as they were; the input driver's `menu:ID` still answers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/commctrl.h"
#include "platform/testhooks.h"
#include "platform/user/user_internal.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

// The menu's rows: 20 pixels each below a border of 2, a separator 9.
constexpr int kOpenY = 2 + 10;
constexpr int kRemoveY = 2 + 20 + 10;
constexpr int kCheckY = 2 + 40 + 9 + 10;
constexpr int kMoreY = 2 + 60 + 9 + 10;

std::vector<WPARAM> g_ownerCommands;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_ownerCommands.push_back(wParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

using Step = std::function<void(HWND menu)>;

class MenuWindowTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_ownerCommands.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = u"MenuOwner";
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, u"MenuOwner", u"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    field_ = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, owner_, nullptr, nullptr, nullptr);
    SetFocus(field_);
    menu_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING, 3001, u"Open\tCtrl+O");
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, 3002, u"&Remove");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING | MF_CHECKED, 3003, u"&Check");
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 3005, u"Inner");
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&More");
    qvplat::user::ShowMenusAsWindows(true);
  }

  void TearDown() override {
    qvplat::user::ShowMenusAsWindows(false);
    qvplat::test::SetInputCallback(nullptr);
    DestroyMenu(menu_);
    DestroyWindow(owner_);
    PlatformTest::TearDown();
  }

  // Tracks the menu with the person's steps: each is done when the menu
  // asks for input, then the loop runs; after the last the person is gone.
  BOOL Track(std::vector<Step> steps, UINT flags = TPM_RETURNCMD) {
    size_t next = 0;
    seen_ = nullptr;
    qvplat::test::SetInputCallback([&, steps](HWND menu) -> std::optional<std::string> {
      seen_ = menu;
      if (next >= steps.size()) return std::nullopt;
      steps[next++](menu);
      return std::string("wait:0");
    });
    const BOOL answer = TrackPopupMenu(menu_, flags, 150, 140, 0, owner_, nullptr);
    qvplat::test::SetInputCallback(nullptr);
    return answer;
  }

  static Step Press(int x, int y) {
    return [x, y](HWND menu) {
      qvplat::user::PostInput(menu, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    };
  }
  static Step Release(int x, int y) {
    return [x, y](HWND menu) { qvplat::user::PostInput(menu, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); };
  }
  static Step Key(WPARAM vk) {
    return [vk](HWND menu) { qvplat::user::PostInput(menu, WM_KEYDOWN, vk, 1); };
  }

  HWND owner_ = nullptr;
  HWND field_ = nullptr;
  HMENU menu_ = nullptr;
  HWND seen_ = nullptr;
};

TEST_F(MenuWindowTest, TheWindowIsUpWhileTrackedWithTheMouseAndNotTheFocus) {
  const size_t windows = qvplat::test::LiveWindowCount();
  bool checked = false;
  EXPECT_EQ(Track({[&](HWND menu) {
                     checked = true;
                     EXPECT_EQ(qvplat::user::TrackedMenuWindow(), menu);
                     WCHAR cls[16] = {};
                     GetClassNameW(menu, cls, 16);
                     EXPECT_EQ(std::u16string(cls), u"#32768");
                     EXPECT_TRUE(IsWindowVisible(menu));
                     EXPECT_EQ(GetCapture(), menu);
                     EXPECT_EQ(GetFocus(), field_) << "the focus stays where it was";
                     RECT r{};
                     GetWindowRect(menu, &r);
                     EXPECT_EQ(r.left, 150);
                     EXPECT_EQ(r.top, 140);
                     EXPECT_EQ(r.bottom - r.top, 2 + 4 * 20 + 9 + 2);
                   },
                   Key(VK_ESCAPE)}),
            0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(qvplat::user::TrackedMenuWindow(), nullptr);
  EXPECT_FALSE(IsWindow(seen_));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), field_);
  EXPECT_EQ(qvplat::test::LiveWindowCount(), windows);
}

TEST_F(MenuWindowTest, ThePersonChoosesOnlyWhatCanBeChosen) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    BOOL answer;
  };
  const Case cases[] = {
      {"a click on an item", {Press(40, kCheckY), Release(40, kCheckY)}, 3003},
      {"a press elsewhere, the release on an item", {Release(40, kOpenY)}, 3001},
      {"a disabled item, then Escape", {Press(40, kRemoveY), Release(40, kRemoveY), Key(VK_ESCAPE)}, 0},
      {"a separator", {Release(40, 2 + 40 + 4)}, 0},
      {"an item that opens a sub-menu", {Release(40, kMoreY)}, 0},
      {"a press outside", {Press(-5, kOpenY), Release(40, kOpenY)}, 0},
      {"the arrows pass the separator, Enter", {Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}, 3003},
      {"Up wraps to the last item", {Key(VK_UP), Key(VK_UP), Key(VK_RETURN)}, 3003},
      {"Enter on a disabled item", {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}, 0},
      {"a mnemonic", {[](HWND menu) { qvplat::user::PostInput(menu, WM_KEYDOWN, 'C', 1); }}, 3003},
      {"the mnemonic of a disabled item", {[](HWND menu) { qvplat::user::PostInput(menu, WM_CHAR, 'r', 1); }}, 0},
      {"Alt", {Key(VK_MENU), Key(VK_RETURN)}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Track(c.steps), c.answer) << c.what;
  }
  const auto menus = qvplat::test::RecordedMenus();
  ASSERT_EQ(menus.size(), std::size(cases));
  EXPECT_EQ(menus[0].chosenText, u"&Check");
  const auto endings = qvplat::test::ModalEndings();
  ASSERT_FALSE(endings.empty());
  EXPECT_EQ(endings.front().source, qvplat::test::EndingSource::Callback);
}

TEST_F(MenuWindowTest, TheHoveredItemIsDrawnHighlighted) {
  COLORREF hot = 0, plain = 0;
  Track({[](HWND menu) { qvplat::user::PostInput(menu, WM_MOUSEMOVE, 0, MAKELPARAM(40, kOpenY)); },
         [&](HWND menu) {
           UpdateWindow(menu);
           HDC dc = GetDC(menu);
           hot = GetPixel(dc, 5, kOpenY);
           plain = GetPixel(dc, 5, kCheckY);
           ReleaseDC(menu, dc);
         }});
  EXPECT_EQ(hot, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(plain, GetSysColor(COLOR_MENU));
}

TEST_F(MenuWindowTest, TheScriptStillAnswersAndAChoiceWithoutReturnCmdIsACommand) {
  qvplat::test::ScriptInput({"menu:3001"});
  EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 150, 140, 0, owner_, nullptr), 3001);
  g_ownerCommands.clear();
  EXPECT_EQ(Track({Release(40, kOpenY)}, 0), TRUE);
  qvplat::user::PumpUntilIdle(nullptr);
  EXPECT_EQ(g_ownerCommands, (std::vector<WPARAM>{3001}));
  // An action that is not for the menu dismisses it and stays for the loop
  // around.
  qvplat::test::ScriptInput({"click:5"});
  EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 150, 140, 0, owner_, nullptr), 0);
  EXPECT_EQ(qvplat::test::PendingInput(), 1u);
}

TEST_F(MenuWindowTest, AMenuLowOnTheScreenOpensAboveThePoint) {
  RECT r{};
  Track({[&](HWND menu) { GetWindowRect(menu, &r); }}, TPM_RETURNCMD);
  EXPECT_EQ(r.top, 140);
  qvplat::test::SetInputCallback([&](HWND menu) -> std::optional<std::string> {
    GetWindowRect(menu, &r);
    return std::nullopt;
  });
  TrackPopupMenu(menu_, TPM_RETURNCMD, 1900, 1070, 0, owner_, nullptr);
  EXPECT_EQ(r.bottom, 1070);
  EXPECT_LE(r.right, 1920);
}

}  // namespace
