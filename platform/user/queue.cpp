// The message queue of a thread: sent messages call the procedure at once;
// posted messages, input, paint requests and timers wait in the queue and
// come out in that order. Focus, capture and the keyboard state belong to the
// queue too.
#include <algorithm>
#include <cstdlib>
#include <deque>

#include "platform/comctl/comctl_internal.h"
#include "platform/internal.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user/user_internal.h"
#include "platform/wingdi.h"
#include "platform/winsync.h"
#include "platform/winwindow.h"

namespace qvplat::user {
namespace {

// A runaway chain of posts (a handler that posts to itself for ever) stops
// here instead of hanging the loop that pumps.
constexpr size_t kMaxMessagesPerPump = 100000;
constexpr UINT kMinTimerInterval = 10;

struct QueueTimer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  ULONGLONG due = 0;
  TIMERPROC proc = nullptr;
};

struct ThreadQueue {
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::vector<QueueTimer> timers;
  bool quit = false;
  int quitCode = 0;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  std::vector<int> keysDown;
  std::vector<int> keysToggled;  // lock keys that are on (Caps Lock)
  DWORD lastTime = 0;
  UINT_PTR nextThreadTimer = 1;
  HCURSOR cursor = nullptr;
  // The last button press, for double clicks: its window, message (0 after
  // a double click), time and client point.
  HWND pressWindow = nullptr;
  UINT pressMessage = 0;
  DWORD pressTime = 0;
  POINT pressAt{};
};

constexpr UINT kDoubleClickTime = 500;

struct QueueSet {
  std::mutex lock;
  std::map<std::thread::id, ThreadQueue> queues;
};

QueueSet& TheQueues() {
  static QueueSet* set = new QueueSet;
  return *set;
}

// The calling thread's queue. References stay valid: map nodes never move.
ThreadQueue& MyQueue() {
  QueueSet& s = TheQueues();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.queues[std::this_thread::get_id()];
}

std::mutex& QueueLock() { return TheQueues().lock; }

bool MatchesFilter(const MSG& m, HWND hwnd, UINT low, UINT high) {
  if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
    if (m.hwnd != nullptr) return false;
  } else if (hwnd != nullptr && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
    return false;
  }
  if (low == 0 && high == 0) return true;
  return m.message >= low && m.message <= high;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(NowTickMs());
  return m;
}

// The first message of a deque that passes the filter.
bool TakeFrom(std::deque<MSG>* from, MSG* out, HWND hwnd, UINT low, UINT high, bool remove) {
  for (auto it = from->begin(); it != from->end(); ++it) {
    if (!MatchesFilter(*it, hwnd, low, high)) continue;
    *out = *it;
    if (remove) from->erase(it);
    return true;
  }
  return false;
}

// The first window of `w`'s tree, in tree order, that waits for WM_PAINT
// and passes the filter. A hidden window's subtree is left out whole: none
// of it is visible. Called with the table's lock held.
HWND FirstToPaint(const Window& w, HWND filter, std::thread::id thread) {
  if (!(w.style & WS_VISIBLE)) return nullptr;
  if (w.needsPaint && w.thread == thread && IsWindowVisible(w.handle) &&
      (filter == nullptr || w.handle == filter || IsChild(filter, w.handle)))
    return w.handle;
  for (HWND child : w.children) {
    if (const Window* c = FindLocked(child)) {
      if (HWND found = FirstToPaint(*c, filter, thread)) return found;
    }
  }
  return nullptr;
}

// A window of this thread that waits for WM_PAINT: the first in tree order.
// Every message the queue hands out asks, so the tree is walked once, its
// hidden branches (the sheet's other pages) skipped, rather than listed
// whole for each message.
HWND WindowToPaint(HWND filter) {
  std::lock_guard<TableMutex> guard(TableLock());
  const std::thread::id thread = std::this_thread::get_id();
  for (HWND top : TopLevelLocked()) {
    if (const Window* w = FindLocked(top)) {
      if (HWND found = FirstToPaint(*w, filter, thread)) return found;
    }
  }
  return nullptr;
}

