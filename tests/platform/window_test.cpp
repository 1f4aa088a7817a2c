// The headless window system: handles, classes, creation and destruction
// order, window data and subclassing, relations, the queue, focus, timers,
// DefWindowProcW's bubbling, and freed windows under messages.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using WindowTest = prntest::PlatformTest;

// What the recording class saw, as "WINDOW:MESSAGE" lines.
std::vector<std::string>* g_seen = nullptr;
// GetFocus as read inside the WM_KILLFOCUS handler. SetUp does not clear it, so it means something
// only after the test at hand has moved the focus.
HWND g_focusDuringKill = nullptr;
// Makes the WM_APP handler destroy its own window. SetUp clears it, so a test that sets it does
// not affect the next one.
bool g_destroySelfOnApp = false;

// A window made by Child carries its id, so id 7 gives "c7". An id of 0 gives "top", and so does a
// handle that is already dead, because the read then returns 0.
std::string Tag(HWND hwnd) {
  const LONG_PTR id = GetWindowLongPtrW(hwnd, GWLP_ID);
  return id != 0 ? "c" + std::to_string(id) : "top";
}

// Records the messages named in the switch and hands nearly everything on to DefWindowProcW.
// Messages without a name, such as WM_RBUTTONUP, are still processed but leave no line, so
// expected lists hold only what they cause.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const char* name = nullptr;
  switch (msg) {
    case WM_NCCREATE: name = "NCCREATE"; break;
    case WM_NCCALCSIZE: name = "NCCALCSIZE"; break;
    case WM_CREATE: name = "CREATE"; break;
    case WM_SIZE: name = "SIZE"; break;
    case WM_MOVE: name = "MOVE"; break;
    case WM_SHOWWINDOW: name = "SHOWWINDOW"; break;
    case WM_DESTROY: name = "DESTROY"; break;
    case WM_NCDESTROY: name = "NCDESTROY"; break;
    case WM_SETFOCUS: name = "SETFOCUS"; break;
    case WM_KILLFOCUS:
      name = "KILLFOCUS";
      // Read while the message is being handled: by the time SetFocus returns, the test could no
      // longer tell whether the focus moved before or after this message.
      g_focusDuringKill = GetFocus();
      break;
    case WM_CONTEXTMENU: name = "CONTEXTMENU"; break;
    case WM_HELP: name = "HELP"; break;
    case WM_TIMER: name = "TIMER"; break;
    case WM_PAINT: name = "PAINT"; break;
    case WM_APP: name = "APP"; break;
    case WM_APP + 1: name = "APP+1"; break;
    case WM_APP + 2: name = "APP+2"; break;
    default: break;
  }
  // Recorded before any processing, so messages sent from inside the default handling come later
  // in the list: a child's CONTEXTMENU stands before the one its parent receives.
  if (name != nullptr && g_seen != nullptr) g_seen->push_back(Tag(hwnd) + ":" + name);
  if (msg == WM_APP) {
    // A handler that posts: the posted message runs after it returns.
    PostMessageW(hwnd, WM_APP + 1, 0, 0);
    // Marks the end of the post. If PostMessageW ran the procedure at once, "APP+1" would appear
    // between "APP" and this line.
    if (g_seen != nullptr) g_seen->push_back(Tag(hwnd) + ":APP done");
    if (g_destroySelfOnApp) {
      // Sends WM_DESTROY and WM_NCDESTROY back into this procedure before it returns. The 7 below
      // needs both a zero read and the invalid-handle error, and && makes the read happen before
      // GetLastError looks at its result.
      DestroyWindow(hwnd);
      // The window is gone; its handle no longer works, the memory under
      // this call is still there.
      return GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 0 && GetLastError() == ERROR_INVALID_WINDOW_HANDLE ? 7 : 0;
    }
    // Not 0, so a sender can tell a handled WM_APP from the 0 that SendMessageW gives for a dead
    // handle.
    return 1;
  }
  // Starts the default help handling at this window without a real key press; the WM_HELP that
  // follows is what the bubbling test looks for.
  if (msg == WM_APP + 2) return DefWindowProcW(hwnd, WM_KEYF1, 0, 0);
  // The default handling is needed even for recorded messages: creation fails if WM_NCCREATE is
  // answered with 0, and WM_PAINT keeps coming back until the window is validated.
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Registers the recording class for each test and points the global log at this fixture's own
// list, so a test sees only messages from its own windows.
class RecordingWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_seen = &seen_;
    g_destroySelfOnApp = false;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = u"QvRecording";
    // Room for two pointer-sized values, at offsets 0 and 8. The window data test depends on this
    // size for both its valid and its failing offset.
    wc.cbWndExtra = 16;
    // A fatal failure here makes the test body be skipped, so no test runs without the class.
    ASSERT_NE(RegisterClassExW(&wc), 0);
  }
  void TearDown() override {
    // Cleared before the base teardown: the pointer leads into this fixture, and messages sent
    // from here on are dropped instead of recorded.
    g_seen = nullptr;
    WindowTest::TearDown();
  }
  // Hidden unless the caller passes WS_VISIBLE. The 200 by 100 size matters to the hit tests at
  // the end.
  HWND Top(DWORD style = WS_OVERLAPPED) {
    return CreateWindowExW(0, u"QvRecording", u"top", style, 10, 20, 200, 100, nullptr, nullptr, nullptr, nullptr);
  }
  // For a WS_CHILD window the menu argument holds the control id, which Tag reads back. Use a
  // nonzero id, or the child is logged as "top". Pass 0 as the style for a hidden child.
  HWND Child(HWND parent, int id, DWORD style = WS_VISIBLE) {
    return CreateWindowExW(0, u"QvRecording", u"", WS_CHILD | style, 5, 5, 50, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    // Swapping empties the log while g_seen still points at the same vector. Calling Take before
    // an action therefore discards the setup messages, and the next call returns only what came
    // after.
    out.swap(seen_);
    return out;
  }
  std::vector<std::string> seen_;
};

