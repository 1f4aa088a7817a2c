// The dialog keyboard: IsDialogMessageW with Tab, the arrows in a group,
// Enter for the default button, Escape for Cancel and the mnemonics, and the
// tab and group orders it walks.
#include <algorithm>

#include "platform/user/user_internal.h"
#include "platform/winstring.h"

namespace qvplat::user {
namespace {

std::vector<HWND> DialogChildren(HWND dialog) {
  std::vector<HWND> out;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    out.push_back(child);
  }
  return out;
}

// A control the keyboard can reach: its own style counts, so that the order
// works while the dialog itself is still hidden (in WM_INITDIALOG).
bool Reachable(HWND hwnd) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// A child that holds controls of its own for the dialog keyboard: a child
// dialog made with DS_CONTROL (a property sheet's page), shown and enabled.
bool IsControlParent(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && Reachable(hwnd);
}

void AppendControls(HWND parent, std::vector<HWND>* out, int depth) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // The dialog manager walks into a control parent in place of it, as if
    // its controls were the dialog's own.
    if (depth < 16 && IsControlParent(child)) {
      AppendControls(child, out, depth + 1);
    } else {
      out->push_back(child);
    }
  }
}

// The controls of a dialog in the order the keyboard walks them.
std::vector<HWND> DialogControls(HWND dialog) {
  std::vector<HWND> out;
  AppendControls(dialog, &out, 0);
  return out;
}

// The entry of `controls` that is `hwnd` or holds it (the edit of a combo
// box is reached through its combo box).
std::vector<HWND>::const_iterator ControlHolding(const std::vector<HWND>& controls, HWND hwnd) {
  for (HWND h = hwnd; h != nullptr; h = GetParent(h)) {
    auto it = std::find(controls.begin(), controls.end(), h);
    if (it != controls.end()) return it;
    if (!(StyleOf(h) & WS_CHILD)) break;
  }
  return controls.end();
}

// The child of the dialog that holds `hwnd` (the window itself when it is a
// child of the dialog).
HWND DialogChildOf(HWND dialog, HWND hwnd) {
  while (hwnd != nullptr && GetParent(hwnd) != dialog) {
    if (!IsChild(dialog, hwnd)) return nullptr;
    hwnd = GetParent(hwnd);
  }
  return hwnd;
}

bool PressMnemonic(HWND dialog, char16_t c) {
  const char16_t wanted = ToLowerChar(c);
  const std::vector<HWND> children = DialogControls(dialog);
  for (size_t i = 0; i < children.size(); ++i) {
    HWND control = children[i];
    if (!(StyleOf(control) & WS_VISIBLE)) continue;
    const LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_STATIC) && (StyleOf(control) & SS_NOPREFIX) && !(code & DLGC_BUTTON)) continue;
    if (MnemonicOf(TextOf(control)) != wanted) continue;
    if (!IsWindowEnabled(control)) continue;
    if (code & DLGC_STATIC) {
      // A label's mnemonic moves to the next control that takes the focus.
      for (size_t j = i + 1; j < children.size(); ++j) {
        if ((StyleOf(children[j]) & WS_TABSTOP) && Reachable(children[j])) {
          SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(children[j]), TRUE);
          return true;
        }
      }
      return true;
    }
    if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) SetFocus(control);
      SendMessageW(control, BM_CLICK, 0, 0);
      return true;
    }
    SetFocus(control);
    return true;
  }
  return false;
}

void SendCommandFor(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

char16_t MnemonicOf(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return ToLowerChar(text[i + 1]);
  }
  return 0;
}

// The group of a control: from the nearest sibling at or before it with
// WS_GROUP up to the next sibling with WS_GROUP.
std::vector<HWND> DialogGroupOf(HWND dialog, HWND control) {
  const std::vector<HWND> children = DialogChildren(dialog);
  auto self = std::find(children.begin(), children.end(), control);
  if (self == children.end()) return {};
  auto begin = self;
  while (begin != children.begin() && !(StyleOf(*begin) & WS_GROUP)) --begin;
  auto end = self + 1;
  while (end != children.end() && !(StyleOf(*end) & WS_GROUP)) ++end;
  return std::vector<HWND>(begin, end);
}

