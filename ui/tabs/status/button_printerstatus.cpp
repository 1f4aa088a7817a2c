#include "ui/tabs/status/button_printerstatus.h"

#include "platform/winshell.h"
#include "ui/adc/adcinfocontrol.h"
#include "ui/display/msginfo.h"
#include "ui/system/bidiexe.h"
#include "ui/tabs/status/printerpage.h"

namespace Qvpf {
namespace {

// The device's answer that carries its address (mode 2 of a configuration
// run: the address read back, nothing applied).
constexpr WORD kReadAddressOnly = 2;

}  // namespace

void StartBidiStatusProgram(IDataMgr* dataMgr, bool update) {
  CBidiExe program;
  if (program.Prepare(dataMgr)) program.Launch(update);
}

CButton_PrinterStatus* CButton_PrinterStatus::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                     const std::string& name, const std::string& displayName) {
  return new CButton_PrinterStatus(owner, dataMgr, dialog, name, displayName);
}

LRESULT CButton_PrinterStatus::OnCommand(CMsgInfo& message) {
  // Only a click: a BS_NOTIFY button also reports focus changes, which
  // must not start the program or open the page again.
  if (HIWORD(message.wParam) == BN_CLICKED) {
    if (GetFeatureName() == "InvokeBidi")
      RunStatusProgram();
    else
      OpenPrinterPage();
  }
  return CButton::OnCommand(message);
}

void CButton_PrinterStatus::RunStatusProgram() { StartBidiStatusProgram(m_dataMgr, true); }

std::unique_ptr<CADCInfomationControl> CButton_PrinterStatus::MakeDeviceConfiguration() {
  return std::make_unique<CADCInfomationControl>(m_dialog, m_dataMgr);
}

void CButton_PrinterStatus::OpenPrinterPage() {
  std::unique_ptr<CADCInfomationControl> configuration = MakeDeviceConfiguration();
  if (configuration == nullptr) return;
  if (configuration->IsLocalADCAllowed()) {
    configuration->LaunchLocalWebMonitor();
    return;
  }
  std::string address;
  if (configuration->Run(kReadAddressOnly, address) != 0) return;
  const WString page = PrinterPageAddress(address);
  if (page.empty()) return;
  ShellExecuteW(nullptr, WSTR("open"), page.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace Qvpf
