// The input driver and the modal loops. A modal loop dispatches until the
// queue is idle, then asks for the next user action: the script first, else
// the callback, else the Escape key. A window that the Escape key does not
// close is closed by the platform and recorded as forced, so no loop waits
// for ever. Actions become the messages real input makes: a click is a
// hit-tested button press and release, a key goes through the dialog
// keyboard, typing is one WM_CHAR per character, waiting moves the clock.
#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "platform/comctl/comctl_internal.h"
#include "platform/internal.h"
#include "platform/prsht.h"
#include "platform/user/user_internal.h"
#include "platform/winstring.h"
#include "platform/winsync.h"

namespace qvplat::user {
namespace {

using test::EndingSource;
using test::InputAction;

// State shared by the modal loops, the menu and dialog choosers and the test interface below.
// Input goes in as `script` and `callback`; what happened comes out as `failures` and `endings`.
// The lock covers brief access to these fields and is released before a callback runs or a message
// is dispatched, since either may come back here.
struct InputDriver {
  // Not recursive: a function that holds it must not call RecordFailure or RecordEnding, which
  // take it themselves.
  std::mutex lock;
  std::deque<InputAction> script;
  test::InputCallback callback;
  std::vector<test::InputFailure> failures;
  std::vector<test::ModalEnding> endings;
  // A loop pushes its window on entry and removes it on exit, so with nested loops the innermost
  // is last.
  std::vector<HWND> modalStack;
};

// Created on first use, so it is ready for static initialisers in any order, and never deleted, so
// code that runs during exit can still reach it.
InputDriver& TheDriver() {
  static InputDriver* driver = new InputDriver;
  return *driver;
}

// Clears input and records under one lock, so no other thread sees a new script beside old
// failures.
void ResetDriver() {
  InputDriver& d = TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.script.clear();
  d.callback = nullptr;
  d.failures.clear();
  d.endings.clear();
  d.modalStack.clear();
}

// The value serves nothing but to run the lambda while statics are initialised, which registers
// the reset without a call from elsewhere.
[[maybe_unused]] const bool kDriverRegistered = [] {
  RegisterReset(&ResetDriver);
  return true;
}();

// Keeps just the source text of the action. A caller whose text did not parse therefore passes an
// InputAction with nothing but `source` filled in.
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
    // The scope ends the lock before the callback is called. A callback may thus queue more script
    // or replace itself without a deadlock.
    std::lock_guard<std::mutex> guard(d.lock);
    // While the script has entries the callback is not asked at all.
    if (!d.script.empty()) {
      InputAction a = d.script.front();
      d.script.pop_front();
      return std::make_pair(std::move(a), EndingSource::Script);
    }
    // A copy, so the function stays alive through its call even when another one is set meanwhile.
    callback = d.callback;
  }
  if (!callback) return std::nullopt;
  std::optional<std::string> text = callback(modal);
  if (!text) return std::nullopt;
  std::string error;
  std::optional<InputAction> a = test::ParseInputAction(*text, &error);
  // A reply that does not parse is recorded and then counts as no action. In RunModalLoop that
  // leads to the Escape key, not to a second question.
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
// Names are in lower case because ParseKeyName folds its input first. Several names may share one
// key, such as "enter" and "return".
constexpr KeyName kInputKeyNames[] = {
    {u"tab", VK_TAB},     {u"enter", VK_RETURN},   {u"return", VK_RETURN}, {u"escape", VK_ESCAPE},
    {u"esc", VK_ESCAPE},  {u"space", VK_SPACE},    {u"f1", VK_F1},         {u"up", VK_UP},
    {u"down", VK_DOWN},   {u"left", VK_LEFT},      {u"right", VK_RIGHT},   {u"home", VK_HOME},
    {u"end", VK_END},     {u"delete", VK_DELETE},  {u"back", VK_BACK},     {u"backspace", VK_BACK},
    {u"pageup", VK_PRIOR}, {u"pagedown", VK_NEXT}, {u"pgup", VK_PRIOR},     {u"pgdn", VK_NEXT},
    {u"capslock", VK_CAPITAL},
};

// A key with the modifiers held around it. Callers fill it by position, as in
// `KeyStroke{VK_ESCAPE, false, false}`, so the order of the members matters.
struct KeyStroke {
  UINT vk = 0;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// Strips modifier prefixes until none is left, in any order, then looks up the rest.
// "Ctrl+Shift+A" becomes "ctrl+shift+a", loses 5 and then 6 characters, and leaves "a", which
// gives key 0x41 with ctrl and shift set. A prefix with nothing after it gives no key.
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
    } else if (name.rfind(u"ctrl+", 0) == 0) {
      k.ctrl = true;
      name = name.substr(5);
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
  // The virtual-key codes of letters and digits are their upper-case ASCII values, so these need
  // no entry in the table.
  if (name.size() == 1 && ((name[0] >= u'a' && name[0] <= u'z') || (name[0] >= u'0' && name[0] <= u'9'))) {
    k.vk = static_cast<UINT>(ToUpperChar(name[0]));
    return k;
  }
  return std::nullopt;
}

// Accepts a decimal number that fills the whole text: "7a" stops after one character of two and is
// refused. `*id` is written on success alone. The upper bound admits unsigned 32-bit ids, so with
// a 64-bit `long` 4294967295 is stored as -1.
bool ParseActionId(const std::string& text, int* id) {
  if (text.empty()) return false;
  size_t used = 0;
  try {
    const long value = std::stol(text, &used, 10);
    if (used != text.size() || value < -0x80000000L || value > 0xFFFFFFFFL) return false;
    *id = static_cast<int>(value);
    // std::stol throws both for text without a number and for one too large for `long`; the
    // handler below turns either into false.
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The control with that id below `window` (the window itself for its own id).
HWND FindControlById(HWND window, int id) {
  // When an id occurs more than once, the first in the order of Descendants is taken.
  for (HWND h : Descendants(window)) {
    if (GetDlgCtrlID(h) == id) return h;
  }
  return nullptr;
}

// The right and bottom edges lie outside, so two rectangles that share an edge never both claim a
// point. With left 0 and right 10, x = 9 is inside and x = 10 is not.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The window the mouse reaches at a screen point below `parent`: the topmost
// visible child there. A disabled child passes the mouse to its parent, and
// one that answers HTTRANSPARENT to the windows beneath it.
HWND HitTestBelow(HWND parent, POINT screen) {
  // GetWindow walks siblings from the top of the z-order down, so the first match is the topmost.
  // The list is complete before any child gets a message, so a handler that reorders windows does
  // not disturb the walk.
  std::vector<HWND> children;
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND child : children) {
    // The child's own style bit is enough here: the recursion enters visible children alone, so
    // those above it have been checked.
    if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    if (!Contains(r, screen)) continue;
    // The search ends at a disabled child; siblings beneath it are not tried.
    if (!IsWindowEnabled(child)) return parent;
    if (SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
    // Null means that nothing inside the child takes the point, so the child itself does.
    HWND deeper = HitTestBelow(child, screen);
    return deeper != nullptr ? deeper : child;
  }
  return nullptr;
}

// `screen` is a copy, so the caller can convert the same point again for another window, as
// MouseAt does for the release.
LPARAM ClientPoint(HWND hwnd, POINT screen) {
  ScreenToClient(hwnd, &screen);
  return MAKELPARAM(screen.x, screen.y);
}

// The argument for PumpUntilIdle: the window if it is a live dialog, else null. Callers ask again
// before each pump because the messages of the last one may have destroyed the window.
HWND DialogForKeys(HWND window) {
  WindowPtr w = FindQuiet(window);
  return w && w->isDialog ? window : nullptr;
}

POINT CentreOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A press and release of a mouse button at a screen point over `target`'s
// top-level window.
void MouseAt(HWND window, HWND target, POINT screen, UINT down, UINT up, int vk) {
  // The test starts at the top-level window, not at `target`, so a control lying over the target
  // gets the click, as it would from a real mouse.
  HWND root = GetAncestor(target, GA_ROOT);
  HWND hit = HitTestBelow(root, screen);
  if (hit == nullptr) hit = root;
  // The button state changes before each message is posted, so a handler that asks for the key
  // state finds it in agreement with the message.
  SetKeyDown(vk, true);
  PostInput(hit, down, vk == VK_LBUTTON ? MK_LBUTTON : MK_RBUTTON, ClientPoint(hit, screen));
  // The press is dispatched in full before the release is posted. Its handler may take the
  // capture, open or close windows, or run a loop of its own, and the release has to follow what
  // it did.
  PumpUntilIdle(DialogForKeys(window));
  SetKeyDown(vk, false);
  // The release goes where the press left the capture.
  HWND release = GetCapture() != nullptr ? GetCapture() : hit;
  // The press may have destroyed the window; then there is no release.
  if (IsWindow(release)) PostInput(release, up, 0, ClientPoint(release, screen));
  PumpUntilIdle(DialogForKeys(window));
}

void Mouse(HWND window, HWND target, UINT down, UINT up, int vk) { MouseAt(window, target, CentreOf(target), down, up, vk); }

// Takes a client point of `control`, but the click still goes through the hit test and reaches
// whatever window is on top there.
void ClickAtClient(HWND window, HWND control, POINT client) {
  ClientToScreen(control, &client);
  MouseAt(window, control, client, WM_LBUTTONDOWN, WM_LBUTTONUP, VK_LBUTTON);
}

void Key(HWND window, const KeyStroke& k) {
  HWND target = GetFocus();
  // A focus outside `window` does not receive the key; the window itself does.
  if (target == nullptr || (target != window && !IsChild(window, target))) target = window;
  // Modifiers are set as key state and send no messages of their own. They stay down until the
  // release of the main key has been dispatched, because handlers read them during both messages.
  if (k.shift) SetKeyDown(VK_SHIFT, true);
  if (k.ctrl) SetKeyDown(VK_CONTROL, true);
  if (k.alt) SetKeyDown(VK_MENU, true);
  // A press of Caps Lock turns its lock over before its message is read.
  if (k.vk == VK_CAPITAL) SetKeyToggled(VK_CAPITAL, (GetKeyState(VK_CAPITAL) & 1) == 0);
  // Bit 29 marks Alt as held. The 1 added in the low bits below is the repeat count.
  const LPARAM altFlag = k.alt ? (1 << 29) : 0;
  PostInput(target, k.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, k.vk, 1 | altFlag);
  PumpUntilIdle(DialogForKeys(window));
  // The focus is read again because the press may have moved it, as Tab does, and the release
  // belongs to the window that has it now.
  HWND up = GetFocus() != nullptr ? GetFocus() : target;
  // Bits 30 and 31 say that the key was down and is being released. LPARAM{3} makes the shift in
  // the wider type, where an int would overflow.
  if (IsWindow(up)) PostInput(up, k.alt ? WM_SYSKEYUP : WM_KEYUP, k.vk, 1 | altFlag | (LPARAM{3} << 30));
  PumpUntilIdle(DialogForKeys(window));
  if (k.alt) SetKeyDown(VK_MENU, false);
  if (k.ctrl) SetKeyDown(VK_CONTROL, false);
  if (k.shift) SetKeyDown(VK_SHIFT, false);
}

// Empty for a window that is gone, which equals none of the class names compared below.
std::u16string ClassOfWindow(HWND hwnd) {
  WindowPtr w = FindQuiet(hwnd);
  return w ? w->cls->name : std::u16string();
}

// The index an item of `count` is named by: its text first (`find` gives
// the index of that text or a negative value), else a number below `count`.
int ItemIndex(const std::u16string& text, int count, int found) {
  // Text wins over position: in a list whose item 5 reads "2", the text "2" means item 5.
  if (found >= 0) return found;
  // Nine digits reach at most 999,999,999, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 9) return -1;
  int n = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c - u'0');
  }
  // With `count` 20 the text "12" gives 1, then 12; with `count` 5 it gives -1. An empty list has
  // no valid index.
  return n < count ? n : -1;
}

bool SelectInList(HWND window, HWND list, const InputAction& a) {
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  // The start of -1 searches the whole list. A miss is negative, which makes ItemIndex try the
  // text as a number.
  const int found = static_cast<int>(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(a.text.c_str())));
  const int index = ItemIndex(a.text, count, found);
  if (index < 0) return false;
  // The list answers with the item's client point packed like a mouse position, or -1 when it has
  // none.
  const LRESULT point = SendMessageW(list, kListItemPoint, static_cast<WPARAM>(index), 0);
  if (point == -1) return false;
  // A click rather than LB_SETCURSEL, which would not notify the parent of the change.
  ClickAtClient(window, list, POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)});
  return true;
}

