/*
 * Builds a tree of menu entries from the layout, shows it as a pop-up and routes the chosen
 * command id back to the entry that owns it. BuildItems must run before TrackAt or TrackBelow,
 * because the pop-up is filled from the stored items. The command ids run on through the children:
 * each starts at m_nextCommandId and AddChild moves that value on.
 */
#include "ui/display/controls/menus/menu.h"

#include <list>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {

CMenu::CMenu(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstCommandId)
    : CMenuEntry(owner, dataMgr, dialog, name, firstCommandId) {}

CMenu::~CMenu() { DeleteChildren(); }

void CMenu::BuildItems() {
  // A menu skipped here keeps its first and next ids equal, which tells the parent that it added
  // nothing.
  if (GetDspState() == kDspHidden || BindsMissingFeature()) return;
  CreateItems();
  CreateChildren();
}

void CMenu::CreateItems() {
  // The item record points into this text, so the text is a member that lives as long as the item.
  m_ownText = GetItemText();
  AddItem(MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE, MFT_STRING, StateToMenuState(GetDspState()),
          m_ownText.data());
}

void CMenu::InsertInto(HMENU menu) {
  if (m_items.empty()) return;
  HMENU popup = CreatePopupMenu();
  if (popup == nullptr) return;
  for (const auto& child : m_children) child->InsertInto(popup);
  // The pop-up handle goes into a copy, so the stored item never keeps a handle that is destroyed
  // after tracking.
  MENUITEMINFOW own = m_items.front();
  own.hSubMenu = popup;
  // The parent's DestroyMenu takes the pop-up with it.
  if (!InsertMenuItemW(menu, own.wID, TRUE, &own)) DestroyMenu(popup);
}

bool CMenu::HandleCommand(WORD commandId) {
  // A sub-menu asks its own children in turn, so the id travels down the tree until an entry
  // accepts it.
  for (const auto& child : m_children)
    if (child->HandleCommand(commandId)) return true;
  return false;
}

bool CMenu::TrackAt(POINT screenPoint) {
  HMENU popup = CreatePopupMenu();
  if (popup == nullptr) return false;
  for (const auto& child : m_children) child->InsertInto(popup);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 for a cancelled menu, so no item may
  // have the id 0.
  const BOOL chosen =
      TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, screenPoint.x, screenPoint.y, 0, m_dialog, nullptr);
  DestroyMenu(popup);
  if (chosen == 0) return false;
  return HandleCommand(LOWORD(static_cast<DWORD>(chosen)));
}

bool CMenu::TrackBelow(HWND window) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;
  if (m_ownText.empty()) {
    // PadFirstItem answers true for a child that has items even if it leaves the text as it is, so
    // the loop ends at the pop-up's top item.
    for (const auto& child : m_children)
      if (child->PadFirstItem(window, rect.right - rect.left)) break;
  }
  return TrackAt(POINT{rect.left, rect.bottom});
}

void CMenu::CreateChildren() {
  std::list<std::string> names;
  if (!m_dataMgr->EnumLayout(m_name, names, true)) return;
  CCtrCreator creator(m_owner, m_dataMgr);
  // Separators go only between entries that added items.
  bool lastWasSeparator = true;
  for (const std::string& name : names) {
    const int32_t type = m_dataMgr->GetLayoutTypeID(name);
    if (type == kLayoutMenuSeparator && lastWasSeparator) continue;
    std::unique_ptr<CMenuEntry> child(creator.CreateMenu(m_dialog, type, name, m_nextCommandId));
    if (child == nullptr) continue;
    // An entry without items leaves the flag alone, so the separators before and after it do not
    // end up next to each other.
    if (type == kLayoutMenuSeparator) {
      lastWasSeparator = true;
    } else if (child->GetNextCommandId() != child->GetFirstCommandId()) {
      lastWasSeparator = false;
    }
    AddChild(std::move(child));
  }
}

void CMenu::DeleteChildren() { m_children.clear(); }

WString CMenu::GetItemText() {
  if (!GetFeatureName().empty()) return StripAccelerator(FormatText(GetFeatureDisplayName()));
  WString dll;
  UINT id = 0;
  WString text;
  if (!m_dataMgr->GetResource(m_name, "Name", dll, id) || !m_dataMgr->LoadResourceString(dll, id, text)) return {};
  return StripAccelerator(FormatText(text));
}

const std::vector<std::unique_ptr<CMenuEntry>>& CMenu::GetChildren() { return m_children; }

void CMenu::AddChild(std::unique_ptr<CMenuEntry> entry) {
  if (entry == nullptr) return;
  m_nextCommandId = entry->GetNextCommandId();
  m_children.push_back(std::move(entry));
}

}  // namespace Qvpf
