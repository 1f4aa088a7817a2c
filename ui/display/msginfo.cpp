#include "ui/display/msginfo.h"

#include "platform/commctrl.h"
#include "ui/display/dspmessages.h"

namespace Qvpf {

HWND CMsgInfo::GetControlWindow() const {
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Tool tips are registered by window: the tool's id is its window.
      if (header != nullptr && header->code == TTN_GETDISPINFOW) return reinterpret_cast<HWND>(header->idFrom);
      return nullptr;
    }
    case WM_HELP: {
      const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
      return help != nullptr ? static_cast<HWND>(help->hItemHandle) : nullptr;
    }
    case WM_CONTEXTMENU: {
      HWND window = reinterpret_cast<HWND>(wParam);
      if (window != dialog || dialog == nullptr) return window;
      // The dialog reports itself for a click over a disabled control,
      // which gets no mouse input: the visible child under the point is
      // the control meant.
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!ScreenToClient(dialog, &point)) return window;
      HWND child = ChildWindowFromPointEx(dialog, point, CWP_SKIPINVISIBLE);
      return child != nullptr ? child : window;
    }
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<HWND>(lParam);
    default: return nullptr;
  }
}

void CMsgInfo::PostRefresh() {
  if (refreshPosted || dialog == nullptr) return;
  PostMessageW(dialog, WM_DSP_REFRESH, 0, 0);
  refreshPosted = true;
}

}  // namespace Qvpf
