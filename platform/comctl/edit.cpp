// The Edit class: a line (or lines) of text with a selection, a limit that
// binds what the user types but not WM_SETTEXT, and one level of undo, which
// EM_UNDO swaps with the text (so a second EM_UNDO redoes). A run of typed
// characters is one undoable change. Every change tells the parent
// EN_UPDATE and then EN_CHANGE.
#include <algorithm>

#include "platform/comctl/comctl_internal.h"
#include "platform/user/user_internal.h"
#include "platform/winstring.h"

namespace qvplat::user {
namespace {

// Keeps a window's text, selection and undo copy in EditState and changes them as messages reach
// EditProc. Keys come by two paths: WM_KEYDOWN moves the caret or deletes forward, while WM_CHAR
// goes to TypeCharacter. Typing, deleting and EM_REPLACESEL meet in ReplaceSelection, which
// applies the limit, saves the undo copy and tells the parent; WM_SETTEXT and Undo change the text
// without it. Caret moves, deletions and loss of focus end the typing run through a shared flag,
// so the next typed character saves a fresh undo copy.
constexpr size_t kDefaultEditLimit = 32767;

// The selection runs between anchor and caret, which may stand in either order, so code that needs
// a range goes through Low() and High(). Both are offsets in UTF-16 units and must stay within
// text.size(), because ReplaceSelection passes them to replace() unchecked.
struct EditState : ControlState {
  std::u16string text;
  size_t anchor = 0;
  size_t caret = 0;
  size_t limit = kDefaultEditLimit;
  bool canUndo = false;
  std::u16string undoText;
  size_t undoAnchor = 0;
  size_t undoCaret = 0;
  // True after a typed insertion until something breaks the run. While it is true, a further typed
  // character leaves the undo copy as it was.
  bool typingRun = false;
  bool modified = false;
  char16_t passwordChar = 0;

  size_t Low() const { return std::min(anchor, caret); }
  size_t High() const { return std::max(anchor, caret); }
};

void TellChanged(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, EN_UPDATE);
  NotifyParent(hwnd, EN_CHANGE);
}

// Must run before the text changes. It overwrites the one saved level, so whatever was there can
// no longer be undone.
void KeepUndo(EditState* s) {
  s->undoText = s->text;
  s->undoAnchor = s->anchor;
  s->undoCaret = s->caret;
  s->canUndo = true;
}

// Replaces the selection with `insert`, cut to what the limit leaves room
// for (EN_MAXTEXT when it does not all fit). False when nothing changed.
bool ReplaceSelection(HWND hwnd, EditState* s, std::u16string insert, bool typing, bool undoable) {
  const size_t low = s->Low();
  const size_t high = s->High();
  const size_t kept = s->text.size() - (high - low);
  // The text may already be longer than the limit, and the test keeps the unsigned subtraction
  // from wrapping. With limit 10 and 12 characters of which 3 are selected, kept is 9 and room is
  // 1; with none selected, kept is 12 and room is 0.
  const size_t room = s->limit > kept ? s->limit - kept : 0;
  bool full = false;
  if (insert.size() > room) {
    insert.resize(room);
    full = true;
  }
  // Nothing to put in and nothing to take out: the undo copy and the modified flag stay as they
  // are. With a selection, an empty insert goes on and deletes it.
  if (insert.empty() && low == high) {
    if (full) NotifyParent(hwnd, EN_MAXTEXT);
    return false;
  }
  // The copy is taken at the first character of a run, so after typing "abc" one undo takes away
  // all three.
  if (undoable && !(typing && s->typingRun)) KeepUndo(s);
  s->typingRun = typing;
  s->text.replace(low, high - low, insert);
  s->anchor = s->caret = low + insert.size();
  s->modified = true;
  TellChanged(hwnd);
  if (full) NotifyParent(hwnd, EN_MAXTEXT);
  return true;
}

bool Undo(HWND hwnd, EditState* s) {
  if (!s->canUndo) return false;
  std::swap(s->text, s->undoText);
  std::swap(s->anchor, s->undoAnchor);
  std::swap(s->caret, s->undoCaret);
  // Without this, a character typed after an undo would count as part of the old run and would not
  // save the text it changes.
  s->typingRun = false;
  TellChanged(hwnd);
  return true;
}

// With nothing selected, this first selects the neighbouring character and then lets
// ReplaceSelection remove it as it would any selection. At either end of the text there is no
// neighbour, so it returns without telling the parent.
void DeleteAround(HWND hwnd, EditState* s, bool forward) {
  if (s->anchor == s->caret) {
    if (forward && s->caret < s->text.size()) {
      s->caret += 1;
    } else if (!forward && s->caret > 0) {
      // Moving the anchor is enough, since Low() takes the smaller end: in "abc" with the caret at
      // 3, the range becomes 2 to 3.
      s->anchor -= 1;
    } else {
      return;
    }
  }
  s->typingRun = false;
  ReplaceSelection(hwnd, s, std::u16string(), false, true);
}

void TypeCharacter(HWND hwnd, EditState* s, DWORD style, char16_t c) {
  if (style & ES_READONLY) return;
  if (c == 0x08) {
    DeleteAround(hwnd, s, false);
    return;
  }
  // Ctrl+Z and Ctrl+A arrive as the control characters 0x1A and 0x01. They are taken here, before
  // the test below that drops other characters under 0x20.
  if (c == 0x1A) {
    Undo(hwnd, s);
    return;
  }
  if (c == 0x01) {
    s->anchor = 0;
    s->caret = s->text.size();
    return;
  }
  std::u16string insert(1, c);
  if (c == u'\r') {
    if (!(style & ES_MULTILINE)) return;
    // A line break is stored as two characters; EM_GETLINECOUNT counts the line feeds.
    insert = u"\r\n";
  } else if (c < 0x20) {
    return;
  }
  // This filter and the case styles below act on typed characters. Text from WM_SETTEXT and
  // EM_REPLACESEL does not pass through them.
  if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) return;
  if (style & ES_UPPERCASE) insert[0] = ToUpperChar(insert[0]);
  if (style & ES_LOWERCASE) insert[0] = ToLowerChar(insert[0]);
  ReplaceSelection(hwnd, s, insert, true, true);
}

