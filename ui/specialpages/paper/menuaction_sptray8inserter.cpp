/*
 * Shows the inserter tray as a menu item that can be switched on but not off. The check mark comes
 * from the stored option, while the change goes through the adapter with a message creator for the
 * dialog.
 */
#include "ui/specialpages/paper/menuaction_sptray8inserter.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/choicemessagecreator.h"
#include "ui/specialpages/paper/sppaperrules.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

WString CMenuAction_SPTray8Inserter::GetText() { return FormatText(GetFeatureDisplayName()); }

UINT CMenuAction_SPTray8Inserter::GetMenuState() {
  const bool mayChange = m_owner == nullptr || m_owner->MayChangeSettings();
  // Without permission the disabled state takes the place of the adapter's own; the check mark is
  // added either way.
  UINT state = StateToMenuState(mayChange ? GetDspState() : kDspDisabled);
  if (HasCurrentOption(m_dataMgr, GetFeatureName(), kOn)) state |= MFS_CHECKED;
  return state;
}

bool CMenuAction_SPTray8Inserter::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  if (m_adapter == nullptr || !HasCurrentOption(m_dataMgr, GetFeatureName(), kOff)) return true;
  // The adapter is brought up to date first, because the index to select is derived from its
  // current one: 0 gives 1, and any other index gives 0.
  m_adapter->ReadValue();
  const unsigned other = 1u - (m_adapter->GetCurrentIndex() != 0 ? 1u : 0u);
  CChoiceMessageCreator creator(m_dataMgr, m_dialog);
  m_adapter->ChangeSelection(creator.Get(), other);
  return true;
}

}  // namespace Qvpf
