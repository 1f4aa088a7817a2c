/*
 * Turns WM_CONTEXTMENU into the advanced configuration tab's context menu and leaves other
 * messages to the base class.
 */
#include "ui/tabs/advanced/advancedconfigurationtabsubclass.h"

namespace Qvpf {

LRESULT CAdvancedConfigurationTabSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CONTEXTMENU) return CSubClassBase::WindowProc(window, message, wParam, lParam);
  TrackContextMenu(window, "TAB_T008_AdvancedConfiguration", lParam);
  return 1;
}

}  // namespace Qvpf