bool SelectInCombo(HWND window, HWND combo, const InputAction& a) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(combo, &info) || info.hwndList == nullptr) return false;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  const int found = static_cast<int>(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(a.text.c_str())));
  // Checked before the list is dropped, so a missing item does not leave it open.
  if (ItemIndex(a.text, count, found) < 0) return false;
  // Compared through the mask because these styles are values, not flags: CBS_DROPDOWNLIST (3)
  // contains the bit of CBS_SIMPLE (1). A simple combo box shows its list at all times and has
  // nothing to drop.
  const bool simple = (GetWindowLongPtrW(combo, GWL_STYLE) & CBS_TYPEMASK) == CBS_SIMPLE;
  if (!simple) {
    // Drop the list with its button.
    const POINT button{(info.rcButton.left + info.rcButton.right) / 2, (info.rcButton.top + info.rcButton.bottom) / 2};
    ClickAtClient(window, combo, button);
    // The click runs the program's handlers, which may destroy the combo box or keep it closed;
    // then there is no list to click in.
    if (!IsWindow(combo) || !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return false;
  }
  // The choice, whose release closes a dropped list.
  return SelectInList(window, info.hwndList, a);
}

bool SelectInListView(HWND window, HWND view, const InputAction& a) {
  const int count = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = a.text.c_str();
  const int found = static_cast<int>(SendMessageW(view, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
  const int index = ItemIndex(a.text, count, found);
  if (index < 0) return false;
  // Scrolls first, since the rectangle asked for below depends on the scroll position.
  SendMessageW(view, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
  RECT r{};
  // LVM_GETITEMRECT reads from `left` which part of the item is wanted, then overwrites the
  // rectangle with the answer.
  r.left = LVIR_LABEL;
  if (!SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) return false;
  ClickAtClient(window, view, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return true;
}

// The tree item with the text (or the text before ": "), depth first.
HTREEITEM FindTreeItem(HWND tree, HTREEITEM from, const std::u16string& text) {
  for (HTREEITEM h = from; h != nullptr;
       h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h)))) {
    // Holds 519 characters and the terminator; longer item text is compared in its cut form.
    WCHAR buffer[520] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = h;
    item.pszText = buffer;
    item.cchTextMax = 520;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const std::u16string have = buffer;
    // An item "Size: 10" is found by the full text or by "Size". Without ": " the find gives npos
    // and substr returns the whole text, so both tests are the same.
    if (have == text || have.substr(0, have.find(u": ")) == text) return h;
    // A leaf has no child, and the call with null returns at once. Children are searched before
    // the next sibling, so of two equal texts the one higher in the fully opened tree wins.
    HTREEITEM child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(h)));
    if (HTREEITEM inner = FindTreeItem(tree, child, text)) return inner;
  }
  return nullptr;
}

