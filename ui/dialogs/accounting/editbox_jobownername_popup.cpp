/*
 * Masks the name box when its page activates and, on updates, sets the pop-up's OK button from the
 * accounting settings and the text typed.
 */
#include "ui/dialogs/accounting/editbox_jobownername_popup.h"

#include "ui/dialogs/accounting/popupfields.h"

namespace Qvpf {

LRESULT CEditBox_JobOwnerName_Popup::OnPageActivate(CMsgInfo& message) {
  MaskWhenHidden(m_dataMgr, m_controlWindow, "HideJobOwnerName");
  return CEditBox_JobOwnerName::OnPageActivate(message);
}

LRESULT CEditBox_JobOwnerName_Popup::OnUpdate(CMsgInfo& message) {
  CEditBox_JobOwnerName::OnUpdate(message);
  // In any other specify mode the OK button is left as it stands.
  if (ReadAccountingOption(m_dataMgr, "AccountSpecify") != "JobOwner") return 1;
  const std::string id = ReadAccountingOption(m_dataMgr, "SelectAccountingID");
  EnableUserDetailsOk(m_dataMgr, m_dialog, id == "AccountID" || id == "None" || !GetText().empty());
  return 1;
}

}  // namespace Qvpf