// The mouse is the system's, not a thread's.
struct CursorPosition {
  std::mutex lock;
  POINT at{0, 0};
};

CursorPosition& TheCursor() {
  static CursorPosition* cursor = new CursorPosition;
  return *cursor;
}

void MoveCursor(POINT screen) {
  CursorPosition& c = TheCursor();
  std::lock_guard<std::mutex> guard(c.lock);
  c.at = screen;
}

void ResetQueues() {
  QueueSet& s = TheQueues();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.queues.clear();
  }
  MoveCursor(POINT{0, 0});
}

[[maybe_unused]] const bool kQueueRegistered = [] {
  RegisterReset(&ResetQueues);
  return true;
}();

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK; }

// What the system does with a mouse message it takes from the queue: a
// press may become a double click (only for a class with CS_DBLCLKS), and
// the window under the mouse is asked for the cursor first.
void PrepareMouseMessage(ThreadQueue& q, MSG* m) {
  {
    // A button over a window's own scroll bar is a non-client message
    // (wParam the part, lParam the screen point), unless a window has the
    // capture.
    POINT screen{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
    HWND captured = nullptr;
    {
      std::lock_guard<std::mutex> guard(QueueLock());
      captured = q.capture;
    }
    const bool button = m->message == WM_LBUTTONDOWN || m->message == WM_LBUTTONUP || m->message == WM_LBUTTONDBLCLK;
    if (button && captured == nullptr && m->hwnd != nullptr && ClientToScreen(m->hwnd, &screen)) {
      const LRESULT hit = ScrollBarHit(m->hwnd, screen);
      if (hit != HTNOWHERE) {
        MoveCursor(screen);
        m->message += WM_NCLBUTTONDOWN - WM_LBUTTONDOWN;
        m->wParam = static_cast<WPARAM>(hit);
        m->lParam = MAKELPARAM(screen.x, screen.y);
        return;
      }
    }
  }
  const bool press = m->message == WM_LBUTTONDOWN || m->message == WM_RBUTTONDOWN || m->message == WM_MBUTTONDOWN;
  // The class and the metrics are read before the queue's lock is taken.
  const bool dblclks = press && (GetClassLongPtrW(m->hwnd, GCL_STYLE) & CS_DBLCLKS) != 0;
  const int nearX = GetSystemMetrics(SM_CXDOUBLECLK) / 2, nearY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  // The mouse stands where the message says, for GetCursorPos while it is
  // handled.
  POINT screen{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
  if (m->hwnd != nullptr && ClientToScreen(m->hwnd, &screen)) MoveCursor(screen);
  HWND captured = nullptr;
  {
    std::lock_guard<std::mutex> guard(QueueLock());
    captured = q.capture;
    if (press) {
      const POINT at{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
      const bool near = std::abs(at.x - q.pressAt.x) <= nearX && std::abs(at.y - q.pressAt.y) <= nearY;
      if (dblclks && q.pressWindow == m->hwnd && q.pressMessage == m->message &&
          m->time - q.pressTime <= kDoubleClickTime && near) {
        m->message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;  // the same step for every button
        q.pressMessage = 0;
      } else {
        q.pressWindow = m->hwnd;
        q.pressMessage = m->message;
        q.pressTime = m->time;
        q.pressAt = at;
      }
    }
  }
  if (captured == nullptr && m->hwnd != nullptr)
    SendMessageW(m->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m->hwnd), MAKELPARAM(HTCLIENT, m->message));
}

}  // namespace

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ThreadQueue& q = MyQueue();
  std::lock_guard<std::mutex> guard(QueueLock());
  q.input.push_back(MakeMessage(hwnd, message, wParam, lParam));
}