bool SelectInTree(HWND window, HWND tree, const InputAction& a) {
  HTREEITEM h = FindTreeItem(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), a.text);
  if (h == nullptr) return false;
  // Open the branches above it, outermost first, as a user would.
  std::vector<HTREEITEM> above;
  for (HTREEITEM p = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(h)));
       p != nullptr; p = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(p)))) {
    // The walk goes from the item upwards; inserting at the front turns the order round, so each
    // branch is opened after the one that contains it.
    above.insert(above.begin(), p);
  }
  for (HTREEITEM p : above) {
    // Branches that are open already are left alone.
    if (!(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(p), TVIS_EXPANDED) & TVIS_EXPANDED)) {
      SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(p));
    }
  }
  // The item is scrolled into view before the click, as a user scrolls to
  // a line below the view.
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(h));
  // Must follow the expanding and scrolling above, both of which move the item's line.
  RECT r{};
  std::memcpy(&r, &h, sizeof h);  // TVM_GETITEMRECT takes the item in the rectangle
  // TRUE asks for the rectangle of the text alone, so the click lands on the label and not on the
  // button or the indent before it.
  if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return false;
  ClickAtClient(window, tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return true;
}

// Picks the way to select by the control's class. A class without one gives false, which DoAction
// records as a missing item.
bool Select(HWND window, HWND target, const InputAction& a) {
  const std::u16string cls = ClassOfWindow(target);
  if (IsComboBox(target)) return SelectInCombo(window, target, a);
  if (cls == u"ListBox") return SelectInList(window, target, a);
  if (cls == WC_LISTVIEWW) return SelectInListView(window, target, a);
  if (cls == WC_TREEVIEWW) return SelectInTree(window, target, a);
  return false;
}

