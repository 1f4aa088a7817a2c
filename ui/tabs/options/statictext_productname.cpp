/*
 * Writes the driver name into the dialog item when change flags are set, and updates the control's
 * state at every refresh.
 */
#include "ui/tabs/options/statictext_productname.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/spoolerinfo.h"
#include "platform/winspool.h"

namespace Qvpf {

LRESULT CStaticText_ProductName::OnRefresh(CMsgInfo&) {
  if (GetChangeFlags() != 0) {
    PrinterInfoBuffer info;
    info.printer = m_dataMgr->GetPrinterHandle();
    // Level 2 makes the spooler fill a PRINTER_INFO_2W, which the cast below relies on.
    info.level = 2;
    if (info.printer != nullptr && LoadPrinterInfo(info)) {
      const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info.buffer.get());
      if (printer->pDriverName != nullptr) SetDlgItemTextW(m_dialog, m_itemId, printer->pDriverName);
      SetTitleFont();
    }
  }
  UpdateState();
  return 1;
}

void CStaticText_ProductName::SetTitleFont() { CCtrlBase::SetTitleFont(); }

}  // namespace Qvpf
