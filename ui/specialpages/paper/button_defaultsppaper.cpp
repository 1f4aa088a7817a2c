/*
 * Runs the defaults command first and then adjusts the settings it has stored. In a multiple edit
 * the no-change flags are turned from "Off" to "On" and the covers are left alone; otherwise,
 * while the covers are alike, one side's paper is copied to the other.
 */
#include "ui/specialpages/paper/button_defaultsppaper.h"

#include "ui/specialpages/paper/sppaperrules.h"
#include "ui/specialpages/paper/uicmd_default_sp.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

bool CButton_DefaultSPPaper::UsesNoChange() { return Qvpf::UsesNoChange(); }

void CButton_DefaultSPPaper::RunDefaults() {
  CUICmd_Default_SP(m_dataMgr, m_owner != nullptr ? m_owner->GetUiKind() : kUiKindDocument, GetDisplayName())
      .Execute();
  if (UsesNoChange()) {
    for (const char* flag : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"})
      SetWhenReads(m_dataMgr, flag, kOff, kOn);
    if (m_name == "BTN_D037_Defaults") SetWhenReads(m_dataMgr, "ExceptionDuplexNoChange", kOff, kOn);
    return;
  }
  if (!CoversAlike(m_dataMgr)) return;
  // Each of the two buttons copies from its own side, so the other cover follows the side just
  // reset.
  if (m_name == "BTN_D039_Defaults") CopyCoverSide(m_dataMgr, true, false);
  else if (m_name == "BTN_D039_Defaults2nd") CopyCoverSide(m_dataMgr, false, false);
}

}  // namespace Qvpf