// Where a double click lands on `target`, in screen coordinates: the
// control's centre, or the centre of its item `text` (by text, else by
// index) of a list box or list view; false for an item it lacks.
bool DoubleClickPoint(HWND target, const std::u16string& text, POINT& screen) {
  screen = CentreOf(target);
  // No item named, as in `dblclick:ID`: the centre set above stands.
  if (text.empty()) return true;
  const std::u16string cls = ClassOfWindow(target);
  POINT client{};
  if (cls == u"ListBox") {
    const int count = static_cast<int>(SendMessageW(target, LB_GETCOUNT, 0, 0));
    const int found = static_cast<int>(SendMessageW(target, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                    reinterpret_cast<LPARAM>(text.c_str())));
    const int index = ItemIndex(text, count, found);
    if (index < 0) return false;
    const LRESULT point = SendMessageW(target, kListItemPoint, static_cast<WPARAM>(index), 0);
    if (point == -1) return false;
    client = POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  } else if (cls == WC_LISTVIEWW) {
    const int count = static_cast<int>(SendMessageW(target, LVM_GETITEMCOUNT, 0, 0));
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = text.c_str();
    const int found =
        static_cast<int>(SendMessageW(target, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    const int index = ItemIndex(text, count, found);
    if (index < 0) return false;
    // As in SelectInListView, the scroll comes before the rectangle is read.
    SendMessageW(target, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
    RECT r{};
    r.left = LVIR_LABEL;
    if (!SendMessageW(target, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) return false;
    client = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  } else {
    // An item was named on a control whose items cannot be located here.
    return false;
  }
  ClientToScreen(target, &client);
  screen = client;
  return true;
}

// The up-down control an action names: itself, or the one whose buddy it is.
HWND UpDownFor(HWND target) {
  if (ClassOfWindow(target) == UPDOWN_CLASSW) return target;
  // A date-time picker with DTS_UPDOWN holds its up-down as its child.
  if (ClassOfWindow(target) == DATETIMEPICK_CLASSW) {
    for (HWND c = GetWindow(target, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      if (ClassOfWindow(c) == UPDOWN_CLASSW) return c;
    }
    // A picker without an up-down child has none to offer; the buddy search below is not tried for
    // it.
    return nullptr;
  }
  // Searches the target's siblings alone, asking each up-down control there which window it
  // serves.
  HWND parent = GetParent(target);
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOfWindow(c) == UPDOWN_CLASSW && reinterpret_cast<HWND>(SendMessageW(c, UDM_GETBUDDY, 0, 0)) == target) return c;
  }
  return nullptr;
}

// One full click on an arrow for each press, the sign giving the direction. Zero presses does
// nothing and succeeds.
bool Spin(HWND window, HWND target, int presses) {
  HWND updown = UpDownFor(target);
  if (updown == nullptr) return false;
  RECT c{};
  GetClientRect(updown, &c);
  const bool horizontal = (GetWindowLongPtrW(updown, GWL_STYLE) & UDS_HORZ) != 0;
  // The arrows halve the control, so the quarter points are their middles. A vertical control of
  // 16 by 20 has up at (8, 5) and down at (8, 15); a horizontal one raises the value on its right
  // half.
  POINT up{c.right / 2, c.bottom / 4}, down{c.right / 2, c.bottom * 3 / 4};
  if (horizontal) {
    up = POINT{c.right * 3 / 4, c.bottom / 2};
    down = POINT{c.right / 4, c.bottom / 2};
  }
  // A click can close the dialog, so the control is checked before each one.
  for (int i = 0; i < std::abs(presses) && IsWindow(updown); ++i) ClickAtClient(window, updown, presses > 0 ? up : down);
  return true;
}

// Drags the thumb to the point for `pos`, then corrects what is left with the arrow keys. The
// result is true for any trackbar, even when the position was not reached.
bool Slide(HWND window, HWND bar, int pos) {
  if (ClassOfWindow(bar) != TRACKBAR_CLASSW) return false;
  RECT thumb{};
  SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT press{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  const POINT to = TrackbarPointOf(bar, pos);
  POINT screen = press;
  ClientToScreen(bar, &screen);
  HWND root = GetAncestor(bar, GA_ROOT);
  HWND hit = HitTestBelow(root, screen);
  if (hit == nullptr) hit = root;
  SetKeyDown(VK_LBUTTON, true);
  PostInput(hit, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(hit, screen));
  // The bar must have handled the press before it is moved; the capture read below is what the
  // press left.
  PumpUntilIdle(DialogForKeys(window));
  POINT toScreen = to;
  ClientToScreen(bar, &toScreen);
  HWND moving = GetCapture() != nullptr ? GetCapture() : hit;
  if (IsWindow(moving)) PostInput(moving, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(moving, toScreen));
  PumpUntilIdle(DialogForKeys(window));
  SetKeyDown(VK_LBUTTON, false);
  // Read again, since the move may have changed the capture.
  HWND release = GetCapture() != nullptr ? GetCapture() : moving;
  if (IsWindow(release)) PostInput(release, WM_LBUTTONUP, 0, ClientPoint(release, toScreen));
  PumpUntilIdle(DialogForKeys(window));
  // Positions the mouse cannot reach on a short channel: the arrow keys.
  if (!IsWindow(bar)) return true;
  // The keys are used only when one press moves by 1; a larger step could jump back and forth over
  // the position.
  const auto line = static_cast<int>(SendMessageW(bar, TBM_GETLINESIZE, 0, 0));
  // The limit ends the loop when the program keeps putting the thumb back.
  for (int guard = 0; guard < 1000 && IsWindow(bar) && line == 1; ++guard) {
    const auto now = static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
    // A position outside the range could never be reached: 150 on a range of 0 to 100 counts as
    // 100.
    const int target = std::clamp(pos, static_cast<int>(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0)),
                                  static_cast<int>(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0)));
    if (now == target) break;
    // Key sends to the focus window, so the bar must have the focus first.
    if (GetFocus() != bar) SetFocus(bar);
    Key(window, KeyStroke{now < target ? static_cast<UINT>(VK_RIGHT) : static_cast<UINT>(VK_LEFT), false, false});
  }
  return true;
}

// A press at `from`, moves with the button held in steps of at most 4
// pixels either way, and the release at `to` (client points of `target`).
// The moves and the release go where the press left the capture.
void Drag(HWND window, HWND target, POINT from, POINT to) {
  HWND root = GetAncestor(target, GA_ROOT);
  // Converts on each call, so a target that moves during the drag is followed from where it is at
  // that step.
  auto toScreen = [target](POINT p) {
    ClientToScreen(target, &p);
    return p;
  };
  const POINT pressAt = toScreen(from);
  HWND hit = HitTestBelow(root, pressAt);
  if (hit == nullptr) hit = root;
  SetKeyDown(VK_LBUTTON, true);
  PostInput(hit, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(hit, pressAt));
  PumpUntilIdle(DialogForKeys(window));
  const long dx = to.x - from.x, dy = to.y - from.y;
  // The longer distance divided by 4, rounded up. For dx = 10 and dy = -3 this is (10 + 3) / 4 = 3
  // steps, at offsets (3, -1), (6, -2) and (10, -3). Equal points give no steps, just press and
  // release.
  const long steps = (std::max(std::abs(dx), std::abs(dy)) + 3) / 4;
  for (long i = 1; i <= steps && IsWindow(target); ++i) {
    // Multiplying before dividing keeps rounding errors from adding up and makes the last step
    // land exactly on `to`.
    const POINT at = toScreen(POINT{static_cast<LONG>(from.x + dx * i / steps), static_cast<LONG>(from.y + dy * i / steps)});
    HWND moving = GetCapture();
    // Without a capture the move goes to whatever lies under the mouse at this step, as it does
    // for a real one.
    if (moving == nullptr) moving = HitTestBelow(root, at);
    if (moving == nullptr) moving = root;
    if (!IsWindow(moving)) break;
    PostInput(moving, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(moving, at));
    PumpUntilIdle(DialogForKeys(window));
  }
  SetKeyDown(VK_LBUTTON, false);
  // A destroyed target can no longer convert points, so the release falls back to where the press
  // was.
  const POINT releaseAt = IsWindow(target) ? toScreen(to) : pressAt;
  HWND release = GetCapture();
  if (release == nullptr && IsWindow(root)) release = HitTestBelow(root, releaseAt);
  if (release == nullptr) release = root;
  if (IsWindow(release)) PostInput(release, WM_LBUTTONUP, 0, ClientPoint(release, releaseAt));
  PumpUntilIdle(DialogForKeys(window));
}

void Hover(HWND window, HWND target) {
  const POINT screen = CentreOf(target);
  HWND root = GetAncestor(target, GA_ROOT);
  HWND hit = HitTestBelow(root, screen);
  if (hit == nullptr) hit = root;
  const LPARAM at = ClientPoint(hit, screen);
  // Its dispatch tells the tooltips that watch the window (TTF_SUBCLASS).
  PostInput(hit, WM_MOUSEMOVE, 0, at);
  PumpUntilIdle(DialogForKeys(window));
  // The mouse rests there for the initial delay.
  DWORD rest = 0;
  // The longest initial delay of all the tooltips, so whichever one watches this window has had
  // its time. Without tooltips there is no wait.
  for (HWND tip : AllTooltips()) rest = std::max(rest, static_cast<DWORD>(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0)));
  if (rest > 0) Sleep(rest + 1);
  // Dispatches what became due during the rest.
  PumpUntilIdle(DialogForKeys(window));
}

// Carries out one action on the controls of `window`; false (recorded) when
// a user could not do it.
bool DoAction(HWND window, const InputAction& a) {
  // The verbs down to `page` name no control and are dealt with before the id is looked up.
  if (a.verb == "wait") {
    Sleep(a.milliseconds);
    PumpUntilIdle(DialogForKeys(window));
    return true;
  }
  if (a.verb == "key") {
    std::optional<KeyStroke> k = ParseKeyName(a.text);
    // Dereferenced unchecked: ParseInputAction refuses a key name that ParseKeyName does not know,
    // so an action that gets here has a valid one.
    Key(window, *k);
    return true;
  }
  // An open menu takes this verb through TakeChoice. Here it has come while none was asking for
  // it; the same goes for the file, colour and font verbs below.
  if (a.verb == "menu") {
    RecordFailure(a, "no menu is open");
    return false;
  }
  if (a.verb == "file") {
    RecordFailure(a, "no file dialog is open");
    return false;
  }
  if (a.verb == "color" || a.verb == "font") {
    RecordFailure(a, "no " + std::string(a.verb == "color" ? "colour" : "font") + " dialog is open");
    return false;
  }
  if (a.verb == "page") {
    // A click on tab N (from 1) of a property sheet.
    HWND tabs = nullptr;
    for (HWND h : Descendants(window)) {
      // The first visible tab control counts as the sheet's.
      if (ClassOfWindow(h) == WC_TABCONTROLW && IsWindowVisible(h)) {
        tabs = h;
        break;
      }
    }
    RECT r{};
    // Pages count from 1 and tabs from 0, so `page:1` asks for index 0. The null test comes first
    // and keeps the message from being sent without a strip.
    if (tabs == nullptr || !SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(a.amount - 1), reinterpret_cast<LPARAM>(&r))) {
      RecordFailure(a, tabs == nullptr ? "missing: no tab strip" : "no tab " + std::to_string(a.amount) + ": " + test::Inspect(tabs));
      return false;
    }
    ClickAtClient(window, tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return true;
  }
  HWND target = FindControlById(window, a.id);
  if (target == nullptr) {
    RecordFailure(a, "missing: no control " + std::to_string(a.id));
    return false;
  }
  // Visibility is tested before the verbs below; the enabled test comes after `hover` and `wheel`,
  // which work on disabled controls too.
  if (!IsWindowVisible(target)) {
    RecordFailure(a, "hidden: " + test::Inspect(target));
    return false;
  }
  if (a.verb == "hover") {
    Hover(window, target);  // a disabled control still shows its tip
    return true;
  }
  if (a.verb == "wheel") {
    // The wheel turned over the control: WM_MOUSEWHEEL to the window under
    // the mouse (the platform's default routing), which scrolls or passes
    // it to its parent.
    const POINT screen = CentreOf(target);
    HWND root = GetAncestor(target, GA_ROOT);
    HWND hit = HitTestBelow(root, screen);
    if (hit == nullptr) hit = root;
    // At most 100 notches of 120 each make 12,000, which fits the signed 16-bit half of the
    // parameter. Three notches down give -360.
    const int delta = std::clamp(a.amount, -100, 100) * WHEEL_DELTA;
    // Unlike the button messages, the wheel message carries screen coordinates.
    PostInput(hit, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), MAKELPARAM(screen.x, screen.y));
    PumpUntilIdle(DialogForKeys(window));
    return true;
  }
  // Climbs from the control to `window` inclusive, since a disabled parent blocks its children
  // even when their own state is enabled.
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
  } else if (a.verb == "dblclick") {
    // Two clicks at one point at once: the queue makes the second press a
    // double click for a class that takes them.
    POINT at{};
    if (!DoubleClickPoint(target, a.text, at)) {
      RecordFailure(a, "no item \"" + ToUtf8(a.text) + "\": " + test::Inspect(target));
      return false;
    }
    // The point is computed once, so both clicks fall on the same spot even if the first one
    // scrolls the list. The second is left out when the first destroyed the control.
    for (int n = 0; n < 2 && IsWindow(target); ++n) MouseAt(window, target, at, WM_LBUTTONDOWN, WM_LBUTTONUP, VK_LBUTTON);
  } else if (a.verb == "check") {
    // Clicks only when not yet checked, so repeating the action does not clear the box.
    if (SendMessageW(target, BM_GETCHECK, 0, 0) != BST_CHECKED) {
      Mouse(window, target, WM_LBUTTONDOWN, WM_LBUTTONUP, VK_LBUTTON);
    }
  } else if (a.verb == "select") {
    if (!Select(window, target, a)) {
      RecordFailure(a, "no item \"" + ToUtf8(a.text) + "\": " + test::Inspect(target));
      return false;
    }
  } else if (a.verb == "spin") {
    if (!Spin(window, target, a.amount)) {
      RecordFailure(a, "not an up-down: " + test::Inspect(target));
      return false;
    }
  } else if (a.verb == "drag") {
    Drag(window, target, a.from, a.to);
  } else if (a.verb == "slide") {
    if (!Slide(window, target, a.amount)) {
      RecordFailure(a, "not a trackbar: " + test::Inspect(target));
      return false;
    }
  } else if (a.verb == "type") {
    // The focus is set directly, without a click that might press the control or move its caret.
    SetFocus(target);
    for (char16_t c : a.text) {
      // Read for each character, because a handler may move the focus while typing; the rest then
      // goes to the new window. A character outside the basic plane goes as two messages, one for
      // each half.
      HWND focus = GetFocus();
      if (focus == nullptr || !IsWindow(focus)) break;
      PostInput(focus, WM_CHAR, c, 1);
      PumpUntilIdle(DialogForKeys(window));
    }
  }
  return true;
}

