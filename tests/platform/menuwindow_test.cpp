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
// Each constant is the middle of a row in the menu's client points. Remove is the second row, from
// 22 to 42, so its middle is 32.
constexpr int kRemoveY = 2 + 20 + 10;
// Two rows and the separator lie above: 2 + 40 + 9 puts the row's top at 51 and its middle at 61.
constexpr int kCheckY = 2 + 40 + 9 + 10;
constexpr int kMoreY = 2 + 60 + 9 + 10;

// The sub-menu's rows, in its own window.
constexpr int kInnerY = 2 + 10;
// Measured from the sub-menu's own top, so it is good only for a step that runs while the sub-menu
// is the window handed to it.
constexpr int kLastY = 2 + 20 + 10;

// These records are globals because OwnerProc has no fixture to write to. SetUp empties them, so
// each test sees only its own messages.
std::vector<WPARAM> g_ownerCommands;
std::vector<std::pair<HMENU, LPARAM>> g_initPopups;  // WM_INITMENUPOPUP: the menu, its place
std::vector<MEASUREITEMSTRUCT> g_measured;
// Copies outlive the message, but the hDC inside them does not; tests may read the other fields
// only.
std::vector<DRAWITEMSTRUCT> g_drawn;
// The colour an owner-drawn item fills its row with.
constexpr COLORREF kOwnerColour = RGB(10, 200, 30);