TEST_F(RecordingWindowTest, HandlesAreEvenNeverReusedAndOutsideTheKernelTable) {
  std::vector<HWND> made;
  for (int i = 0; i < 3; ++i) {
    HWND w = Top();
    ASSERT_NE(w, nullptr);
    const auto value = reinterpret_cast<ULONG_PTR>(w);
    EXPECT_EQ(value % 2, 0u);
    // Keeps handles clear of small special values such as HWND_BROADCAST, which is 0xffff.
    EXPECT_GT(value, 0x10000u);
    // The value fits in 32 bits, so it survives being cut to 32 bits and widened again.
    EXPECT_LT(value, 0x100000000ull);
    // Each earlier window is already destroyed by now, so a table that handed out freed values
    // again would be caught here.
    for (HWND earlier : made) EXPECT_NE(earlier, w);
    made.push_back(w);
    EXPECT_TRUE(DestroyWindow(w));
  }
  HWND live = Top();
  // The kernel handle call must refuse a window handle and leave the window alive.
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(live)));
  EXPECT_TRUE(IsWindow(live));
  // A stale handle fails every call with ERROR_INVALID_WINDOW_HANDLE.
  SetLastError(0);
  EXPECT_EQ(SendMessageW(made[0], WM_APP, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(ShowWindow(made[1], SW_SHOW));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(DestroyWindow(made[2]));
}

TEST_F(WindowTest, EveryLiveWindowIsFoundWhateverTheOrderOfCreationAndDestruction) {
  // Two batches of children whose handles lie a multiple of the table's
  // size apart (2048 windows made and destroyed between them), so that
  // their look-ups meet, then destroyed in a scrambled order: each step
  // leaves every other child found by its id and the destroyed ones gone.
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  std::vector<HWND> children;
  auto makeChildren = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // The child at index i gets id i + 1, and the count runs on through the second batch: ids 1
      // to 700, with no 0.
      const auto id = static_cast<INT_PTR>(children.size() + 1);
      children.push_back(CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 1, 1, parent, reinterpret_cast<HMENU>(id),
                                         nullptr, nullptr));
      ASSERT_NE(children.back(), nullptr);
    }
  };
  makeChildren(350);
  for (int i = 0; i < 2048; ++i)
    DestroyWindow(CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  makeChildren(350);
  const size_t n = children.size();
  std::vector<bool> gone(n, false);
  for (size_t step = 0; step < n; ++step) {
    // The order jumps about: 0, 389, 78, 467 and so on, mixing both batches.
    const size_t victim = (step * 389) % n;  // 389 and 700 share no factor: each child once
    ASSERT_FALSE(gone[victim]);
    EXPECT_TRUE(DestroyWindow(children[victim]));
    gone[victim] = true;
    // A full sweep looks at all 700 children, so it runs only at steps 0, 50, up to 650, and at
    // the last step, 699.
    if (step % 50 != 0 && step != n - 1) continue;
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(IsWindow(children[i]) != FALSE, !gone[i]) << "child " << i << " after " << step + 1 << " destroyed";
      if (!gone[i]) {
        ASSERT_EQ(GetDlgItem(parent, static_cast<int>(i + 1)), children[i]);
      }
    }
  }
  EXPECT_TRUE(IsWindow(parent));
  EXPECT_EQ(GetDlgItem(parent, 1), nullptr);
  DestroyWindow(parent);
  // Also covers the 2048 short-lived windows: each of them must have been freed.
  EXPECT_EQ(qvplat::test::LiveWindowCount(), 0u);
}