void ForgetWindowMessages(HWND hwnd) {
  QueueSet& s = TheQueues();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto& [thread, q] : s.queues) {
    auto drop = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
    q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), drop), q.posted.end());
    q.input.erase(std::remove_if(q.input.begin(), q.input.end(), drop), q.input.end());
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                  [hwnd](const QueueTimer& t) { return t.hwnd == hwnd; }),
                   q.timers.end());
    if (q.focus == hwnd) q.focus = nullptr;
    if (q.active == hwnd) q.active = nullptr;
    if (q.capture == hwnd) q.capture = nullptr;
  }
}

void ForgetLastPress() {
  ThreadQueue& q = MyQueue();
  std::lock_guard<std::mutex> guard(QueueLock());
  q.pressWindow = nullptr;
  q.pressMessage = 0;
}

void SetKeyDown(int vk, bool down) {
  ThreadQueue& q = MyQueue();
  std::lock_guard<std::mutex> guard(QueueLock());
  auto it = std::find(q.keysDown.begin(), q.keysDown.end(), vk);
  if (down && it == q.keysDown.end()) q.keysDown.push_back(vk);
  if (!down && it != q.keysDown.end()) q.keysDown.erase(it);
}

void SetKeyToggled(int vk, bool on) {
  ThreadQueue& q = MyQueue();
  std::lock_guard<std::mutex> guard(QueueLock());
  auto it = std::find(q.keysToggled.begin(), q.keysToggled.end(), vk);
  if (on && it == q.keysToggled.end()) q.keysToggled.push_back(vk);
  if (!on && it != q.keysToggled.end()) q.keysToggled.erase(it);
}

namespace {
KeyboardLayout& TheKeyboardLayout() {
  static KeyboardLayout* layout = new KeyboardLayout;
  return *layout;
}
}  // namespace

void SetKeyboardLayout(KeyboardLayout layout) { TheKeyboardLayout() = std::move(layout); }

