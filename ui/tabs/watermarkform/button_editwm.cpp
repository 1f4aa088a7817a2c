#include "ui/tabs/watermarkform/button_editwm.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

LRESULT CButton_EditWM::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  m_dataMgr->SetOptionString("IsNewWatermark", "False");
  return CButton::OnCommand(message);
}

}  // namespace Qvpf