TEST_F(WindowTest, AWindowFoundByAnotherThreadIsGoneForItOnceDestroyed) {
  // The worker looks the main thread's window up many times, the window is
  // destroyed, and the worker's next look-ups fail; meanwhile two threads
  // make, use and destroy windows of their own beside the main thread's.
  HWND shared = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shared, nullptr);
  SetWindowLongPtrW(shared, GWLP_USERDATA, 42);
  // Joined before the window is destroyed, so all these reads come first; the second thread starts
  // only after the destruction. The result does not depend on timing.
  std::thread([&] {
    for (int i = 0; i < 100; ++i) ASSERT_EQ(GetWindowLongPtrW(shared, GWLP_USERDATA), 42);
  }).join();
  EXPECT_TRUE(DestroyWindow(shared));
  std::thread([&] {
    EXPECT_FALSE(IsWindow(shared));
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(shared, GWLP_USERDATA), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  }).join();

  // Atomic because both churn threads and the main thread add to it.
  std::atomic<int> failures{0};
  // The salts keep the stored values apart: 1000 to 1299, 5000 to 5299, and 0 to 299 on the main
  // thread. A value that landed in another thread's window shows up as a mismatch.
  auto churn = [&](int salt) {
    for (int i = 0; i < 300; ++i) {
      HWND w = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      if (w == nullptr) {
        ++failures;
        continue;
      }
      SetWindowLongPtrW(w, GWLP_USERDATA, salt + i);
      // The order counts: the value is read while the window lives, and IsWindow is asked only
      // after DestroyWindow has succeeded.
      if (GetWindowLongPtrW(w, GWLP_USERDATA) != salt + i || !DestroyWindow(w) || IsWindow(w)) ++failures;
    }
  };
  std::thread a(churn, 1000), b(churn, 5000);
  HWND mine = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < 300; ++i) {
    SetWindowLongPtrW(mine, GWLP_USERDATA, i);
    if (GetWindowLongPtrW(mine, GWLP_USERDATA) != i) ++failures;
  }
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_TRUE(DestroyWindow(mine));
  EXPECT_EQ(qvplat::test::LiveWindowCount(), 0u);
}

TEST_F(RecordingWindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
  HWND top = Top(WS_VISIBLE);
  HWND child = Child(top, 7);
  EXPECT_EQ(Take(), (std::vector<std::string>{"top:NCCREATE", "top:NCCALCSIZE", "top:CREATE", "top:SIZE", "top:MOVE",
                                              "top:SHOWWINDOW", "c7:NCCREATE", "c7:NCCALCSIZE", "c7:CREATE",
                                              "c7:SIZE", "c7:MOVE", "c7:SHOWWINDOW"}));
  // Only the top window is destroyed by name; the child has to go with it.
  ASSERT_TRUE(DestroyWindow(top));
  // WM_DESTROY reaches the parent first; WM_NCDESTROY the child first.
  EXPECT_EQ(Take(), (std::vector<std::string>{"top:DESTROY", "c7:DESTROY", "c7:NCDESTROY", "top:NCDESTROY"}));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(qvplat::test::LiveWindowCount(), 0u);
}