// A window that no longer exists counts as ended, so a loop also stops when its window is
// destroyed without a result.
bool Ended(HWND window) {
  WindowPtr w = FindQuiet(window);
  return !w || w->dialogEnded;
}

// The class and title come from the caller, who read them while the window existed. The result
// comes from the record `w`; without one it keeps its default.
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
  ForgetLastPress();
  InputDriver& d = TheDriver();
  {
    std::lock_guard<std::mutex> guard(d.lock);
    d.modalStack.push_back(window);
  }
  // Held for the whole loop, so the dialog result can still be read when the window itself has
  // been destroyed.
  WindowPtr keep = FindQuiet(window);
  const std::u16string className = keep ? keep->cls->name : std::u16string();
  const std::u16string title = TextOf(window);
  EndingSource source = EndingSource::Default;
  // Set once Escape has been pressed. The next pass then either finds the window ended or forces
  // it.
  bool escaped = false;
  for (;;) {
    // Pumping comes first, so the window has settled before an action is asked for, and the
    // effects of the last action are in before the end is tested.
    PumpUntilIdle(DialogForKeys(window));
    if (Ended(window)) break;
    if (escaped) {
      // The Escape key did not close it: the platform does, and says so.
      source = EndingSource::Forced;
      // Set under the table lock, like other window state. IDCANCEL is the result a cancelled
      // dialog would give.
      if (keep) {
        std::lock_guard<TableMutex> guard(TableLock());
        keep->dialogEnded = true;
        keep->dialogResult = IDCANCEL;
      }
      break;
    }
    std::optional<std::pair<InputAction, EndingSource>> next = NextAction(window);
    if (!next) {
      // No further action is asked for after this: the single Escape either closes the window or
      // the next pass does.
      escaped = true;
      source = EndingSource::Default;
      Key(window, KeyStroke{VK_ESCAPE, false, false});
      continue;
    }
    // Overwritten by each action, so the ending names the source of the last one carried out.
    source = next->second;
    // The outcome is not needed: a failure has been recorded, and the loop goes on to the next
    // action.
    DoAction(window, next->first);
  }
  // Must come before the guard below, since RecordEnding takes the same lock.
  RecordEnding(keep, window, className, title, source);
  std::lock_guard<std::mutex> guard(d.lock);
  d.modalStack.erase(std::remove(d.modalStack.begin(), d.modalStack.end(), window), d.modalStack.end());
}

