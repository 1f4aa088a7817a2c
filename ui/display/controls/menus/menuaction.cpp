/*
 * Adds one menu item for a feature and, when its command id is chosen, opens the dialog named in
 * the feature's action list.
 */
#include "ui/display/controls/menus/menuaction.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

void CMenuAction::BuildItems() { CreateItems(); }

void CMenuAction::CreateItems() {
  if (BindsMissingFeature()) return;
  // The suffix id has to be set before GetText builds the title.
  if (HasOpenAction()) SetTitleStringId(kOpeningSuffixString);
  m_text = GetText();
  AddItem(MIIM_STATE | MIIM_ID | MIIM_TYPE, MFT_STRING, GetMenuState(), m_text.data());
}

bool CMenuAction::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  std::vector<std::string> action;
  if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", action)) && action.size() >= 2 &&
      action[0] == "OpenDialog")
    OpenDialog(action[1]);
  // An owned id counts as handled even without a dialog to open, which ends the menu's search.
  return true;
}

WString CMenuAction::GetText() { return GetTitleText(); }

UINT CMenuAction::GetMenuState() { return StateToMenuState(GetDspState()); }

}  // namespace Qvpf
