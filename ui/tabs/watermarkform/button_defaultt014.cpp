/*
 * Resets the tab through the base class, then the watermark editor through its own command.
 */
#include "ui/tabs/watermarkform/button_defaultt014.h"

#include "ui/tabs/watermarkform/uicmd_default_t014.h"

namespace Qvpf {

void CButton_DefaultT014::RunDefaults() {
  CButton::RunDefaults();
  CUICmd_Default_T014(m_dataMgr, kSheetDocumentProperties, "DLG_D026_EditWatermark").Execute();
}

}  // namespace Qvpf