LRESULT DialogCode(HWND hwnd, const MSG* msg) {
  if (hwnd == nullptr) return 0;
  return SendMessageW(hwnd, WM_GETDLGCODE, msg != nullptr ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

}  // namespace qvplat::user

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  using namespace qvplat::user;
  if (!Find(hDlg)) return nullptr;
  std::vector<HWND> order = DialogControls(hDlg);
  if (order.empty()) return hCtl;
  if (bPrevious) std::reverse(order.begin(), order.end());
  auto start = hCtl == nullptr ? order.cend() : ControlHolding(order, hCtl);
  const size_t n = order.size();
  const size_t from = start == order.cend() ? n - 1 : static_cast<size_t>(start - order.cbegin());
  for (size_t k = 1; k <= n; ++k) {
    HWND candidate = order[(from + k) % n];
    if ((StyleOf(candidate) & WS_TABSTOP) && Reachable(candidate)) return candidate;
  }
  return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  using namespace qvplat::user;
  if (!Find(hDlg)) return nullptr;
  // A control's group is among its own siblings, in the dialog or in the
  // control parent (a page) that holds it.
  HWND control = nullptr;
  HWND parent = hDlg;
  if (hCtl != nullptr) {
    const std::vector<HWND> controls = DialogControls(hDlg);
    auto at = ControlHolding(controls, hCtl);
    control = at != controls.end() ? *at : DialogChildOf(hDlg, hCtl);
    if (control != nullptr && GetParent(control) != nullptr) parent = GetParent(control);
  } else {
    control = GetWindow(hDlg, GW_CHILD);
  }
  std::vector<HWND> group = DialogGroupOf(parent, control);
  if (group.empty()) return hCtl;
  if (bPrevious) std::reverse(group.begin(), group.end());
  const size_t n = group.size();
  const size_t from = static_cast<size_t>(std::find(group.begin(), group.end(), control) - group.begin());
  for (size_t k = 1; k <= n; ++k) {
    HWND candidate = group[(from + k) % n];
    if (Reachable(candidate)) return candidate;
  }
  return hCtl;
}

BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  using namespace qvplat::user;
  if (lpMsg == nullptr || !IsWindow(hDlg)) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (lpMsg->message) {
    case WM_KEYDOWN: {
      // A property sheet takes its page keys before any control sees them.
      const UINT vk = static_cast<UINT>(lpMsg->wParam);
      if (GetKeyState(VK_CONTROL) < 0 && (vk == VK_TAB || vk == VK_NEXT || vk == VK_PRIOR) &&
          SwitchSheetPage(hDlg, vk, shift))
        return TRUE;
      const LRESULT code = DialogCode(lpMsg->hwnd, lpMsg);
      if (code & DLGC_WANTMESSAGE) break;
      HWND focus = GetFocus();
      if (focus != nullptr && !IsChild(hDlg, focus)) focus = nullptr;
      switch (lpMsg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          SendMessageW(hDlg, WM_NEXTDLGCTL, shift ? 1 : 0, FALSE);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          const bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(hDlg, focus, back ? TRUE : FALSE);
          if (next != nullptr && next != focus) {
            SetFocus(next);
            if (ButtonType(next) == BS_AUTORADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          const LRESULT focusCode = DialogCode(focus, lpMsg);
          int id = IDOK;
          if (focus != nullptr && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            id = GetDlgCtrlID(focus);
          } else if (const LRESULT def = SendMessageW(hDlg, DM_GETDEFID, 0, 0); HIWORD(def) == DC_HASDEFID) {
            id = LOWORD(def);
          }
          SendCommandFor(hDlg, id);
          return TRUE;
        }
        case VK_ESCAPE:
          SendCommandFor(hDlg, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      const LRESULT code = DialogCode(lpMsg->hwnd, lpMsg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      const auto c = static_cast<char16_t>(lpMsg->wParam);
      if (c == u'\t' || c == u'\r' || c == 0x1B) return TRUE;
      if (PressMnemonic(hDlg, c)) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (PressMnemonic(hDlg, static_cast<char16_t>(lpMsg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
}