TEST_F(RecordingWindowTest, WindowDataPropertiesAndClassErrors) {
  HWND w = Top();
  // The call returns the previous value, which is 0 for a fresh window.
  EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 42);
  EXPECT_EQ(SetWindowLongPtrW(w, 8, 99), 0);  // the class's 16 extra bytes
  EXPECT_EQ(GetWindowLongPtrW(w, 8), 99);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(w, 9), 0);  // 9 + 8 runs past them
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  int data = 0;
  EXPECT_TRUE(SetPropW(w, u"QvData", &data));
  EXPECT_EQ(GetPropW(w, u"qvdata"), &data);  // names compare without case
  EXPECT_EQ(RemovePropW(w, u"QvData"), &data);
  EXPECT_EQ(GetPropW(w, u"QvData"), nullptr);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &RecordingProc;
  wc.lpszClassName = u"QvRecording";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  // Refused because w is still alive; destroying it earlier in this test would change the answer.
  EXPECT_FALSE(UnregisterClassW(u"QvRecording", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(CreateWindowExW(0, u"QvRecording", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

LRESULT g_subclassCalls = 0;
// The procedure that SubclassProc forwards to. It must be set before the subclassed window
// receives a message.
WNDPROC g_original = nullptr;
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_APP + 5) {
    ++g_subclassCalls;
    // The added 1000 shows that both procedures took part: the old one answers 3 for "abc", and
    // the sender gets 1003.
    return CallWindowProcW(g_original, hwnd, WM_GETTEXTLENGTH, 0, 0) + 1000;
  }
  return CallWindowProcW(g_original, hwnd, msg, wParam, lParam);
}

TEST_F(RecordingWindowTest, SubclassingReplacesTheProcedureAndCallsTheOldOne) {
  HWND edit = CreateWindowExW(0, u"Edit", u"abc", WS_CHILD, 0, 0, 50, 10, Top(), nullptr, nullptr, nullptr);
  g_original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  ASSERT_NE(g_original, nullptr);
  // Subclassing changes this one window; the class keeps its own procedure.
  EXPECT_EQ(GetClassLongPtrW(edit, GCLP_WNDPROC), reinterpret_cast<ULONG_PTR>(g_original));
  EXPECT_EQ(SendMessageW(edit, WM_APP + 5, 0, 0), 1003);
  EXPECT_EQ(g_subclassCalls, 1);
  SetWindowTextW(edit, u"abcdef");
  EXPECT_EQ(GetWindowTextLengthW(edit), 6);
}

TEST_F(RecordingWindowTest, RelationsAndCyclesAreRefused) {
  HWND top = Top();
  HWND a = Child(top, 1);
  HWND b = Child(a, 2);
  HWND popup = CreateWindowExW(0, u"QvRecording", u"p", WS_POPUP, 0, 0, 10, 10, b, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetParent(b), a);
  EXPECT_EQ(GetParent(popup), top);  // a popup's parent is its owner, the root of what it was given
  EXPECT_EQ(GetAncestor(b, GA_ROOT), top);
  EXPECT_TRUE(IsChild(top, b));
  EXPECT_EQ(SetParent(a, b), nullptr);  // a would become its own ancestor
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetParent(a, a), nullptr);
  // The refused calls left the old relation in place.
  EXPECT_EQ(GetParent(a), top);

  std::vector<HWND> found;
  EnumChildWindows(top, [](HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&found));
  // The grandchild b is listed after its parent. The popup is missing because it is owned by top
  // and is not its child.
  EXPECT_EQ(found, (std::vector<HWND>{a, b}));

  // A chain of parents cannot grow without bound.
  HWND deepest = top;
  int depth = 0;
  // 200 is the test's own ceiling. The loop stops at the first refused child; without a refusal,
  // depth reaches 200 and the check below fails.
  for (; depth < 200; ++depth) {
    HWND next = Child(deepest, 100 + depth);
    if (next == nullptr) break;
    deepest = next;
  }
  EXPECT_LT(depth, 200);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(RecordingWindowTest, QueueOrderPostedInputPaintTimer) {
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 1, 4, 1, 12, 0, 0, 0});
  HWND w = Top(WS_VISIBLE);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  Take();
  // Timer, paint and post are requested in the reverse of the order in which they must arrive, so
  // the result cannot come from request order.
  EXPECT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
  InvalidateRect(w, nullptr, TRUE);
  PostMessageW(w, WM_APP + 1, 0, 0);
  SendMessageW(w, WM_APP, 0, 0);  // sent: runs at once, and posts another WM_APP+1
  // Past the first interval at 100 ms but short of a second one, so exactly one timer message is
  // due.
  qvplat::test::AdvanceTestClock(150);
  std::vector<UINT> order;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    DispatchMessageW(&m);
    if (m.message == WM_TIMER) break;
  }
  // WM_APP is absent because it was sent, not queued. The two WM_APP + 1 are the one posted above
  // and the one its handler posted.
  EXPECT_EQ(order, (std::vector<UINT>{WM_APP + 1, WM_APP + 1, WM_PAINT, WM_TIMER}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"top:APP", "top:APP done", "top:APP+1", "top:APP+1", "top:PAINT",
                                              "top:TIMER"}));
  // The timer waits for its next interval.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(KillTimer(w, 5));
  EXPECT_FALSE(KillTimer(w, 5));
}

