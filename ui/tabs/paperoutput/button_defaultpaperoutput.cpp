/*
 * Resets the settings to their defaults, choosing between two default routines by the current
 * "PDLKind".
 */
#include "ui/tabs/paperoutput/button_defaultpaperoutput.h"

#include <string>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

void CButton_DefaultPaperOutput::RunDefaults() {
  std::string pdl;
  // An unreadable language falls through to the plain defaults.
  if (FAILED(m_dataMgr->GetOptionString("PDLKind", pdl))) pdl.clear();
  if (pdl == "PCL" || pdl == "QDN" || pdl == "KTVN") m_dataMgr->SetOptionString("FavoriteCurrentSelName", "");
  if (pdl == "PS" || pdl == "PCL" || pdl == "KTVN")
    RunFuncId1646Defaults();
  else
    CButton::RunDefaults();
}

}  // namespace Qvpf