// Stands for an application's window: it records what menus tell it and answers the two owner-draw
// messages, leaving the rest to the default procedure.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_ownerCommands.push_back(wParam);
  if (msg == WM_INITMENUPOPUP) g_initPopups.emplace_back(reinterpret_cast<HMENU>(wParam), lParam);
  if (msg == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // Copied before the size is filled in, so the record shows what the menu sent and not this
    // answer.
    g_measured.push_back(*mis);
    mis->itemWidth = 100;
    mis->itemHeight = 30;
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    g_drawn.push_back(*dis);
    HBRUSH brush = CreateSolidBrush(kOwnerColour);
    FillRect(dis->hDC, &dis->rcItem, brush);
    DeleteObject(brush);
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

using Step = std::function<void(HWND menu)>;

// Runs a real tracking loop against a small menu. TrackPopupMenu does not return until the menu
// ends, so a test hands its actions to Track as steps, which are run from inside the loop through
// the input callback.
class MenuWindowTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_ownerCommands.clear();
    g_initPopups.clear();
    g_measured.clear();
    g_drawn.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = u"MenuOwner";
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, u"MenuOwner", u"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    field_ = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, owner_, nullptr, nullptr, nullptr);
    // The focus is put in a child edit so that tests can tell whether a menu took it away.
    SetFocus(field_);
    menu_ = CreatePopupMenu();
    // Positions count the separator: Open is 0, Remove 1, the separator 2, Check 3 and More 4. The
    // row constants above depend on this order.
    AppendMenuW(menu_, MF_STRING, 3001, u"Open\tCtrl+O");
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, 3002, u"&Remove");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING | MF_CHECKED, 3003, u"&Check");
    sub_ = CreatePopupMenu();
    AppendMenuW(sub_, MF_STRING, 3005, u"&Inner");
    AppendMenuW(sub_, MF_STRING, 3006, u"&Last");
    // With MF_POPUP the id argument is the sub-menu's handle, so this item has no command id of
    // its own and is reached by position 4.
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), u"&More");
    qvplat::user::ShowMenusAsWindows(true);
    // Counted last, when the owner and the edit exist, so that any window above this number
    // belongs to a menu.
    base_ = qvplat::test::LiveWindowCount();
  }

  void TearDown() override {
    qvplat::user::ShowMenusAsWindows(false);
    qvplat::test::SetInputCallback(nullptr);
    // This destroys sub_ as well, since a menu takes its attached sub-menus with it; sub_ must not
    // be destroyed separately.
    DestroyMenu(menu_);
    DestroyWindow(owner_);
    PlatformTest::TearDown();
  }

  // Tracks the menu with the person's steps: each is done when the menu
  // asks for input, then the loop runs; after the last the person is gone.
  BOOL Track(std::vector<Step> steps, UINT flags = TPM_RETURNCMD) {
    size_t next = 0;
    seen_ = nullptr;
    // The steps are copied into the callback, but next is held by reference, so the callback must
    // not outlive this call; it is removed as soon as the menu has ended.
    qvplat::test::SetInputCallback([&, steps](HWND menu) -> std::optional<std::string> {
      seen_ = menu;
      // With no steps left the callback gives no input, which ends a menu that is still up; Track
      // then answers 0. Cases that expect 0 may rely on this instead of a closing key.
      if (next >= steps.size()) return std::nullopt;
      steps[next++](menu);
      // The empty wait lets the loop handle what the step posted before the callback is asked
      // again, so a later step sees the effect of an earlier one.
      return std::string("wait:0");
    });
    const BOOL answer = TrackPopupMenu(menu_, flags, at_.x, at_.y, 0, owner_, nullptr);
    qvplat::test::SetInputCallback(nullptr);
    return answer;
  }

  // The step posts when it runs, not when the table is built, and to the menu window current at
  // that moment. Points are client points and may be negative: -5 is packed as a 16-bit word and
  // still reads as -5 when taken as signed.
  static Step Press(int x, int y) {
    return [x, y](HWND menu) {
      qvplat::user::PostInput(menu, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    };
  }
  static Step Release(int x, int y) {
    return [x, y](HWND menu) { qvplat::user::PostInput(menu, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); };
  }
  // Only the press is posted, with a repeat count of 1; no release follows it.
  static Step Key(WPARAM vk) {
    return [vk](HWND menu) { qvplat::user::PostInput(menu, WM_KEYDOWN, vk, 1); };
  }
  static Step Move(int x, int y) {
    return [x, y](HWND menu) { qvplat::user::PostInput(menu, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
  }
  // Posts the character itself with no key press before it, so it exercises the mnemonics without
  // any translation.
  static Step Char(char16_t c) {
    return [c](HWND menu) { qvplat::user::PostInput(menu, WM_CHAR, c, 1); };
  }
  // The mouse rests: the clock moves on and the menu's timers fire.
  static Step Rest(DWORD ms) {
    return [ms](HWND) { qvplat::test::AdvanceTestClock(ms); };
  }
  // A mouse message at a point of the screen, sent to the window that has
  // the mouse (the innermost menu) in its own client points.
  static Step AtScreen(UINT msg, POINT screen) {
    return [msg, screen](HWND menu) {
      // A copy, because the captured point is constant and the step may be run again; the
      // conversion waits until the menu window is known.
      POINT p = screen;
      ScreenToClient(menu, &p);
      qvplat::user::PostInput(menu, msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y));
    };
  }
  // Checks how many menu windows are up (the windows made since the
  // fixture's).
  Step ExpectOpen(size_t windows, const char* what) {
    // Posts nothing and only looks. One window means the root menu alone, two means its sub-menu
    // is open as well.
    return [this, windows, what](HWND) { EXPECT_EQ(qvplat::test::LiveWindowCount() - base_, windows) << what; };
  }

  HWND owner_ = nullptr;
  HWND field_ = nullptr;
  HMENU menu_ = nullptr;
  HMENU sub_ = nullptr;
  size_t base_ = 0;  // the windows before a menu is tracked
  POINT at_{150, 140};  // where Track opens the menu
  // The last window that asked for input, kept so that a test can check it is gone after Track
  // returns.
  HWND seen_ = nullptr;
};

// The first step examines the menu from inside its loop, then Escape ends it; the checks after
// Track confirm that the capture, the focus and the window count are back as they were.
TEST_F(MenuWindowTest, TheWindowIsUpWhileTrackedWithTheMouseAndNotTheFocus) {
  const size_t windows = qvplat::test::LiveWindowCount();
  // Guards against a menu that never asks for input, where none of the step's checks would run and
  // the test would pass for nothing.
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
                     // Four rows of 20, the separator's 9 and two borders of 2 make 93.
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
  // An answer of 0 means nothing was chosen. Up from no highlight goes to More, the last item, and
  // a second Up to Check, so Enter gives 3003. Down passes over the separator but stops on the
  // disabled Remove, where Enter chooses nothing. A release chooses without a press before it in
  // the menu, but a press outside ends the menu, so the release after it has no effect.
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
  // Each tracked menu leaves one record, dismissed or not, in the order of the cases; this makes
  // it right to read the first as the click on Check.
  ASSERT_EQ(menus.size(), std::size(cases));
  EXPECT_EQ(menus[0].chosenText, u"&Check");
  const auto endings = qvplat::test::ModalEndings();
  ASSERT_FALSE(endings.empty());
  // The ending is credited to the callback, as the steps came through it and not from a script.
  EXPECT_EQ(endings.front().source, qvplat::test::EndingSource::Callback);
}

TEST_F(MenuWindowTest, TheHoveredItemIsDrawnHighlighted) {
  COLORREF hot = 0, plain = 0;
  // The move and the reading are separate steps because the posted message is handled only after
  // the first one returns.
  Track({[](HWND menu) { qvplat::user::PostInput(menu, WM_MOUSEMOVE, 0, MAKELPARAM(40, kOpenY)); },
         [&](HWND menu) {
           // Paints what is still waiting to be painted; without it the pixels could be those from
           // before the highlight moved.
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
  // Without TPM_RETURNCMD the answer only says that the call succeeded, and the choice reaches the
  // owner as a posted WM_COMMAND, so the queue has to be pumped before looking for it.
  EXPECT_EQ(Track({Release(40, kOpenY)}, 0), TRUE);
  qvplat::user::PumpUntilIdle(nullptr);
  EXPECT_EQ(g_ownerCommands, (std::vector<WPARAM>{3001}));
  // An action that is not for the menu dismisses it and stays for the loop
  // around.
  qvplat::test::ScriptInput({"click:5"});
  EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 150, 140, 0, owner_, nullptr), 0);
  // The click was not consumed: it is still queued, though the menu has ended with 0.
  EXPECT_EQ(qvplat::test::PendingInput(), 1u);
}

TEST_F(MenuWindowTest, AMenuLowOnTheScreenOpensAboveThePoint) {
  RECT r{};
  // At a point with room below, the menu's top lies on the point; this is the case the next one is
  // compared with.
  Track({[&](HWND menu) { GetWindowRect(menu, &r); }}, TPM_RETURNCMD);
  EXPECT_EQ(r.top, 140);
  qvplat::test::SetInputCallback([&](HWND menu) -> std::optional<std::string> {
    GetWindowRect(menu, &r);
    return std::nullopt;
  });
  // Opened downwards from 1070, a menu 93 high would reach 1163, so it has to stand on the point
  // with its bottom at 1070.
  TrackPopupMenu(menu_, TPM_RETURNCMD, 1900, 1070, 0, owner_, nullptr);
  EXPECT_EQ(r.bottom, 1070);
  EXPECT_LE(r.right, 1920);
}

TEST_F(MenuWindowTest, ASubMenuOpensBesideItsItemAndTakesTheChoice) {
  // Rest moves this clock on by hand, so the hover delays below do not depend on how fast the test
  // runs.
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 4, 17, 9, 0, 0, 0});
  // The root menu lies at (150, 140); a point of its Check item.
  const POINT check{150 + 40, 140 + kCheckY};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    BOOL answer;
  };
  // Once the sub-menu is open, steps get its window, so Press(40, kInnerY) is in its points and
  // AtScreen is needed to reach the root. The show delay lies between 300 and 400: one window is
  // up after Rest(300), two after a further 100. Crossing Check does not close the sub-menu if the
  // mouse is inside it before the rest.
  const Case cases[] = {
      {"a press on its item, a click in it",
       {Press(40, kMoreY), ExpectOpen(2, "after the press"), Press(40, kInnerY), Release(40, kInnerY)},
       3005},
      {"the release of the press that opened it chooses nothing",
       {Press(40, kMoreY), Release(40, kMoreY), ExpectOpen(2, "after the release")},
       0},
      {"Right opens it with its first item lit, Enter chooses that",
       {Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RIGHT), ExpectOpen(2, "after Right"),
        Key(VK_RETURN)},
       3005},
      {"its mnemonic opens it, the inner one chooses", {Char('m'), Char('l')}, 3006},
      {"Left closes it, Enter opens it again",
       {Char('m'), Key(VK_LEFT), ExpectOpen(1, "after Left"), Key(VK_RETURN), ExpectOpen(2, "after Enter"),
        Key(VK_DOWN), Key(VK_RETURN)},
       3006},
      {"Escape closes only it", {Char('m'), Key(VK_ESCAPE), ExpectOpen(1, "after one Escape"), Key(VK_ESCAPE)}, 0},
      {"the mouse rests on its item",
       {Move(40, kMoreY), Rest(300), ExpectOpen(1, "before the show delay"), Rest(100), ExpectOpen(2, "after it"),
        Release(40, kLastY)},
       3006},
      {"the mouse rests on another item of the menu",
       {Press(40, kMoreY), AtScreen(WM_MOUSEMOVE, check), Rest(400), ExpectOpen(1, "after the rest"),
        Key(VK_RETURN)},
       3003},
      {"the mouse crosses another item into it",
       {Press(40, kMoreY), AtScreen(WM_MOUSEMOVE, check), Move(40, kInnerY), Rest(400),
        ExpectOpen(2, "after crossing"), Release(40, kInnerY)},
       3005},
      {"a press outside every menu", {Char('m'), AtScreen(WM_LBUTTONDOWN, POINT{5, 5}), Key(VK_RETURN)}, 0},
      {"a click on the menu's own item while it is open",
       {Char('m'), AtScreen(WM_LBUTTONDOWN, check), AtScreen(WM_LBUTTONUP, check)},
       3003},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Track(c.steps), c.answer) << c.what;
    // Checked after each case, so a window left behind is blamed on the case that left it.
    EXPECT_EQ(qvplat::test::LiveWindowCount(), base_) << c.what << ": a menu window stayed";
    EXPECT_EQ(GetCapture(), nullptr) << c.what;
  }
  // The owner heard of the sub-menu before it opened, with its place.
  ASSERT_FALSE(g_initPopups.empty());
  EXPECT_EQ(g_initPopups.back().first, sub_);
  // The low word is the item's position, 4 with the separator counted, and the high word says that
  // this is not the window menu.
  EXPECT_EQ(g_initPopups.back().second, MAKELPARAM(4, FALSE));
  // A sub-menu item chosen in its window is the record's choice.
  EXPECT_EQ(qvplat::test::RecordedMenus().front().chosenText, u"&Inner");
}

