#include "ui/tabs/options/button_getprinterinfomation.h"

#include <string>

#include "platform/commctrl.h"
#include "ui/adc/adcinfocontrol.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

void RunReportedConfiguration(HWND dialog, IDataMgr* dataMgr) {
  CADCInfomationControl configuration(dialog, dataMgr);
  std::string address;
  configuration.RunAndReport(address);
}

LRESULT CButton_GetprinterInfomation::OnCommand(CMsgInfo& message) {
  // A BS_NOTIFY button reports focus changes too: only a click reads the
  // printer.
  if (message.message == WM_COMMAND && HIWORD(message.wParam) == BN_CLICKED) {
    RunReportedConfiguration(m_dialog, m_dataMgr);
    message.PostRefresh();
  }
  return CButton::OnCommand(message);
}

}  // namespace Qvpf