// Takes one action and carries it out. True means that there was one, even if it failed; false
// means that neither script nor callback had any.
bool DoNextInputAction(HWND window) {
  std::optional<std::pair<InputAction, EndingSource>> next = NextAction(window);
  if (!next) return false;
  DoAction(window, next->first);
  return true;
}

// One action outside a modal loop, aimed at the active window or, without one, at the last of the
// top-level windows. With no window at all it returns before NextAction, so the script loses
// nothing.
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

// Records the end of a box whose outcome the caller already knows. The class is the system's
// dialog class, and a script counts before a callback if both flags are set.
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

namespace {

// The next action when it has the verb; any other stays first in the script
// (a callback's `wait:MS` is done at once when `waited` is given).
MenuChoice TakeChoice(HWND owner, const char* verb, bool* waited = nullptr) {
  // Returned as it is, without an action, it tells the caller that nothing was chosen.
  MenuChoice out;
  InputDriver& d = TheDriver();
  test::InputCallback callback;
  {
    std::lock_guard<std::mutex> guard(d.lock);
    // A script that is not empty decides alone: its first entry is taken or left, and the callback
    // is not asked.
    if (!d.script.empty()) {
      if (d.script.front().verb == verb) {
        out.action = d.script.front();
        out.source = EndingSource::Script;
        d.script.pop_front();
      }
      return out;
    }
    callback = d.callback;
  }
  if (!callback) return out;
  // Called without the lock, as in NextAction.
  std::optional<std::string> text = callback(owner);
  if (!text) return out;
  std::string error;
  std::optional<InputAction> a = test::ParseInputAction(*text, &error);
  if (!a) {
    InputAction bad;
    bad.source = *text;
    RecordFailure(bad, error);
    return out;
  }
  if (a->verb == verb) {
    out.action = std::move(a);
    out.source = EndingSource::Callback;
  } else if (waited != nullptr && a->verb == "wait") {
    // Moves the clock while the menu stays open. The caller learns from `waited` that this was a
    // step without a choice.
    DoAction(owner, *a);
    *waited = true;
  } else {
    // Not for the menu or file dialog: it is dismissed and the loop around
    // it does the action.
    std::lock_guard<std::mutex> guard(d.lock);
    // The script was empty above, so this becomes the next action. From here on it is a script
    // entry, and NextAction reports it as such.
    d.script.push_front(std::move(*a));
  }
  return out;
}

}  // namespace