TEST_F(RecordingWindowTest, FocusMovesBeforeTheOldWindowHearsOfIt) {
  HWND top = Top(WS_VISIBLE);
  HWND a = Child(top, 1);
  HWND b = Child(top, 2);
  SetFocus(a);
  Take();
  // Returns the window that had the focus before.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c1:KILLFOCUS", "c2:SETFOCUS"}));
  EXPECT_EQ(g_focusDuringKill, b);
  EXPECT_EQ(GetFocus(), b);
  // Destroying the focused window hands the focus to its parent.
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), top);
}

TEST_F(RecordingWindowTest, ContextMenuAndHelpBubbleToTheParent) {
  HWND top = Top(WS_VISIBLE);
  HWND child = Child(top, 3);
  Take();
  // The default handling turns the button release into WM_CONTEXTMENU for the child, whose own
  // default handling passes it to the parent.
  SendMessageW(child, WM_RBUTTONUP, 0, MAKELPARAM(4, 6));
  SendMessageW(child, WM_APP + 2, 0, 0);  // the child's DefWindowProcW given WM_KEYF1
  EXPECT_EQ(Take(), (std::vector<std::string>{"c3:CONTEXTMENU", "top:CONTEXTMENU", "c3:APP+2", "c3:HELP", "top:HELP"}));
}

TEST_F(RecordingWindowTest, AProcedureThatDestroysItsWindowRunsOnSafely) {
  HWND w = Top();
  g_destroySelfOnApp = true;
  EXPECT_EQ(SendMessageW(w, WM_APP, 0, 0), 7);
  EXPECT_FALSE(IsWindow(w));
  // What it posted to itself died with it.
  MSG m;
  // The handler posted WM_APP + 1 before destroying the window, so a queue that kept it would
  // return it here.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  SetLastError(0);
  EXPECT_EQ(PostMessageW(w, WM_APP, 0, 0), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace

namespace {

// The direct child under a point in z-order, hidden or disabled children
// skipped as the flags say; the parent for a point over no child, nothing
// outside the client area.
TEST_F(RecordingWindowTest, ChildWindowFromPointSkipsWhatTheFlagsName) {
  HWND top = Top(WS_VISIBLE);
  // Children made earlier lie higher in the z-order here, so at (20, 20), which all three direct
  // children cover, each added flag uncovers the next one.
  HWND hidden = Child(top, 1, 0);
  HWND disabled = Child(top, 2, WS_VISIBLE | WS_DISABLED);
  HWND visible = Child(top, 3);
  HWND grandchild = Child(visible, 4);
  MoveWindow(hidden, 0, 0, 100, 50, FALSE);
  MoveWindow(disabled, 0, 0, 100, 50, FALSE);
  MoveWindow(visible, 0, 0, 150, 60, FALSE);
  MoveWindow(grandchild, 0, 0, 10, 10, FALSE);
  const POINT over{20, 20};
  EXPECT_EQ(ChildWindowFromPointEx(top, over, CWP_ALL), hidden);
  EXPECT_EQ(ChildWindowFromPointEx(top, over, CWP_SKIPINVISIBLE), disabled);
  EXPECT_EQ(ChildWindowFromPointEx(top, over, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED), visible);
  // (120, 55) lies outside the 100 by 50 children but inside the 150 by 60 one.
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{120, 55}, CWP_SKIPINVISIBLE), visible);
  // Beyond every child but still within the parent's client area, unlike the next two points.
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{180, 90}, CWP_SKIPINVISIBLE), top);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{-1, 5}, CWP_ALL), nullptr);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{5, 500}, CWP_ALL), nullptr);
  DestroyWindow(top);
  EXPECT_EQ(ChildWindowFromPointEx(top, over, CWP_ALL), nullptr);
}

}  // namespace
