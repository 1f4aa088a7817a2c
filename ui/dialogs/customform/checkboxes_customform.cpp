/*
 * Passes a click on the add box to the constraint handler through the adapter, then acts on the
 * state the keys ended up in.
 */
#include "ui/dialogs/customform/checkboxes_customform.h"

#include "platform/commctrl.h"
#include "ui/dialogs/customform/customformkeys.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CCheckBox_AddCustomForm::OnCommand(CMsgInfo& message) {
  if (m_adapter == nullptr) return 0;
  const bool on = IsDlgButtonChecked(m_dialog, m_itemId) == BST_CHECKED;
  const unsigned visible = m_adapter->CountVisibleOptions(FindOnOffOption(on));
  {
    CCstMessageCreator_AddCustomForm creator(m_dataMgr, StringModule(m_dataMgr), m_dialog);
    m_adapter->ChangeSelection(&creator, visible);
  }
  // The key is asked again instead of trusting `on`, because the change may have been refused; a
  // refused click proposes no new form.
  if (HasCurrentOption(m_dataMgr, "AddCustomForm", "On")) {
    m_dataMgr->SetOptionWide("CustomFormName", NewFormName(m_dataMgr));
    m_dataMgr->SetOptionString("CustomFormListView", "None");
    if (HWND list = GetDlgItem(m_dialog, kFormListItem)) {
      LVITEMW item{};
      item.stateMask = LVIS_SELECTED;
      // Index -1 addresses every row, and the zero state under the LVIS_SELECTED mask deselects
      // them, in step with the "None" just stored.
      SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    }
  }
  message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
