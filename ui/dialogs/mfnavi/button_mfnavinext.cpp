/*
 * The status changes before the refresh is posted, so refresh handlers read the new step; CButton
 * gets every command.
 */
#include "ui/dialogs/mfnavi/button_mfnavinext.h"

#include "ui/dialogs/mfnavi/dlgmfnavi.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CButton_MFNaviNext::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) == BN_CLICKED) {
    CDlgMFNavi::StepForward(m_dataMgr);
    message.PostRefresh();
  }
  return CButton::OnCommand(message);
}

}  // namespace Qvpf