void PumpUntilIdle(HWND dialog) {
  MSG msg;
  for (size_t n = 0; n < kMaxMessagesPerPump; ++n) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    if (msg.message == WM_QUIT) {
      // A modal loop leaves the quit request for the loop outside it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Milliseconds to the next timer, or nullopt when there is none.
std::optional<ULONGLONG> NextTimerDelay() {
  ThreadQueue& q = MyQueue();
  std::lock_guard<std::mutex> guard(QueueLock());
  if (q.timers.empty()) return std::nullopt;
  ULONGLONG due = q.timers.front().due;
  for (const QueueTimer& t : q.timers) due = std::min(due, t.due);
  const ULONGLONG now = NowTickMs();
  return due > now ? due - now : 0;
}

}  // namespace qvplat::user


LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  qvplat::user::WindowPtr w;
  WNDPROC proc = nullptr;
  {
    // The window and its procedure under one hold of the lock (the look-up
    // takes it again, which costs its owner little).
    std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
    w = qvplat::user::Find(hWnd);
    if (w) proc = w->proc;
  }
  if (!w) return 0;
  if (w->thread != std::this_thread::get_id()) {
    // Sending across threads is not provided.
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  // `w` keeps the window's memory while the procedure runs, even when the
  // procedure destroys the window.
  return proc != nullptr ? proc(hWnd, Msg, wParam, lParam) : 0;
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  std::thread::id thread = std::this_thread::get_id();
  if (hWnd != nullptr) {
    qvplat::user::WindowPtr w = qvplat::user::Find(hWnd);
    if (!w) return FALSE;
    thread = w->thread;
  }
  auto& s = qvplat::user::TheQueues();
  std::lock_guard<std::mutex> guard(s.lock);
  s.queues[thread].posted.push_back(qvplat::user::MakeMessage(hWnd, Msg, wParam, lParam));
  return TRUE;
}

void PostQuitMessage(int nExitCode) {
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  q.quit = true;
  q.quitCode = nExitCode;
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  using namespace qvplat::user;
  if (lpMsg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
  ThreadQueue& q = qvplat::user::MyQueue();
  bool tookInput = false;
  {
    std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
    if (TakeFrom(&q.posted, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) {
      q.lastTime = lpMsg->time;
      return TRUE;
    }
    if (q.quit && (wMsgFilterMin == 0 && wMsgFilterMax == 0)) {
      *lpMsg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
      if (remove) q.quit = false;
      return TRUE;
    }
    if (TakeFrom(&q.input, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) {
      q.lastTime = lpMsg->time;
      tookInput = true;
    }
  }
  if (tookInput) {
    if (remove && IsMouseMessage(lpMsg->message)) {
      // A dragged scroll-bar thumb takes the mouse as the platform's
      // tracking loop would: what it used up reaches no window.
      if (DragScrollThumb(*lpMsg)) return PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
      PrepareMouseMessage(q, lpMsg);
    }
    return TRUE;
  }
  const bool wantsPaint = (wMsgFilterMin == 0 && wMsgFilterMax == 0) ||
                          (WM_PAINT >= wMsgFilterMin && WM_PAINT <= wMsgFilterMax);
  if (wantsPaint) {
    if (HWND paint = WindowToPaint(hWnd)) {
      *lpMsg = MakeMessage(paint, WM_PAINT, 0, 0);
      return TRUE;
    }
  }
  const bool wantsTimer = (wMsgFilterMin == 0 && wMsgFilterMax == 0) ||
                          (WM_TIMER >= wMsgFilterMin && WM_TIMER <= wMsgFilterMax);
  if (wantsTimer) {
    std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
    const ULONGLONG now = qvplat::NowTickMs();
    for (QueueTimer& t : q.timers) {
      if (t.due > now) continue;
      MSG m = MakeMessage(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
      if (!MatchesFilter(m, hWnd, wMsgFilterMin, wMsgFilterMax)) continue;
      if (remove) t.due = now + t.interval;
      *lpMsg = m;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  using namespace qvplat::user;
  for (;;) {
    if (PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE)) return lpMsg->message != WM_QUIT;
    if (lpMsg == nullptr) return -1;
    // Nothing waits: a user action, else the next timer, else the queue has
    // nothing left and the loop is told to quit rather than to hang.
    if (IdleAction()) continue;
    if (std::optional<ULONGLONG> delay = NextTimerDelay()) {
      Sleep(static_cast<DWORD>(std::max<ULONGLONG>(*delay, 1)));
      continue;
    }
    *lpMsg = MakeMessage(nullptr, WM_QUIT, 0, 0);
    return FALSE;
  }
}

BOOL TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) return FALSE;
  const bool sys = lpMsg->message == WM_SYSKEYDOWN;
  if (lpMsg->message != WM_KEYDOWN && !sys) return FALSE;
  const UINT vk = static_cast<UINT>(lpMsg->wParam);
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  if (vk == VK_F1 && !sys) {
    PostMessageW(lpMsg->hwnd, WM_KEYF1, 0, 0);
    return TRUE;
  }
  if (const qvplat::user::KeyboardLayout& layout = qvplat::user::TheKeyboardLayout()) {
    // A display's layout gives what its keys type; the characters come out
    // of the queue in order, before anything posted later.
    if (std::optional<std::u16string> typed = layout(vk, lpMsg->lParam)) {
      auto& q = qvplat::user::MyQueue();
      std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
      for (auto it = typed->rbegin(); it != typed->rend(); ++it)
        q.posted.push_front(qvplat::user::MakeMessage(lpMsg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, *it, lpMsg->lParam));
      return typed->empty() ? FALSE : TRUE;
    }
  }
  char16_t c = 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Caps Lock turns the letters' case as Shift does, and Shift with it
    // turns it back.
    const bool upper = shift != ((GetKeyState(VK_CAPITAL) & 1) != 0);
    c = control ? static_cast<char16_t>(vk - 'A' + 1) : static_cast<char16_t>(upper ? vk : vk + 32);
  } else if (vk >= '0' && vk <= '9') {
    // The shifted digits of the US English layout; Caps Lock leaves digits.
    static constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";
    c = shift ? kShiftedDigits[vk - '0'] : static_cast<char16_t>(vk);
  } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE) {
    c = static_cast<char16_t>(vk);
  }
  if (c == 0) return FALSE;
  // The character comes out of the queue before anything posted later.
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  q.posted.push_front(qvplat::user::MakeMessage(lpMsg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, c, lpMsg->lParam));
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
  if (lpMsg == nullptr) return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
    return 0;
  }
  if (lpMsg->hwnd == nullptr) return 0;
  const LRESULT result = SendMessageW(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  // Once the window has seen the mouse (a control that keeps a tip of its
  // own has placed it), the tooltips that watch it hear of it.
  if (qvplat::user::IsMouseMessage(lpMsg->message)) qvplat::user::RelayMouseToTooltips(*lpMsg);
  if (lpMsg->message == WM_PAINT) {
    // A procedure that never validates would be asked to paint for ever.
    ValidateRect(lpMsg->hwnd, nullptr);
  }
  return result;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  HCURSOR before = q.cursor;
  q.cursor = hCursor;
  return before;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (lpPoint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  qvplat::user::CursorPosition& c = qvplat::user::TheCursor();
  std::lock_guard<std::mutex> guard(c.lock);
  *lpPoint = c.at;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  qvplat::user::MoveCursor(POINT{x, y});
  return TRUE;
}

HCURSOR GetCursor() {
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  return q.cursor;
}

UINT GetDoubleClickTime() { return qvplat::user::kDoubleClickTime; }

DWORD GetMessageTime() {
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  return q.lastTime;
}

// ---------------------------------------------------------------------------
// Focus, activation, capture, keys

HWND SetFocus(HWND hWnd) {
  auto& q = qvplat::user::MyQueue();
  if (hWnd != nullptr) {
    auto w = qvplat::user::Find(hWnd);
    if (!w) return nullptr;
    if (w->thread != std::this_thread::get_id()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  HWND old = nullptr;
  {
    std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
    old = q.focus;
    if (old == hWnd) return old;
    // The focus has moved before the old window hears of it: GetFocus gives
    // the new window during WM_KILLFOCUS, as on the platform.
    q.focus = hWnd;
    if (hWnd != nullptr) q.active = GetAncestor(hWnd, GA_ROOT);
  }
  // A dialog that the focus leaves for another window (a message box, a
  // dialog over it) keeps the control that had it, and gives it back when
  // it takes the focus again, as the platform's dialog manager does.
  if (old != nullptr && IsWindow(old)) {
    HWND from = GetAncestor(old, GA_ROOT);
    HWND to = hWnd != nullptr ? GetAncestor(hWnd, GA_ROOT) : nullptr;
    if (from != nullptr && from != to && from != old) {
      if (qvplat::user::WindowPtr root = qvplat::user::FindQuiet(from); root && root->isDialog) {
        std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
        root->dialogFocus = old;
      }
    }
  }
  if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  if (hWnd != nullptr && IsWindow(hWnd) && GetFocus() == hWnd) {
    SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() {
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  return q.focus;
}

HWND GetActiveWindow() {
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  return q.active;
}

HWND SetActiveWindow(HWND hWnd) {
  if (hWnd != nullptr && !qvplat::user::Find(hWnd)) return nullptr;
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  HWND old = q.active;
  q.active = hWnd;
  return old;
}

HWND SetCapture(HWND hWnd) {
  auto& q = qvplat::user::MyQueue();
  HWND old = nullptr;
  {
    std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
    old = q.capture;
    q.capture = hWnd;
  }
  if (old != nullptr && old != hWnd && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return old;
}

HWND GetCapture() {
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  return q.capture;
}

BOOL ReleaseCapture() {
  auto& q = qvplat::user::MyQueue();
  HWND old = nullptr;
  {
    std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
    old = q.capture;
    q.capture = nullptr;
  }
  if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

SHORT GetKeyState(int nVirtKey) {
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  const bool down = std::find(q.keysDown.begin(), q.keysDown.end(), nVirtKey) != q.keysDown.end();
  // The low bit is the toggle of a lock key.
  const bool on = std::find(q.keysToggled.begin(), q.keysToggled.end(), nVirtKey) != q.keysToggled.end();
  return static_cast<SHORT>((down ? 0x8000 : 0) | (on ? 1 : 0));
}

// ---------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  using qvplat::user::QueueTimer;
  if (hWnd != nullptr && !qvplat::user::Find(hWnd)) return 0;
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  if (hWnd == nullptr) nIDEvent = q.nextThreadTimer++;
  const UINT interval = std::max(uElapse, qvplat::user::kMinTimerInterval);
  for (QueueTimer& t : q.timers) {
    if (t.hwnd == hWnd && t.id == nIDEvent) {
      t.interval = interval;
      t.due = qvplat::NowTickMs() + interval;
      t.proc = lpTimerFunc;
      return nIDEvent != 0 ? nIDEvent : 1;
    }
  }
  q.timers.push_back(QueueTimer{hWnd, nIDEvent, interval, qvplat::NowTickMs() + interval, lpTimerFunc});
  return nIDEvent != 0 ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  auto& q = qvplat::user::MyQueue();
  std::lock_guard<std::mutex> guard(qvplat::user::QueueLock());
  for (auto it = q.timers.begin(); it != q.timers.end(); ++it) {
    if (it->hwnd == hWnd && it->id == uIDEvent) {
      q.timers.erase(it);
      // A WM_TIMER of it still queued is not delivered: timers are not queued.
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ---------------------------------------------------------------------------
// Painting

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL) {
  if (hWnd == nullptr) {
    for (const auto& top : qvplat::user::TopLevelWindows()) InvalidateRect(top->handle, nullptr, TRUE);
    return TRUE;
  }
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  qvplat::user::Window* w = qvplat::user::FindLocked(hWnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->needsPaint = true;
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT*) {
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  qvplat::user::Window* w = qvplat::user::FindLocked(hWnd);
  if (w == nullptr) return FALSE;
  w->needsPaint = false;
  return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  auto w = qvplat::user::Find(hWnd);
  if (!w) return FALSE;
  if (w->needsPaint && IsWindowVisible(hWnd)) {
    SendMessageW(hWnd, WM_PAINT, 0, 0);
    ValidateRect(hWnd, nullptr);
  }
  return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT*, HRGN, UINT flags) {
  if (hWnd != nullptr && !qvplat::user::Find(hWnd)) return FALSE;
  std::vector<HWND> targets{hWnd};
  if (flags & RDW_ALLCHILDREN) {
    std::vector<HWND> below = qvplat::user::Descendants(hWnd);
    targets.insert(targets.end(), below.begin(), below.end());
  }
  for (HWND h : targets) {
    if (flags & RDW_INVALIDATE) InvalidateRect(h, nullptr, (flags & RDW_ERASE) != 0);
    if (flags & RDW_UPDATENOW) UpdateWindow(h);
  }
  return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (lpPaint == nullptr || !qvplat::user::Find(hWnd)) return nullptr;
  *lpPaint = PAINTSTRUCT{};
  GetClientRect(hWnd, &lpPaint->rcPaint);
  ValidateRect(hWnd, nullptr);
  return qvplat::gdi::BeginPaintDc(hWnd, lpPaint);
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
  qvplat::gdi::EndPaintDc(lpPaint);
  return TRUE;
}