TEST_F(MenuWindowTest, ASubMenuLiesRightOfItsItemOrLeftWhereTheScreenEnds) {
  // At 1900 the menu opens left of the point, and its sub-menu left of it.
  for (const POINT at : {POINT{150, 140}, POINT{1900, 140}}) {
    at_ = at;
    RECT outer{}, inner{};
    // The first step measures the root, the mnemonic opens the sub-menu, and the third step is
    // handed the new window to measure.
    Track({[&](HWND menu) { GetWindowRect(menu, &outer); }, Char('m'),
           [&](HWND menu) {
             GetWindowRect(menu, &inner);
             EXPECT_EQ(qvplat::user::TrackedMenuWindow(), menu) << "the sub-menu takes the keys";
             EXPECT_EQ(GetCapture(), menu) << "and the mouse";
           }});
    // More's row starts 2 + 60 + 9 = 71 below the root's top. The sub-menu has a border of 2 of
    // its own, so its window starts at 69 for the two rows to line up.
    EXPECT_EQ(inner.top + 2, outer.top + 2 + 60 + 9) << "its first item beside its item";
    if (at.x == 150) {
      EXPECT_EQ(inner.left, outer.right);
    } else {
      EXPECT_EQ(outer.right, 1900);
      EXPECT_EQ(inner.right, outer.left) << "no room on the right: it opens on the left";
    }
  }
}

