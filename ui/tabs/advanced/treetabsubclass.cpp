/*
 * Builds the context menu for a single request and tracks it at the signed screen coordinates
 * unpacked from the message, which may be negative on some monitor layouts.
 */
#include "ui/tabs/advanced/treetabsubclass.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/menus/contextmenu.h"

namespace Qvpf {

void CTreeTabSubClass::TrackContextMenu(HWND page, const std::string& helpDisplay, LPARAM point) {
  CContextMenu menu(m_owner, m_dataMgr, page, "MN_AdvancedContextMenu",
                    m_dataMgr->GetLayoutAttrID("*HelpTopic:", helpDisplay));
  menu.BuildItems();
  menu.TrackAt(POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)});
}

}  // namespace Qvpf
