/*
 * A click moves the status before the refresh is posted; every command, click or not, still
 * reaches CButton.
 */
#include "ui/dialogs/mfnavi/button_mfnaviback.h"

#include "ui/dialogs/mfnavi/dlgmfnavi.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CButton_MFNaviBack::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) == BN_CLICKED) {
    CDlgMFNavi::StepBack(m_dataMgr);
    message.PostRefresh();
  }
  return CButton::OnCommand(message);
}

}  // namespace Qvpf
