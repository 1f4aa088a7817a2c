/*
 * Turns the layout entries of a menu into child entries, choosing the class from the layout type
 * and the bound feature's name. BuildItems goes straight to CreateChildren; tracking and the
 * dispatch of the chosen command come from CMenu.
 */
#include "ui/display/controls/menus/contextmenu.h"

#include <list>
#include <memory>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/menus/menuaction_openversions.h"
#include "ui/display/controls/menus/menuactionhelp.h"
#include "ui/display/controls/menus/menuseparator.h"
#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {

CContextMenu::CContextMenu(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                           std::string helpTopic)
    : CMenu(owner, dataMgr, dialog, name, 1), m_helpTopic(std::move(helpTopic)) {}

void CContextMenu::BuildItems() { CreateChildren(); }

void CContextMenu::CreateChildren() {
  std::list<std::string> names;
  if (!m_dataMgr->EnumLayout(m_name, names, true)) return;
  // Unlike other menus, a separator at the top is kept.
  bool lastWasSeparator = false;
  for (const std::string& name : names) {
    const int32_t type = m_dataMgr->GetLayoutTypeID(name);
    std::unique_ptr<CMenuEntry> child;
    if (type == kLayoutMenuItem) {
      std::string feature;
      // A failed lookup leaves the name empty, so the entry becomes a plain CMenuAction.
      if (!m_dataMgr->GetFeature(name, feature)) feature.clear();
      if (feature == "Help" || feature == "ContextHelp") {
        child = std::make_unique<CMenuActionHelp>(m_owner, m_dataMgr, m_dialog, name, m_nextCommandId, m_helpTopic);
      } else if (feature == "OpenVersions") {
        child = std::make_unique<CMenuAction_OpenVersions>(m_owner, m_dataMgr, m_dialog, name, m_nextCommandId);
      } else {
        child = std::make_unique<CMenuAction>(m_owner, m_dataMgr, m_dialog, name, m_nextCommandId);
      }
      lastWasSeparator = false;
    } else if (type == kLayoutMenuSeparator) {
      // The second of two adjacent separators gets no child and so uses up no command id.
      if (!lastWasSeparator) child = std::make_unique<CMenuSeparator>(m_owner, m_dataMgr, m_dialog, name, m_nextCommandId);
      lastWasSeparator = true;
    }
    if (child == nullptr) continue;
    // AddChild takes over the child's next id, so the items must exist by then: a child that
    // starts at 1 and adds one item makes the next child start at 2.
    child->BuildItems();
    AddChild(std::move(child));
  }
}

}  // namespace Qvpf
