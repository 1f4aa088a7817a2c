/*
 * Writes the printer's values first and launches the program only when its preparation succeeds;
 * without a data manager it does nothing.
 */
#include "ui/tabs/bidiadcinitializer.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/system/bidiexe.h"

namespace Qvpf {

void CBidiADCInitializer::RefreshInstalledOptions() {
  if (m_adcDataMgr == nullptr) return;
  WritePrinterBidiSettings(PrinterUserSubKey{m_adcDataMgr->GetPrinterHandle(), kPrinterBidiKey}, m_adcDataMgr);
  CBidiExe program;
  if (program.Prepare(m_adcDataMgr)) program.Launch(false);
}

}  // namespace Qvpf
