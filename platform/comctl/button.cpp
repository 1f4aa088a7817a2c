// The Button class: push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons. A click toggles an automatic button first and then
// tells the parent (BN_CLICKED on release); an automatic radio button clears
// the other automatic radio buttons of its group, which ends at the next
// control with WS_GROUP.
#include "platform/comctl/comctl_internal.h"
#include "platform/user/user_internal.h"

namespace qvplat::user {
namespace {

// Runs the Button window class through one window procedure, ButtonProc, over a ButtonState kept
// for each window. Mouse and Space input first sets pushed, and the matching release calls
// ClickButton, which updates check, repaints and then notifies the parent. The pushed flag is the
// guard between the two halves: losing the capture or the focus clears it, so a later release
// clicks nothing. The kind of button is read from the window style at each message, so a type set
// by BM_SETSTYLE counts from the next message on.
struct ButtonState : ControlState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  HANDLE image = nullptr;
};

// Check state counts for these types alone: for the others BM_GETCHECK returns 0 and BM_SETCHECK
// changes nothing.
bool Checkable(DWORD type) {
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
      return true;
    default:
      return false;
  }
}

LRESULT ButtonDialogCode(DWORD type) {
  switch (type) {
    case BS_PUSHBUTTON:
    case BS_OWNERDRAW:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
      return DLGC_STATIC;
    default:
      return DLGC_BUTTON;
  }
}

// The parent is told last, so its handler reads settled check states. That handler may destroy the
// button, so s must not be touched after NotifyParent.
void ClickButton(HWND hwnd, ButtonState* s, DWORD type) {
  switch (type) {
    case BS_AUTOCHECKBOX:
      s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    case BS_AUTO3STATE:
      // The states are 0 unchecked, 1 checked and 2 indeterminate, so clicks step 0, 1, 2 and back
      // to 0.
      s->check = (s->check + 1) % 3;
      break;
    case BS_AUTORADIOBUTTON: {
      s->check = BST_CHECKED;
      HWND parent = GetParent(hwnd);
      for (HWND other : DialogGroupOf(parent, hwnd)) {
        // BM_SETCHECK does not notify the parent or touch other buttons, so clearing the group
        // cannot loop. ButtonType answers 0xFFFFFFFF for a window that is no button, which fails
        // the comparison.
        if (other != hwnd && ButtonType(other) == BS_AUTORADIOBUTTON) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
      }
      break;
    }
    default:
      break;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ButtonState* s = StateOf<ButtonState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD type = style & BS_TYPEMASK;
  switch (msg) {
    case WM_GETDLGCODE:
      return ButtonDialogCode(type);
    case WM_NCHITTEST:
      // HTTRANSPARENT hands the mouse on to the windows beneath, so controls inside a group box
      // still get their clicks.
      return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      // The capture comes before the focus, as on the platform: a window
      // that the focus change opens (a message box about the field left)
      // cancels the press, and its release then clicks nothing.
      SetCapture(hwnd);
      s->pushed = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Changing the focus runs other handlers, which may destroy this button or take the capture;
      // s is used again only once the window is known to exist.
      if (IsWindow(hwnd) && GetCapture() != hwnd) s->pushed = false;
      return 0;
    case WM_LBUTTONUP: {
      if (!s->pushed) return 0;
      // The flag is tested before the capture is released, because ReleaseCapture brings
      // WM_CAPTURECHANGED, which clears it as well.
      s->pushed = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      RECT client{};
      GetClientRect(hwnd, &client);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The right and bottom edges are outside: in a client area 80 wide, x may be 0 to 79.
      // Dragging off before the release therefore cancels the click.
      if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom) {
        ClickButton(hwnd, s, type);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) s->pushed = true;
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && s->pushed) {
        s->pushed = false;
        ClickButton(hwnd, s, type);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd) || type == BS_GROUPBOX) return 0;
      // An lParam of 0 is the point (0, 0), which the release finds inside any client area that is
      // not empty, so the whole mouse path runs, focus change included.
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETCHECK:
      return Checkable(type) ? s->check : 0;
    case BM_SETCHECK:
      if (Checkable(type)) {
        const bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
        // A two-state button turns BST_INDETERMINATE (2) into BST_CHECKED, so its check stays 0 or
        // 1.
        s->check = wParam == BST_INDETERMINATE && threeState ? BST_INDETERMINATE
                                                              : (wParam != 0 ? BST_CHECKED : BST_UNCHECKED);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case BM_GETSTATE:
      // The check fills the low two bits, pushed is 4 and focus is 8: checked, pushed and focused
      // gives 13.
      return (Checkable(type) ? s->check : 0) | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      s->pushed = wParam != 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_SETSTYLE:
      // Only the type bits are replaced; BS_NOTIFY and the other styles stay.
      SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      // The previous handle goes back to the caller and is not freed here.
      s->image = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      if (style & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->pushed = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (style & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_CAPTURECHANGED:
      s->pushed = false;
      return 0;
    case WM_PAINT:
      if (type == BS_OWNERDRAW) {
        SendDrawItem(hwnd, ODT_BUTTON, (s->pushed ? ODS_SELECTED : 0) | (GetFocus() == hwnd ? ODS_FOCUS : 0));
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
      if (ControlBasics(hwnd, msg, FocusNotice::kNone, nullptr)) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::string DescribeButton(HWND hwnd) {
  const LRESULT state = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
  std::string out;
  if ((state & 3) == BST_CHECKED) out = "checked";
  if ((state & 3) == BST_INDETERMINATE) out = "indeterminate";
  if (state & BST_PUSHED) out += out.empty() ? "pushed" : " pushed";
  // A group box lies behind the controls it groups.
  if (ButtonType(hwnd) == BS_GROUPBOX) out += out.empty() ? "group" : " group";
  return out;
}

[[maybe_unused]] const bool kButtonRegistered = [] {
  RegisterSystemClass(u"Button", &ButtonProc, CS_DBLCLKS, 0);
  RegisterTreeDescriber(u"Button", &DescribeButton);
  return true;
}();

}  // namespace

DWORD ButtonType(HWND hwnd) {
  WindowPtr w = FindQuiet(hwnd);
  // The window procedure identifies a button, and the failure value lies outside BS_TYPEMASK, so
  // it equals no real type.
  if (!w || w->cls->proc != &ButtonProc) return 0xFFFFFFFFu;
  return w->style & BS_TYPEMASK;
}

bool IsButtonOfType(HWND hwnd, DWORD type) { return ButtonType(hwnd) == type; }

}  // namespace qvplat::user
