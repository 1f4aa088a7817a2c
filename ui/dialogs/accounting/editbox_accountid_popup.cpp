/*
 * Decides the masking anew at each page activation, ahead of the base's own activation step.
 */
#include "ui/dialogs/accounting/editbox_accountid_popup.h"

#include "ui/dialogs/accounting/popupfields.h"

namespace Qvpf {

LRESULT CEditBox_AccountID_Popup::OnPageActivate(CMsgInfo& message) {
  MaskWhenHidden(m_dataMgr, m_controlWindow, "HideAccountID");
  return CEditBoxSBCS::OnPageActivate(message);
}

}  // namespace Qvpf
