// DefWindowProcW: what a window does with the messages its procedure leaves
// alone. Besides the text and the font, it turns a right-button release into
// WM_CONTEXTMENU and WM_KEYF1 into WM_HELP, and passes both up to the parent
// when a child window does not answer them.
#include <algorithm>
#include <optional>

#include "platform/qvplat.h"
#include "platform/user/user_internal.h"
#include "platform/wingdi.h"
#include "platform/winstring.h"
#include "platform/winwindow.h"

namespace qvplat::user {
namespace {

bool IsChildWindow(HWND hwnd) {
  WindowPtr w = FindQuiet(hwnd);
  return w && (w->style & WS_CHILD) && w->parent != nullptr;
}

LRESULT CopyWindowText(const Window& w, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<LPWSTR>(buffer);
  if (out == nullptr || size == 0) return 0;
  const size_t n = std::min(w.text.size(), static_cast<size_t>(size - 1));
  std::copy_n(w.text.data(), n, out);
  out[n] = u'\0';
  return static_cast<LRESULT>(n);
}

}  // namespace

void SendDrawItem(HWND control, UINT controlType, UINT state) {
  PAINTSTRUCT ps;
  BeginPaint(control, &ps);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = controlType;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = state | (IsWindowEnabled(control) ? 0 : ODS_DISABLED);
  dis.hwndItem = control;
  dis.hDC = ps.hdc;
  GetClientRect(control, &dis.rcItem);
  // The owner draws in the control's font, which the control selects (the
  // paint DC itself comes with the system font).
  HGDIOBJ old = nullptr;
  if (auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)); font != nullptr && ps.hdc != nullptr)
    old = SelectObject(ps.hdc, font);
  SendMessageW(GetParent(control), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  if (old != nullptr) SelectObject(ps.hdc, old);
  EndPaint(control, &ps);
}

void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

}  // namespace qvplat::user

namespace qvplat::user {
namespace {

// The messages that only read or write the window's own text and font: done
// under one hold of the table's lock, with the window found there (no
// counted pointer to it, as nothing is called that could destroy it).
std::optional<LRESULT> TextAndFont(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETFONT:
    case WM_GETFONT:
      break;
    default:
      return std::nullopt;
  }
  std::lock_guard<TableMutex> guard(TableLock());
  Window* w = FindLocked(hWnd);
  if (w == nullptr) return 0;
  switch (Msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A name that starts with 0xFFFF is a resource id, not a text.
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] != 0xFFFF)
        w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      w->text = text != nullptr ? std::u16string(text) : std::u16string();
      w->needsPaint = true;
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyWindowText(*w, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) w->needsPaint = true;
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    default:
      return 0;
  }
}

}  // namespace
}  // namespace qvplat::user

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  using qvplat::user::FindQuiet;
  if (std::optional<LRESULT> done = qvplat::user::TextAndFont(hWnd, Msg, wParam, lParam)) return *done;
  // Most messages that come here want nothing done (0, for a handle that is
  // no window too): only those that do something look the window up, and
  // the list below names each message the switch after it handles.
  switch (Msg) {
    case WM_SYSCOMMAND:
      return 0;
    case WM_ERASEBKGND:
    case WM_MOUSEACTIVATE:  // MA_ACTIVATE
      return IsWindow(hWnd) ? 1 : 0;
    case WM_CLOSE:
    case WM_PAINT:
    case WM_NCHITTEST:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_SETCURSOR:
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
    case WM_KEYF1:
    case WM_HELP:
    case WM_CANCELMODE:
      break;
    default:
      return 0;
  }
  qvplat::user::WindowPtr w = FindQuiet(hWnd);
  if (!w) return 0;
  switch (Msg) {
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_NCHITTEST: {
      const LRESULT bar = qvplat::user::ScrollBarHit(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return bar != HTNOWHERE ? bar : HTCLIENT;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      qvplat::user::PressScrollBar(hWnd, static_cast<LRESULT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // A window that does not scroll passes the wheel to its parent.
      if (qvplat::user::IsChildWindow(hWnd)) return SendMessageW(w->parent, Msg, wParam, lParam);
      return 0;
    case WM_SETCURSOR: {
      // The parent decides first; then the client area takes the class
      // cursor of the window under the mouse (wParam), which for the
      // system's classes is the arrow, or the I-beam for edits.
      if (qvplat::user::IsChildWindow(hWnd) && SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) != HTCLIENT) return FALSE;
      qvplat::user::WindowPtr under = FindQuiet(reinterpret_cast<HWND>(wParam));
      if (!under) under = w;
      HCURSOR cursor = nullptr;
      bool system = false;
      bool edit = false;
      {
        std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
        cursor = under->cls->cursor;
        system = under->cls->system;
        edit = qvplat::WideEqualNoCase(under->cls->name, u"Edit");
      }
      if (cursor == nullptr && system) cursor = LoadCursorW(nullptr, edit ? IDC_IBEAM : IDC_ARROW);
      if (cursor == nullptr) return FALSE;
      SetCursor(cursor);
      return TRUE;
    }
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hWnd, &p);
      SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
      if (qvplat::user::IsChildWindow(hWnd)) return SendMessageW(w->parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_KEYF1: {
      HELPINFO info{};
      info.cbSize = sizeof(HELPINFO);
      info.iContextType = HELPINFO_WINDOW;
      info.iCtrlId = static_cast<int>(w->id);
      info.hItemHandle = hWnd;
      info.dwContextId = 0;
      SendMessageW(hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      return 0;
    }
    case WM_HELP:
      if (qvplat::user::IsChildWindow(hWnd)) return SendMessageW(w->parent, WM_HELP, wParam, lParam);
      return 0;
    case WM_CANCELMODE:
      // Ends the mouse capture that this window or one of its children holds.
      if (HWND captured = GetCapture(); captured != nullptr && (captured == hWnd || IsChild(hWnd, captured)))
        ReleaseCapture();
      return 0;
    default:
      return 0;
  }
}
