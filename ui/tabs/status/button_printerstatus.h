// The printer-status button of the Paper/Output, Basic and Tray/Output
// tabs. Bound to "InvokeBidi" it starts the maker's bidirectional status
// program for the printer (with its update switch); bound to any other
// feature it opens the maker's local monitor for a printer on a local port
// where the description allows it, else the printer's own web page at the
// network address the device gives. Nothing that fails is shown.
#pragma once

#include <memory>
#include <string>

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CADCInfomationControl;

class CButton_PrinterStatus : public CButton {
 public:
  using CButton::CButton;
  ~CButton_PrinterStatus() override = default;

  // Built as a plain button (title string id 0) of the display.
  static CButton_PrinterStatus* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                       const std::string& displayName);

  LRESULT OnCommand(CMsgInfo& message) override;

  void OpenPrinterPage();
  void RunStatusProgram();

 protected:
  // The device configuration of one press (a test gives it its own way
  // to the device).
  virtual std::unique_ptr<CADCInfomationControl> MakeDeviceConfiguration();
};

// Starts the status program of the data manager's printer: the quoted
// printer name, " -u" with `update`. Nothing starts without "*BidiEXE:".
void StartBidiStatusProgram(IDataMgr* dataMgr, bool update);

}  // namespace Qvpf
