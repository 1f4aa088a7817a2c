// The Static class: text, pictures (SS_BITMAP, SS_ICON) and owner-drawn
// statics. The mouse passes through a static unless it has SS_NOTIFY, which
// makes a click STN_CLICKED. Until pictures are drawn, a picture static keeps
// the resource id its template names and the handle STM_SETIMAGE gives it.
#include "platform/user/user_internal.h"

namespace qvplat::user {
namespace {

struct StaticState : ControlState {
  HANDLE image = nullptr;
  WORD resourceId = 0;
};

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  StaticState* s = StateOf<StaticState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] == 0xFFFF) {
        // A picture named by its resource id, not a text.
        s->resourceId = static_cast<WORD>(cs->lpszName[1]);
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_NCHITTEST:
      return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (style & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETIMAGE:
    case STM_SETICON: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(s->image);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      if ((style & SS_TYPEMASK) == SS_OWNERDRAW) {
        SendDrawItem(hwnd, ODT_STATIC, 0);
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::string DescribeStatic(HWND hwnd) {
  StaticState* s = StateOf<StaticState>(hwnd);
  if (s == nullptr) return {};
  if (s->image != nullptr) return "image=set";
  if (s->resourceId != 0) return "image=#" + std::to_string(s->resourceId);
  return {};
}

[[maybe_unused]] const bool kStaticRegistered = [] {
  RegisterSystemClass(u"Static", &StaticProc, CS_DBLCLKS, 0);
  RegisterTreeDescriber(u"Static", &DescribeStatic);
  return true;
}();

}  // namespace
}  // namespace qvplat::user
