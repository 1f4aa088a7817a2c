/*
 * Runs the print position's defaults command for this button's display, with the document kind
 * when there is no owner.
 */
#include "ui/tabs/units/button_printposition_default.h"

#include "ui/display/commands/uicmd_default.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

void CButton_PrintPosition_Default::RunDefaults() {
  CUICmd_Default_PrintPosition(m_dataMgr, m_owner != nullptr ? m_owner->GetUiKind() : kUiKindDocument, m_displayName)
      .Execute();
}

}  // namespace Qvpf
