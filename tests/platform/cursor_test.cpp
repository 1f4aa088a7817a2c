// Cursors and double clicks: the system's cursors are shared handles, the
// window under the mouse is asked for the cursor before each mouse message,
// and a quick second press becomes a double click only for a class with
// CS_DBLCLKS, never within the double-click time once it has run out; a
// drag moves in small steps with the button held, and the cursor position
// follows the mouse messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using prntest::PlatformTest;

// A window procedure gets no pointer to the fixture, so it reaches the running test's list through
// this global. While it is null, nothing is recorded.
std::vector<UINT>* g_cursorSeen = nullptr;

LRESULT CursorRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The range takes in the press, the release and the double click, 0x0201 to 0x0203.
  // WM_MOUSEMOVE, 0x0200, falls just below it, so moves stay out of the expected lists.
  if (g_cursorSeen != nullptr && (message == WM_SETCURSOR || (message >= WM_LBUTTONDOWN && message <= WM_LBUTTONDBLCLK)))
    g_cursorSeen->push_back(message);
  // Recorded messages still get their default handling, so recording only observes.
  return DefWindowProcW(window, message, wParam, lParam);
}

class CursorTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Time is set by hand here, so the gap between two clicks is exact and does not depend on how
    // fast the test runs.
    qvplat::test::UseTestClock(SYSTEMTIME{2026, 1, 4, 1, 12, 0, 0, 0});
    g_cursorSeen = &seen;
  }
  void TearDown() override {
    // Cleared before the base teardown, so a message arriving during it is not recorded.
    g_cursorSeen = nullptr;
    PlatformTest::TearDown();
  }
  // A child window (id 7) of the class under a plain top-level window.
  HWND Make(const char16_t* className, UINT style) {
    // Registers a class on each call, so the caller must pass a name not yet in use. The top-level
    // window is returned, not the child, because Perform looks up id 7 from there.
    WNDCLASSW cls{};
    cls.style = style;
    cls.lpfnWndProc = &CursorRecordingProc;
    cls.lpszClassName = className;
    EXPECT_NE(RegisterClassW(&cls), 0);
    HWND top = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
    // For a WS_CHILD window the menu argument carries the child id. This is the 7 in "click:7" and
    // in GetDlgItem.
    HWND child = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top,
                                 reinterpret_cast<HMENU>(7), nullptr, nullptr);
    EXPECT_NE(child, nullptr);
    return top;
  }
  // Two clicks on the child, `gap` milliseconds apart.
  void TwoClicks(HWND top, DWORD gap) {
    // A failed ASSERT leaves only this helper; the calling test goes on and then compares an
    // incomplete list.
    ASSERT_TRUE(qvplat::test::Perform(top, "click:7"));
    qvplat::test::AdvanceTestClock(gap);
    ASSERT_TRUE(qvplat::test::Perform(top, "click:7"));
  }
  std::vector<UINT> seen;
};

TEST_F(CursorTest, SystemCursorsAreSharedAndSetCursorAnswersThePreviousOne) {
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(hand, nullptr);
  ASSERT_NE(arrow, nullptr);
  EXPECT_NE(hand, arrow);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  // The result is ignored because the cursor before this call is not known. The call sets a known
  // one for the next check.
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(hand), arrow);
  EXPECT_EQ(GetCursor(), hand);
}

TEST_F(CursorTest, QuickSecondPressIsADoubleClickOnlyForClassesThatAskForIt) {
  struct Case {
    UINT style;
    DWORD gap;
    std::vector<UINT> expected;
  };
  // The cases are a quick pair with the style, the same pair without it, and a pair with the style
  // that comes 1 ms too late.
  const Case cases[] = {
      {CS_DBLCLKS, 100, {WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR, WM_LBUTTONUP, WM_SETCURSOR, WM_LBUTTONDBLCLK,
                         WM_SETCURSOR, WM_LBUTTONUP}},
      {0, 100, {WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR, WM_LBUTTONUP, WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR,
                WM_LBUTTONUP}},
      {CS_DBLCLKS, GetDoubleClickTime() + 1, {WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR, WM_LBUTTONUP, WM_SETCURSOR,
                                               WM_LBUTTONDOWN, WM_SETCURSOR, WM_LBUTTONUP}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Gives QvCursorTestA, QvCursorTestB and so on, since destroying a window does not unregister
    // its class.
    const std::u16string name = u"QvCursorTest" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
    HWND window = Make(name.c_str(), c.style);
    seen.clear();
    TwoClicks(window, c.gap);
    EXPECT_EQ(seen, c.expected) << "style " << c.style << " gap " << c.gap;
    // A class that loses CS_DBLCLKS afterwards gets single clicks.
    if (c.style == CS_DBLCLKS && c.gap == 100) {
      // The style is changed on the class through an existing window, which must follow the new
      // value at its next click.
      SetClassLongPtrW(GetDlgItem(window, 7), GCL_STYLE, 0);
      seen.clear();
      qvplat::test::AdvanceTestClock(1000);
      TwoClicks(window, 100);
      // Two clicks of a press and a release make four mouse messages, each preceded by
      // WM_SETCURSOR, hence 8.
      EXPECT_EQ(seen.size(), 8u);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_LBUTTONDBLCLK), 0);
    }
    DestroyWindow(window);
  }
}