TEST_F(MenuWindowTest, ADisabledSubMenuDoesNotOpen) {
  EnableMenuItem(menu_, 4, MF_BYPOSITION | MF_GRAYED);
  // A press, the mnemonic and Right are all tried before the count, so one window shows that none
  // of them opened it.
  EXPECT_EQ(Track({Press(40, kMoreY), Char('m'), Key(VK_RIGHT), ExpectOpen(1, "a disabled sub-menu"),
                   Key(VK_ESCAPE)}),
            0);
  // Other menus may be in the record, so the check is that the sub-menu is absent and not that the
  // record is empty.
  for (const auto& [menu, place] : g_initPopups) EXPECT_NE(menu, sub_) << "the owner heard of it";
}

TEST_F(MenuWindowTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  HMENU drawn = CreatePopupMenu();
  // With MF_OWNERDRAW the text argument is not a string but the owner's own value, handed back as
  // itemData; it must never be read as a pointer to text.
  AppendMenuW(drawn, MF_OWNERDRAW, 3010, reinterpret_cast<LPCWSTR>(0x1234));
  AppendMenuW(drawn, MF_OWNERDRAW | MF_GRAYED | MF_CHECKED, 3011, reinterpret_cast<LPCWSTR>(0x5678));
  RECT r{};
  COLORREF first = 0;
  int step = 0;
  // Track always opens menu_, so this test drives its own menu: call 0 hovers over the first row,
  // call 1 reads the painted pixel and releases there, and any later call gives no input.
  qvplat::test::SetInputCallback([&](HWND menu) -> std::optional<std::string> {
    if (step == 0) {
      GetWindowRect(menu, &r);
      qvplat::user::PostInput(menu, WM_MOUSEMOVE, 0, MAKELPARAM(20, 2 + 10));
    } else if (step == 1) {
      UpdateWindow(menu);
      HDC dc = GetDC(menu);
      first = GetPixel(dc, 20, 2 + 10);
      ReleaseDC(menu, dc);
      qvplat::user::PostInput(menu, WM_LBUTTONUP, 0, MAKELPARAM(20, 2 + 10));
    }
    return step++ < 2 ? std::optional<std::string>("wait:0") : std::nullopt;
  });
  EXPECT_EQ(TrackPopupMenu(drawn, TPM_RETURNCMD, 150, 140, 0, owner_, nullptr), 3010);
  qvplat::test::SetInputCallback(nullptr);
  // Measured once each before the window was made, with the item data.
  ASSERT_EQ(g_measured.size(), 2u);
  EXPECT_EQ(g_measured[0].CtlType, static_cast<UINT>(ODT_MENU));
  EXPECT_EQ(g_measured[0].itemID, 3010u);
  EXPECT_EQ(g_measured[0].itemData, 0x1234u);
  EXPECT_EQ(g_measured[1].itemData, 0x5678u);
  // Rows of the owner's height; its width widened by a check mark.
  EXPECT_EQ(r.bottom - r.top, 2 + 30 + 30 + 2);
  // The owner asked for 100; the menu adds the check mark's width and its two borders.
  EXPECT_EQ(r.right - r.left, 2 + 100 + GetSystemMetrics(SM_CXMENUCHECK) + 2);
  EXPECT_EQ(first, kOwnerColour) << "the owner's drawing is what the window shows";
  // Drawn with the menu's handle, the whole row and the item's state.
  ASSERT_FALSE(g_drawn.empty());
  bool hotSeen = false, stateSeen = false, selectSeen = false;
  for (const DRAWITEMSTRUCT& d : g_drawn) {
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_MENU));
    // For a menu, hwndItem holds the menu's handle and not a window's, hence the cast.
    EXPECT_EQ(d.hwndItem, reinterpret_cast<HWND>(drawn));
    if (d.itemAction == ODA_SELECT) {
      // The highlight's change is told at once, for the item it reached.
      EXPECT_EQ(d.itemID, 3010u);
      EXPECT_TRUE(d.itemState & ODS_SELECTED);
      selectSeen = true;
      // Highlight changes are checked apart from whole-row drawing, as they carry a different
      // action and would fail the check below.
      continue;
    }
    EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    if (d.itemID == 3010) {
      EXPECT_EQ(d.rcItem.top, 2);
      EXPECT_EQ(d.rcItem.bottom, 32);
      EXPECT_EQ(d.itemData, 0x1234u);
      // Noted and not required, because the row is also drawn before the mouse reaches it; one
      // selected drawing is enough.
      if (d.itemState & ODS_SELECTED) hotSeen = true;
    } else {
      EXPECT_EQ(d.itemID, 3011u);
      EXPECT_EQ(d.rcItem.top, 32);
      // Both bits must be set in the same drawing; either one alone would not show that the item's
      // full state was passed.
      if ((d.itemState & (ODS_GRAYED | ODS_CHECKED)) == (ODS_GRAYED | ODS_CHECKED)) stateSeen = true;
      EXPECT_FALSE(d.itemState & ODS_SELECTED);
    }
  }
  EXPECT_TRUE(hotSeen) << "the hovered item is drawn selected";
  EXPECT_TRUE(selectSeen) << "the owner heard of the highlight's change";
  EXPECT_TRUE(stateSeen) << "a disabled, checked item is drawn so";
  // This menu is not attached to menu_, so TearDown would not destroy it.
  DestroyMenu(drawn);
}

}  // namespace
