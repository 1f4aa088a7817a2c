#include "ui/dialogs/accounting/editbox_billingid_popup.h"

#include "ui/dialogs/accounting/popupfields.h"

namespace Qvpf {

LRESULT CEditBox_BillingID_Popup::OnPageActivate(CMsgInfo& message) {
  MaskWhenHidden(m_dataMgr, m_controlWindow, "HideJobOwnerName");
  return CEditBox_BillingID::OnPageActivate(message);
}

LRESULT CEditBox_BillingID_Popup::OnUpdate(CMsgInfo& message) {
  // The base follows the text with the password box and its title.
  CEditBox_BillingID::OnUpdate(message);
  if (ReadAccountingOption(m_dataMgr, "AccountSpecify") == "BillingID")
    EnableUserDetailsOk(m_dataMgr, m_dialog, !GetText().empty());
  return 1;
}

}  // namespace Qvpf
