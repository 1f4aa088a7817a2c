/*
 * Clears the network address when the selection changes, and refreshes the content after each base
 * update.
 */
#include "ui/tabs/options/combobox_settingstochange.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/commctrl.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CComboBox_SettingsToChange::OnCommand(CMsgInfo& message) {
  // Other notifications, such as the list dropping down, leave the address as it is.
  if (message.message == WM_COMMAND && HIWORD(message.wParam) == CBN_SELCHANGE)
    m_dataMgr->SetOptionString("NetworkAddress", "");
  return CComboBox::OnCommand(message);
}

void CComboBox_SettingsToChange::Update(uint32_t flags, bool valueChanged) {
  CComboBox::Update(flags, valueChanged);
  RefreshContent(flags, valueChanged);
}

}  // namespace Qvpf
