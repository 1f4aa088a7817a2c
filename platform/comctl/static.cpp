// The Static class: text, pictures (SS_BITMAP, SS_ICON) and owner-drawn
// statics. The mouse passes through a static unless it has SS_NOTIFY, which
// makes a click STN_CLICKED. A picture static shows the handle STM_SETIMAGE
// gives it, or else the picture its template names, which it loads from the
// template's module on first use and frees when it is destroyed.
#include "platform/comctl/comctl_internal.h"
#include "platform/user/user_internal.h"
#include "platform/wingdi.h"

namespace qvplat::user {
namespace {

struct StaticState : ControlState {
  HANDLE image = nullptr;
  WORD resourceId = 0;
  HINSTANCE instance = nullptr;
  HANDLE loaded = nullptr;  // the template's picture, owned by the static
  bool loadTried = false;
};

bool IsIconStatic(DWORD style) { return (style & SS_TYPEMASK) == SS_ICON; }

// The picture shown: the one set, or the template's (loaded on first use).
HANDLE PictureOf(StaticState* s, DWORD style) {
  if (s->image != nullptr) return s->image;
  if (!s->loadTried && s->resourceId != 0) {
    s->loadTried = true;
    s->loaded = LoadImageW(s->instance, MAKEINTRESOURCEW(s->resourceId), IsIconStatic(style) ? IMAGE_ICON : IMAGE_BITMAP,
                           0, 0, 0);
  }
  return s->loaded;
}

void FreeLoaded(StaticState* s, DWORD style) {
  if (s->loaded == nullptr) return;
  if (IsIconStatic(style))
    DestroyIcon(static_cast<HICON>(s->loaded));
  else
    DeleteObject(s->loaded);
  s->loaded = nullptr;
}

void PaintPicture(HWND hwnd, StaticState* s, DWORD style) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HANDLE picture = PictureOf(s, style);
  if (dc != nullptr && picture != nullptr) {
    RECT client{};
    GetClientRect(hwnd, &client);
    if (IsIconStatic(style)) {
      DrawIconEx(dc, 0, 0, static_cast<HICON>(picture), 0, 0, 0, nullptr, DI_NORMAL);
    } else {
      BITMAP bm{};
      GetObjectW(picture, sizeof(bm), &bm);
      int x = 0, y = 0;
      if (style & SS_CENTERIMAGE) {
        x = (client.right - bm.bmWidth) / 2;
        y = (client.bottom - bm.bmHeight) / 2;
      }
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memory, picture);
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteDC(memory);
    }
  }
  EndPaint(hwnd, &ps);
}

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
        s->instance = cs->hInstance;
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
      if (old == nullptr && s->loaded != nullptr) {
        // The template's picture goes to the caller, as the one shown before.
        old = s->loaded;
        s->loaded = nullptr;
      }
      s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(PictureOf(s, style));
    case WM_NCDESTROY:
      FreeLoaded(s, style);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_PAINT:
      if ((style & SS_TYPEMASK) == SS_OWNERDRAW) {
        SendDrawItem(hwnd, ODT_STATIC, 0);
        return 0;
      }
      if ((style & SS_TYPEMASK) == SS_BITMAP || IsIconStatic(style)) {
        PaintPicture(hwnd, s, style);
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
      if (ControlBasics(hwnd, msg, FocusNotice::kNone, nullptr)) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::string DescribeStatic(HWND hwnd) {
  StaticState* s = StateOf<StaticState>(hwnd);
  if (s == nullptr) return {};
  if (s->image != nullptr) return "image=set";
  // A template's picture is named by its id, loaded or not.
  if (s->resourceId != 0) return "image=#" + std::to_string(s->resourceId);
  // Pictures, frames and rectangles (an owner-drawn static among them)
  // show no text of their own and may lie behind other controls.
  const DWORD type = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & SS_TYPEMASK;
  if (!(type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)) return "picture";
  return {};
}

[[maybe_unused]] const bool kStaticRegistered = [] {
  RegisterSystemClass(u"Static", &StaticProc, CS_DBLCLKS, 0);
  RegisterTreeDescriber(u"Static", &DescribeStatic);
  return true;
}();

}  // namespace
}  // namespace qvplat::user
