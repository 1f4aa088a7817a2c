// The input driver and the modal loops. A modal loop dispatches until the
// queue is idle, then asks for the next user action: the script first, else
// the callback, else the Escape key. A window that the Escape key does not
// close is closed by the platform and recorded as forced, so no loop waits
// for ever. Actions become the messages real input makes: a click is a
// hit-tested button press and release, a key goes through the dialog
// keyboard, typing is one WM_CHAR per character, waiting moves the clock.
#include <algorithm>
#include <deque>
#include <stdexcept>

#include "platform/internal.h"
#include "platform/user/user_internal.h"
#include "platform/winstring.h"
#include "platform/winsync.h"

namespace qvplat::user {
namespace {

using test::EndingSource;
using test::InputAction;

struct InputDriver {
  std::mutex lock;
  std::deque<InputAction> script;
  test::InputCallback callback;
  std::vector<test::InputFailure> failures;
  std::vector<test::ModalEnding> endings;
  std::vector<HWND> modalStack;
};

InputDriver& TheDriver() {
  static InputDriver* driver = new InputDriver;
  return *driver;
}

void ResetDriver() {
  InputDriver& d = TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.script.clear();
  d.callback = nullptr;
  d.failures.clear();
  d.endings.clear();
  d.modalStack.clear();
}

[[maybe_unused]] const bool kDriverRegistered = [] {
  RegisterReset(&ResetDriver);
  return true;
}();

void RecordFailure(const InputAction& action, const std::string& reason) {
  InputDriver& d = TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.failures.push_back(test::InputFailure{action.source, reason});
}

// The next action for `modal`: the script's, else the callback's.
std::optional<std::pair<InputAction, EndingSource>> NextAction(HWND modal) {
  InputDriver& d = TheDriver();
  test::InputCallback callback;
  {
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.script.empty()) {
      InputAction a = d.script.front();
      d.script.pop_front();
      return std::make_pair(std::move(a), EndingSource::Script);
    }
    callback = d.callback;
  }
  if (!callback) return std::nullopt;
  std::optional<std::string> text = callback(modal);
  if (!text) return std::nullopt;
  std::string error;
  std::optional<InputAction> a = test::ParseInputAction(*text, &error);
  if (!a) {
    InputAction bad;
    bad.source = *text;
    RecordFailure(bad, error);
    return std::nullopt;
  }
  return std::make_pair(std::move(*a), EndingSource::Callback);
}

struct KeyName {
  const char16_t* name;
  UINT vk;
};
constexpr KeyName kInputKeyNames[] = {
    {u"tab", VK_TAB},     {u"enter", VK_RETURN},   {u"return", VK_RETURN}, {u"escape", VK_ESCAPE},
    {u"esc", VK_ESCAPE},  {u"space", VK_SPACE},    {u"f1", VK_F1},         {u"up", VK_UP},
    {u"down", VK_DOWN},   {u"left", VK_LEFT},      {u"right", VK_RIGHT},   {u"home", VK_HOME},
    {u"end", VK_END},     {u"delete", VK_DELETE},  {u"back", VK_BACK},     {u"backspace", VK_BACK},
};

struct KeyStroke {
  UINT vk = 0;
  bool shift = false;
  bool alt = false;
};

std::optional<KeyStroke> ParseKeyName(std::u16string name) {
  KeyStroke k;
  name = ToLowerString(name);
  for (;;) {
    if (name.rfind(u"shift+", 0) == 0) {
      k.shift = true;
      name = name.substr(6);
    } else if (name.rfind(u"alt+", 0) == 0) {
      k.alt = true;
      name = name.substr(4);
    } else {
      break;
    }
  }
  for (const KeyName& n : kInputKeyNames) {
    if (name == n.name) {
      k.vk = n.vk;
      return k;
    }
  }
  if (name.size() == 1 && ((name[0] >= u'a' && name[0] <= u'z') || (name[0] >= u'0' && name[0] <= u'9'))) {
    k.vk = static_cast<UINT>(ToUpperChar(name[0]));
    return k;
  }
  return std::nullopt;
}

bool ParseActionId(const std::string& text, int* id) {
  if (text.empty()) return false;
  size_t used = 0;
  try {
    const long value = std::stol(text, &used, 10);
    if (used != text.size() || value < -0x80000000L || value > 0xFFFFFFFFL) return false;
    *id = static_cast<int>(value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The control with that id below `window` (the window itself for its own id).
HWND FindControlById(HWND window, int id) {
  for (HWND h : Descendants(window)) {
    if (GetDlgCtrlID(h) == id) return h;
  }
  return nullptr;
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The window the mouse reaches at a screen point below `parent`: the topmost
// visible child there. A disabled child passes the mouse to its parent, and
// one that answers HTTRANSPARENT to the windows beneath it.
HWND HitTestBelow(HWND parent, POINT screen) {
  std::vector<HWND> children;
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND child : children) {
    if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    if (!Contains(r, screen)) continue;
    if (!IsWindowEnabled(child)) return parent;
    if (SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
    HWND deeper = HitTestBelow(child, screen);
    return deeper != nullptr ? deeper : child;
  }
  return nullptr;
}

LPARAM ClientPoint(HWND hwnd, POINT screen) {
  ScreenToClient(hwnd, &screen);
  return MAKELPARAM(screen.x, screen.y);
}

HWND DialogForKeys(HWND window) {
  WindowPtr w = FindQuiet(window);
  return w && w->isDialog ? window : nullptr;
}

void Mouse(HWND window, HWND target, UINT down, UINT up, int vk) {
  RECT r{};
  GetWindowRect(target, &r);
  const POINT screen{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  HWND root = GetAncestor(target, GA_ROOT);
  HWND hit = HitTestBelow(root, screen);
  if (hit == nullptr) hit = root;
  SetKeyDown(vk, true);
  PostInput(hit, down, vk == VK_LBUTTON ? MK_LBUTTON : MK_RBUTTON, ClientPoint(hit, screen));
  PumpUntilIdle(DialogForKeys(window));
  SetKeyDown(vk, false);
  // The release goes where the press left the capture.
  HWND release = GetCapture() != nullptr ? GetCapture() : hit;
  if (IsWindow(release)) PostInput(release, up, 0, ClientPoint(release, screen));
  PumpUntilIdle(DialogForKeys(window));
}

void Key(HWND window, const KeyStroke& k) {
  HWND target = GetFocus();
  if (target == nullptr || (target != window && !IsChild(window, target))) target = window;
  if (k.shift) SetKeyDown(VK_SHIFT, true);
  if (k.alt) SetKeyDown(VK_MENU, true);
  const LPARAM altFlag = k.alt ? (1 << 29) : 0;
  PostInput(target, k.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, k.vk, 1 | altFlag);
  PumpUntilIdle(DialogForKeys(window));
  HWND up = GetFocus() != nullptr ? GetFocus() : target;
  if (IsWindow(up)) PostInput(up, k.alt ? WM_SYSKEYUP : WM_KEYUP, k.vk, 1 | altFlag | (LPARAM{3} << 30));
  PumpUntilIdle(DialogForKeys(window));
  if (k.alt) SetKeyDown(VK_MENU, false);
  if (k.shift) SetKeyDown(VK_SHIFT, false);
}

// Carries out one action on the controls of `window`; false (recorded) when
// a user could not do it.
bool DoAction(HWND window, const InputAction& a) {
  if (a.verb == "wait") {
    Sleep(a.milliseconds);
    PumpUntilIdle(DialogForKeys(window));
    return true;
  }
  if (a.verb == "key") {
    std::optional<KeyStroke> k = ParseKeyName(a.text);
    Key(window, *k);
    return true;
  }
  HWND target = FindControlById(window, a.id);
  if (target == nullptr) {
    RecordFailure(a, "missing: no control " + std::to_string(a.id));
    return false;
  }
  if (!IsWindowVisible(target)) {
    RecordFailure(a, "hidden: " + test::Inspect(target));
    return false;
  }
  for (HWND h = target; h != nullptr && h != GetParent(window); h = GetParent(h)) {
    if (!IsWindowEnabled(h)) {
      RecordFailure(a, "disabled: " + test::Inspect(target));
      return false;
    }
    if (h == window) break;
  }
  if (a.verb == "click") {
    Mouse(window, target, WM_LBUTTONDOWN, WM_LBUTTONUP, VK_LBUTTON);
  } else if (a.verb == "rclick") {
    Mouse(window, target, WM_RBUTTONDOWN, WM_RBUTTONUP, VK_RBUTTON);
  } else if (a.verb == "check") {
    if (SendMessageW(target, BM_GETCHECK, 0, 0) != BST_CHECKED) {
      Mouse(window, target, WM_LBUTTONDOWN, WM_LBUTTONUP, VK_LBUTTON);
    }
  } else if (a.verb == "type") {
    SetFocus(target);
    for (char16_t c : a.text) {
      HWND focus = GetFocus();
      if (focus == nullptr || !IsWindow(focus)) break;
      PostInput(focus, WM_CHAR, c, 1);
      PumpUntilIdle(DialogForKeys(window));
    }
  }
  return true;
}

bool Ended(HWND window) {
  WindowPtr w = FindQuiet(window);
  return !w || w->dialogEnded;
}

void RecordEnding(const WindowPtr& w, HWND window, const std::u16string& className, const std::u16string& title,
                  EndingSource source) {
  test::ModalEnding e;
  e.window = window;
  e.className = className;
  e.title = title;
  e.source = source;
  if (w) e.result = w->dialogResult;
  InputDriver& d = TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.endings.push_back(std::move(e));
}

}  // namespace

void RunModalLoop(HWND window) {
  InputDriver& d = TheDriver();
  {
    std::lock_guard<std::mutex> guard(d.lock);
    d.modalStack.push_back(window);
  }
  WindowPtr keep = FindQuiet(window);
  const std::u16string className = keep ? keep->cls->name : std::u16string();
  const std::u16string title = TextOf(window);
  EndingSource source = EndingSource::Default;
  bool escaped = false;
  for (;;) {
    PumpUntilIdle(DialogForKeys(window));
    if (Ended(window)) break;
    if (escaped) {
      // The Escape key did not close it: the platform does, and says so.
      source = EndingSource::Forced;
      if (keep) {
        std::lock_guard<std::recursive_mutex> guard(TableLock());
        keep->dialogEnded = true;
        keep->dialogResult = IDCANCEL;
      }
      break;
    }
    std::optional<std::pair<InputAction, EndingSource>> next = NextAction(window);
    if (!next) {
      escaped = true;
      source = EndingSource::Default;
      Key(window, KeyStroke{VK_ESCAPE, false, false});
      continue;
    }
    source = next->second;
    DoAction(window, next->first);
  }
  RecordEnding(keep, window, className, title, source);
  std::lock_guard<std::mutex> guard(d.lock);
  d.modalStack.erase(std::remove(d.modalStack.begin(), d.modalStack.end(), window), d.modalStack.end());
}

bool IdleAction() {
  HWND window = GetActiveWindow();
  if (window == nullptr || !IsWindow(window)) {
    std::vector<WindowPtr> top = TopLevelWindows();
    if (top.empty()) return false;
    window = top.back()->handle;
  }
  std::optional<std::pair<InputAction, EndingSource>> next = NextAction(window);
  if (!next) return false;
  DoAction(window, next->first);
  return true;
}

void RecordBoxEnding(HWND box, const std::u16string& caption, INT_PTR result, bool byScript, bool byCallback) {
  test::ModalEnding e;
  e.window = box;
  e.className = u"#32770";
  e.title = caption;
  e.result = result;
  e.source = byScript ? EndingSource::Script : byCallback ? EndingSource::Callback : EndingSource::Default;
  InputDriver& d = TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.endings.push_back(std::move(e));
}

}  // namespace qvplat::user

namespace qvplat::test {

std::optional<InputAction> ParseInputAction(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<InputAction> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return fail("an action is VERB:ARGUMENT");
  InputAction a;
  a.source = text;
  a.verb = text.substr(0, colon);
  const std::string argument = text.substr(colon + 1);
  if (a.verb == "click" || a.verb == "rclick" || a.verb == "check") {
    if (!user::ParseActionId(argument, &a.id)) return fail("\"" + argument + "\" is no control id");
    return a;
  }
  if (a.verb == "type") {
    const size_t eq = argument.find('=');
    if (eq == std::string::npos || !user::ParseActionId(argument.substr(0, eq), &a.id)) {
      return fail("type takes ID=TEXT");
    }
    a.text = FromUtf8(argument.substr(eq + 1));
    return a;
  }
  if (a.verb == "key") {
    a.text = FromUtf8(argument);
    if (!user::ParseKeyName(a.text)) return fail("unknown key \"" + argument + "\"");
    return a;
  }
  if (a.verb == "wait") {
    int ms = 0;
    if (!user::ParseActionId(argument, &ms) || ms < 0) return fail("wait takes milliseconds");
    a.milliseconds = static_cast<DWORD>(ms);
    return a;
  }
  return fail("unknown action \"" + a.verb + "\"");
}

void ScriptInput(const std::vector<std::string>& actions) {
  std::vector<InputAction> parsed;
  for (const std::string& text : actions) {
    std::string error;
    std::optional<InputAction> a = ParseInputAction(text, &error);
    if (!a) throw std::invalid_argument(text + ": " + error);
    parsed.push_back(std::move(*a));
  }
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  for (InputAction& a : parsed) d.script.push_back(std::move(a));
}

size_t PendingInput() {
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.script.size();
}

void SetInputCallback(InputCallback callback) {
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.callback = std::move(callback);
}

bool Perform(HWND window, const std::string& action) {
  std::string error;
  std::optional<InputAction> a = ParseInputAction(action, &error);
  if (!a) {
    InputAction bad;
    bad.source = action;
    user::RecordFailure(bad, error);
    return false;
  }
  if (!user::FindQuiet(window)) {
    user::RecordFailure(*a, "missing: no window");
    return false;
  }
  const bool done = user::DoAction(window, *a);
  user::PumpUntilIdle(user::DialogForKeys(window));
  return done;
}

std::vector<InputFailure> InputFailures() {
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.failures;
}

std::vector<ModalEnding> ModalEndings() {
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.endings;
}

void ClearModalEndings() {
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.endings.clear();
}

size_t LiveWindowCount() { return user::LiveWindowCountOfTable(); }

}  // namespace qvplat::test