// The owner of these calls is the window handed to the callback; the verb decides which actions
// are taken.
MenuChoice TakeMenuChoice(HWND owner) { return TakeChoice(owner, "menu"); }
MenuChoice TakeFileChoice(HWND owner) { return TakeChoice(owner, "file"); }
MenuChoice TakeColorChoice(HWND owner) { return TakeChoice(owner, "color"); }
MenuChoice TakeFontChoice(HWND owner) { return TakeChoice(owner, "font"); }
// `waited` is set to true after a wait and otherwise left untouched, so the caller must clear it
// beforehand.
MenuChoice TakeMenuWindowStep(HWND menuWindow, bool* waited) { return TakeChoice(menuWindow, "menu", waited); }

// The title stays empty, and the class is the system's menu class. `chosen` becomes the result.
void RecordMenuEnding(HWND owner, UINT chosen, EndingSource source) {
  test::ModalEnding e;
  e.window = owner;
  e.className = u"#32768";
  e.result = static_cast<INT_PTR>(chosen);
  e.source = source;
  InputDriver& d = TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.endings.push_back(std::move(e));
}

// Makes RecordFailure, which is local to this namespace block, available to the rest of the
// platform.
void RecordInputFailure(const InputAction& action, const std::string& reason) { RecordFailure(action, reason); }

}  // namespace qvplat::user

