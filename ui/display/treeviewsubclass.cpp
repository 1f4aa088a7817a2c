#include "ui/display/treeviewsubclass.h"

#include "platform/htmlhelp.h"
#include "ui/display/htmlhelp.h"

namespace Qvpf {

LRESULT CTreeViewSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HELP:
      if (!m_helpPath.empty()) CallHtmlHelp(GetDesktopWindow(), m_helpPath.c_str(), HH_DISPLAY_TOPIC, 0);
      return 0;
    case WM_CONTEXTMENU:
      if (m_menu != nullptr) m_menu->TrackAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_RBUTTONDOWN:
      return 0;
    case WM_DESTROY:
      // The menu goes with the window; the tree's own procedure still hears
      // of the destruction, so that it frees its items.
      m_menu.reset();
      return CSubClassBase::WindowProc(window, message, wParam, lParam);
    default:
      return CSubClassBase::WindowProc(window, message, wParam, lParam);
  }
}

}  // namespace Qvpf