void MoveCaret(EditState* s, WPARAM key) {
  // GetKeyState returns a negative value while the key is down. With Shift held the anchor stays
  // put, so the selection stretches to the new caret.
  const bool extend = GetKeyState(VK_SHIFT) < 0;
  size_t to = s->caret;
  switch (key) {
    case VK_LEFT: to = to > 0 ? to - 1 : 0; break;
    case VK_RIGHT: to = std::min(to + 1, s->text.size()); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = s->text.size(); break;
    // Leaving here without ending the typing run matters: the WM_KEYDOWN of an ordinary letter
    // comes through here before its WM_CHAR, and ending the run would make each letter its own
    // undo step.
    default: return;
  }
  s->caret = to;
  if (!extend) s->anchor = to;
  s->typingRun = false;
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditState* s = StateOf<EditState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A name that is an integer resource id is not a pointer to text and must not be read as
      // one.
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) s->text = cs->lpszName;
      // A password edit masks its text from the start.
      if (cs != nullptr && (cs->style & ES_PASSWORD)) s->passwordChar = u'*';
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      s->text = text != nullptr ? std::u16string(text) : std::u16string();
      s->anchor = s->caret = 0;
      // The undo copy belongs to the text just replaced, so it is given up.
      s->canUndo = false;
      s->typingRun = false;
      s->modified = false;
      DefWindowProcW(hwnd, msg, wParam, lParam);
      TellChanged(hwnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (out == nullptr || wParam == 0) return 0;
      // wParam counts the terminating null as well: with room for 4, "hello" gives "hel" and a
      // null. Zero was turned away above, so the subtraction cannot wrap.
      const size_t n = std::min(s->text.size(), static_cast<size_t>(wParam - 1));
      std::copy_n(s->text.data(), n, out);
      out[n] = u'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->text.size());
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const auto* m = reinterpret_cast<const MSG*>(lParam);
      // lParam carries the message the dialog is asking about, or null for a general question.
      // Enter is claimed only by a multiline edit with ES_WANTRETURN; otherwise the dialog may use
      // it for its default button.
      if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && m != nullptr && m->message == WM_KEYDOWN &&
          m->wParam == VK_RETURN) {
        code |= DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_CHAR:
      TypeCharacter(hwnd, s, style, static_cast<char16_t>(wParam));
      return 0;
    case WM_KEYDOWN:
      // The buddy of an up-down control with UDS_ARROWKEYS steps it with
      // Up and Down, as the up-down's own keys do.
      if (wParam == VK_UP || wParam == VK_DOWN) {
        // The property alone is not enough: the up-down may be gone or have taken another buddy.
        // So the window is checked and asked whether this edit is still its buddy.
        if (auto spin = static_cast<HWND>(GetPropW(hwnd, kUpDownOfBuddyProp)); spin != nullptr && IsWindow(spin) &&
            (GetWindowLongPtrW(spin, GWL_STYLE) & UDS_ARROWKEYS) &&
            reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)) == hwnd) {
          SendMessageW(spin, WM_KEYDOWN, wParam, lParam);
          return 0;
        }
      }
      if (wParam == VK_DELETE) {
        if (!(style & ES_READONLY)) DeleteAround(hwnd, s, true);
      } else {
        MoveCaret(s, wParam);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A double click is a press too: the edit takes the focus either way.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->typingRun = false;
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case EM_GETSEL: {
      const auto low = static_cast<DWORD>(s->Low());
      const auto high = static_cast<DWORD>(s->High());
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = low;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = high;
      // The two pointers receive full 32-bit offsets, but the result has 16 bits for each end. A
      // selection from 70000 to 70010 therefore returns 0xFFFF twice.
      return MAKELONG(static_cast<WORD>(std::min<DWORD>(low, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(high, 0xFFFF)));
    }
    case EM_SETSEL: {
      const auto start = static_cast<LONG>(wParam);
      const auto end = static_cast<LONG>(lParam);
      const size_t length = s->text.size();
      // A negative start drops the selection at the caret, and a negative end means the end of the
      // text, so 0 and -1 select everything. Larger values are cut to the length: 2 and 100 in a
      // text of 5 give 2 to 5.
      if (start < 0) {
        s->anchor = s->caret;
      } else {
        s->anchor = std::min(static_cast<size_t>(start), length);
        s->caret = end < 0 ? length : std::min(static_cast<size_t>(end), length);
      }
      s->typingRun = false;
      return 0;
    }
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      // Needed here because ReplaceSelection leaves the flag alone when it finds nothing to
      // change.
      s->typingRun = false;
      ReplaceSelection(hwnd, s, text != nullptr ? std::u16string(text) : std::u16string(), false, wParam != 0);
      return 0;
    }
    case WM_CLEAR:
      // The test for a selection is needed because DeleteAround would otherwise remove the
      // character after the caret.
      if (!(style & ES_READONLY) && s->anchor != s->caret) DeleteAround(hwnd, s, true);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit, which depends on the style. Text already over a new limit
      // is not cut; it just leaves no room for more.
      s->limit = wParam != 0 ? static_cast<size_t>(wParam) : ((style & ES_MULTILINE) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_CANUNDO:
      return s->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
      return Undo(hwnd, s) ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      // The next keystroke starts a new undoable change, as after any
      // other break in the typing.
      s->canUndo = false;
      s->typingRun = false;
      s->undoText.clear();
      return 0;
    case EM_GETMODIFY:
      return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_SETPASSWORDCHAR:
      // The style follows, as on the platform: a character sets
      // ES_PASSWORD, none clears it and shows the text.
      s->passwordChar = static_cast<char16_t>(wParam);
      SetWindowLongPtrW(hwnd, GWL_STYLE, wParam != 0 ? (style | ES_PASSWORD) : (style & ~static_cast<DWORD>(ES_PASSWORD)));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<LRESULT>(s->passwordChar);
    case EM_SETREADONLY:
      SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY)));
      return TRUE;
    case EM_GETLINECOUNT:
      return 1 + std::count(s->text.begin(), s->text.end(), u'\n');
    default:
      if (ControlBasics(hwnd, msg, FocusNotice::kNone, nullptr)) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Reads the edit through its messages and names only what differs from the defaults, as in
// "sel=1-4 readonly".
std::string DescribeEdit(HWND hwnd) {
  DWORD low = 0;
  DWORD high = 0;
  SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  std::string out;
  auto add = [&out](const std::string& s) { out += out.empty() ? s : " " + s; };
  if (low != high) add("sel=" + std::to_string(low) + "-" + std::to_string(high));
  const auto limit = static_cast<size_t>(SendMessageW(hwnd, EM_GETLIMITTEXT, 0, 0));
  if (limit != kDefaultEditLimit) add("limit=" + std::to_string(limit));
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) add("readonly");
  if (SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0) != 0) add("masked");
  return out;
}

// The initializer does the registering while static objects are set up; the value itself carries
// nothing. CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK.
[[maybe_unused]] const bool kEditRegistered = [] {
  RegisterSystemClass(u"Edit", &EditProc, CS_DBLCLKS, 0);
  RegisterTreeDescriber(u"Edit", &DescribeEdit);
  return true;
}();

}  // namespace
}  // namespace qvplat::user