namespace qvplat::test {

// Checks the form of an action, not whether its control exists; DoAction finds that out. The first
// colon ends the verb, so `type:5=a:b` gives the verb `type` and the argument `5=a:b`. Verbs are
// case-sensitive, and `error` may be null.
std::optional<InputAction> ParseInputAction(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<InputAction> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return fail("an action is VERB:ARGUMENT");
  InputAction a;
  // The whole text is kept because failure records quote it.
  a.source = text;
  a.verb = text.substr(0, colon);
  const std::string argument = text.substr(colon + 1);
  // An empty argument is not a text; it falls through to the id check below and is refused there.
  if (a.verb == "menu" && !argument.empty() && !user::ParseActionId(argument, &a.id)) {
    // Not a number: the item is chosen by its text.
    a.id = 0;
    a.text = FromUtf8(argument);
    return a;
  }
  if (a.verb == "click" || a.verb == "rclick" || a.verb == "check" || a.verb == "hover" || a.verb == "menu") {
    if (!user::ParseActionId(argument, &a.id)) return fail("\"" + argument + "\" is no control id");
    return a;
  }
  if (a.verb == "dblclick") {
    const size_t eq = argument.find('=');
    // Without "=" the position is npos, and substr gives the whole argument as the id.
    if (!user::ParseActionId(argument.substr(0, eq), &a.id)) return fail("dblclick takes ID or ID=ITEM");
    if (eq != std::string::npos) {
      std::string item = argument.substr(eq + 1);
      // The length test keeps a single quote mark from serving as both the opening and the closing
      // one.
      if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
      if (item.empty()) return fail("dblclick takes ID or ID=ITEM");
      a.text = FromUtf8(item);
    }
    return a;
  }
  if (a.verb == "page") {
    if (!user::ParseActionId(argument, &a.amount) || a.amount < 1) return fail("page takes N, a tab of the sheet (the first is 1)");
    return a;
  }
  if (a.verb == "type") {
    const size_t eq = argument.find('=');
    if (eq == std::string::npos || !user::ParseActionId(argument.substr(0, eq), &a.id)) {
      return fail("type takes ID=TEXT");
    }
    // Only the first "=" separates, so `type:5=a=b` types "a=b". An empty text is allowed and just
    // sets the focus.
    a.text = FromUtf8(argument.substr(eq + 1));
    return a;
  }
  if (a.verb == "wheel") {
    // Notches away from the user (up) or towards the user (down).
    const size_t eq = argument.find('=');
    if (eq == std::string::npos || !user::ParseActionId(argument.substr(0, eq), &a.id)) return fail("wheel takes ID=+N|-N");
    std::string value = argument.substr(eq + 1);
    if (value.empty() || (value[0] != '+' && value[0] != '-')) return fail("wheel takes ID=+N|-N");
    // The plus is removed and the minus left for the number: "+3" gives 3 and "-3" gives -3.
    if (!user::ParseActionId(value[0] == '+' ? value.substr(1) : value, &a.amount) || a.amount > 100 || a.amount < -100) {
      return fail("wheel takes ID=+N|-N, N up to 100");
    }
    return a;
  }
  if (a.verb == "select" || a.verb == "spin" || a.verb == "slide") {
    const size_t eq = argument.find('=');
    if (eq == std::string::npos || !user::ParseActionId(argument.substr(0, eq), &a.id)) {
      return fail(a.verb + " takes ID=" + (a.verb == "select" ? "N|TEXT" : a.verb == "spin" ? "+N|-N" : "N"));
    }
    std::string value = argument.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The value stays text here, even when it is a number; ItemIndex decides later, when the items
    // are known.
    if (a.verb == "select") {
      if (value.empty()) return fail("select takes ID=N|TEXT");
      a.text = FromUtf8(value);
      return a;
    }
    if (a.verb == "spin" && (value.empty() || (value[0] != '+' && value[0] != '-'))) return fail("spin takes ID=+N|-N");
    // `value[0]` can be read for `spin` because the line above refuses an empty value.
    const std::string digits = a.verb == "spin" && value[0] == '+' ? value.substr(1) : value;
    // The limit keeps `spin` bounded, as each unit is a complete click.
    if (!user::ParseActionId(digits, &a.amount) || (a.verb == "spin" && (a.amount > 10000 || a.amount < -10000))) {
      return fail("\"" + value + "\" is no number");
    }
    return a;
  }
  if (a.verb == "drag") {
    const size_t eq = argument.find('=');
    if (eq == std::string::npos || !user::ParseActionId(argument.substr(0, eq), &a.id)) {
      return fail("drag takes ID=X1,Y1,X2,Y2");
    }
    int n[4] = {0, 0, 0, 0};
    size_t start = eq + 1;
    for (int i = 0; i < 4; ++i) {
      // The first three numbers end at a comma and the last at the end of the text. A fifth number
      // therefore makes the last piece "4,5", which is not a number and is refused.
      const size_t comma = i < 3 ? argument.find(',', start) : argument.size();
      // Client points within 100,000 pixels either way: a drag farther is
      // no user's and would post moves for ever.
      if (comma == std::string::npos || !user::ParseActionId(argument.substr(start, comma - start), &n[i]) ||
          n[i] < -100000 || n[i] > 100000) {
        return fail("drag takes ID=X1,Y1,X2,Y2");
      }
      start = comma + 1;
    }
    a.from = POINT{n[0], n[1]};
    a.to = POINT{n[2], n[3]};
    return a;
  }
  if (a.verb == "key") {
    a.text = FromUtf8(argument);
    // Parsed here just to refuse bad names early; DoAction parses the stored text again.
    if (!user::ParseKeyName(a.text)) return fail("unknown key \"" + argument + "\"");
    return a;
  }
  if (a.verb == "file") {
    // The path a file dialog chooses; none cancels it.
    a.text = FromUtf8(argument);
    return a;
  }
  if (a.verb == "color") {
    // 0x and one to six hexadecimal digits: a COLORREF 0x00BBGGRR.
    const bool prefixed = argument.size() > 2 && argument.size() <= 8 && argument[0] == '0' &&
                          (argument[1] == 'x' || argument[1] == 'X');
    // The prefix test allows 3 to 8 characters, so with the digit test the conversion below always
    // succeeds and fits an int. `0x0000FF` gives 255, which is pure red, as red is the low byte.
    if (!prefixed || argument.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos)
      return fail("color takes 0xBBGGRR");
    a.amount = static_cast<int>(std::stoul(argument.substr(2), nullptr, 16));
    return a;
  }
  if (a.verb == "font") {
    // POINTS, then a face, "bold" and "italic" in any order after it.
    std::vector<std::string> parts;
    // Splits at commas and yields at least one part, even for empty text, so `parts[0]` exists.
    // "12,Arial,bold" gives "12", "Arial" and "bold".
    for (size_t start = 0;;) {
      const size_t comma = argument.find(',', start);
      parts.push_back(argument.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (!user::ParseActionId(parts[0], &a.amount) || a.amount < 1 || a.amount > 1638)
      return fail("font takes POINTS[,FACE][,bold][,italic], POINTS 1 to 1638");
    for (size_t i = 1; i < parts.size(); ++i) {
      std::string part = parts[i];
      // Compared before quotes are removed, so a quoted "bold" is taken as the name of a face.
      if (part == "bold") {
        a.bold = true;
      } else if (part == "italic") {
        a.italic = true;
      } else {
        if (part.size() >= 2 && part.front() == '"' && part.back() == '"') part = part.substr(1, part.size() - 2);
        // A text already set means a second face, which is refused.
        if (part.empty() || !a.text.empty()) return fail("font takes POINTS[,FACE][,bold][,italic]");
        a.text = FromUtf8(part);
      }
    }
    return a;
  }
  if (a.verb == "wait") {
    int ms = 0;
    // Read as a signed number first, so a negative wait is caught before the cast would turn it
    // into a huge one.
    if (!user::ParseActionId(argument, &ms) || ms < 0) return fail("wait takes milliseconds");
    a.milliseconds = static_cast<DWORD>(ms);
    return a;
  }
  return fail("unknown action \"" + a.verb + "\"");
}

// Parses all the texts before it queues any, so a bad one throws and leaves the script as it was.
// New actions go after those still waiting.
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

// Counts script entries; a callback that could supply more does not show here.
size_t PendingInput() {
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.script.size();
}

// An empty callback removes the present one. A call already running goes on with its own copy.
void SetInputCallback(InputCallback callback) {
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.callback = std::move(callback);
}

// Carries out one action at once, beside the script and without a modal loop. Bad text and a
// missing window are recorded like any other failure, so a caller may ignore the result and look
// at InputFailures later.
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
  // Settles what the action left in the queue, so the caller sees its full effect.
  user::PumpUntilIdle(user::DialogForKeys(window));
  return done;
}

// A copy made under the lock, which later failures do not change.
std::vector<InputFailure> InputFailures() {
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.failures;
}

void ClearInputFailures() {
  auto& d = user::TheDriver();
  std::lock_guard<std::mutex> guard(d.lock);
  d.failures.clear();
}

// In the order in which they were recorded, so a nested loop's ending comes before that of the
// loop around it.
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
