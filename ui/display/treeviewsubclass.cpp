#include "ui/display/treeviewsubclass.h"

#include "framework/util/strutil.h"
#include "platform/htmlhelp.h"
#include "ui/display/htmlhelp.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

WString CTreeViewSubClass::GetHelpPath() const {
  WString help;
  if (m_owner == nullptr || !m_owner->GetHelpFilePath(help)) help.clear();
  return m_helpTopic.empty() ? help : help + WSTR("::") + Utf8ToWide(m_helpTopic);
}

LRESULT CTreeViewSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HELP: {
      const WString path = GetHelpPath();
      if (!path.empty()) CallHtmlHelp(GetDesktopWindow(), path.c_str(), HH_DISPLAY_TOPIC, 0);
      return 0;
    }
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