TEST_F(CursorTest, TheClassCursorOfTheWindowUnderTheMouseIsShown) {
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200, nullptr, nullptr,
                                nullptr, nullptr);
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
  HWND label = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 30, 50, 20, parent, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(label, nullptr);
  // Starting from no cursor keeps the first check from passing on one left over from earlier.
  SetCursor(nullptr);
  // The message is sent directly, with the hit-test code in the low word and the mouse message in
  // the high word, so no mouse movement is needed.
  SendMessageW(edit, WM_SETCURSOR, reinterpret_cast<WPARAM>(edit), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
  SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  DestroyWindow(parent);
}

// What a drag's messages carry as they are handled: the message, its client
// point, the cursor position, whether the left button is down and who has
// the capture.
struct DragStep {
  UINT message;
  POINT client;
  POINT cursor;
  bool buttonDown;
};
std::vector<DragStep>* g_dragSteps = nullptr;

LRESULT DragRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_dragSteps != nullptr && (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP)) {
    // GET_X_LPARAM and GET_Y_LPARAM keep the sign, which matters for points left of or above the
    // window. A negative GetKeyState means that the button is down.
    DragStep step{message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, POINT{}, GetKeyState(VK_LBUTTON) < 0};
    // Read while the message is being handled; after the drag only the final position would be
    // left.
    GetCursorPos(&step.cursor);
    g_dragSteps->push_back(step);
    // Without the capture, moves beyond the child's 100-pixel width would no longer reach it.
    if (message == WM_LBUTTONDOWN) SetCapture(window);
    if (message == WM_LBUTTONUP) ReleaseCapture();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(CursorTest, ADragPressesMovesInSmallStepsWithTheButtonHeldAndReleases) {
  // Covers missing, too few, too many and non-numeric values, a non-numeric id, and a coordinate
  // that is out of range.
  for (const char* bad : {"drag:7", "drag:7=1,2,3", "drag:7=1,2,3,x", "drag:7=1,2,3,4,5", "drag:x=1,2,3,4",
                          "drag:7=1,2,3,200000"})
    EXPECT_FALSE(qvplat::test::ParseInputAction(bad)) << bad;
  const auto parsed = qvplat::test::ParseInputAction("drag:7=10,20,-3,4");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->to.x, -3);

  WNDCLASSW cls{};
  cls.lpfnWndProc = &DragRecordingProc;
  cls.lpszClassName = u"DragTarget";
  ASSERT_NE(RegisterClassW(&cls), 0);
  HWND top = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200, nullptr, nullptr, nullptr,
                             nullptr);
  HWND child = CreateWindowExW(0, u"DragTarget", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
  std::vector<DragStep> steps;
  g_dragSteps = &steps;
  // The release lies outside the window: the capture takes the moves.
  ASSERT_TRUE(qvplat::test::Perform(top, "drag:7=10,10,130,20"));
  // Recording stops here, so SetCursorPos and DestroyWindow below cannot add steps.
  g_dragSteps = nullptr;
  // From x 10 to 130 is 120 pixels; at no more than 4 a step that takes 30 moves, plus the press
  // and the release.
  ASSERT_GE(steps.size(), 32u);
  EXPECT_EQ(steps.front().message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(steps.back().message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(steps.back().client.x, 130);
  EXPECT_EQ(steps.back().client.y, 20);
  EXPECT_FALSE(steps.back().buttonDown);
  // The child's client origin on the screen links the two recorded points: with the origin at 20,
  // client x 130 means cursor x 150.
  POINT origin{0, 0};
  ClientToScreen(child, &origin);
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].cursor.x, origin.x + steps[i].client.x) << i;
    EXPECT_EQ(steps[i].cursor.y, origin.y + steps[i].client.y) << i;
    // The press and the release are checked above. Skipping index 0 also keeps steps[i - 1] within
    // the list.
    if (i == 0 || i + 1 == steps.size()) continue;
    EXPECT_EQ(steps[i].message, static_cast<UINT>(WM_MOUSEMOVE)) << i;
    EXPECT_TRUE(steps[i].buttonDown) << i;
    EXPECT_LE(std::abs(steps[i].client.x - steps[i - 1].client.x), 4) << i;
    EXPECT_LE(std::abs(steps[i].client.y - steps[i - 1].client.y), 4) << i;
  }
  EXPECT_EQ(GetCapture(), nullptr);
  // A negative position must be kept as given, not clamped to 0.
  ASSERT_TRUE(SetCursorPos(-5, 7));
  POINT now{};
  ASSERT_TRUE(GetCursorPos(&now));
  EXPECT_EQ(now.x, -5);
  EXPECT_FALSE(GetCursorPos(nullptr));
  DestroyWindow(top);
}

}  // namespace
