/*
 * Chooses between two inherited defaults routines by the current page description language, tested
 * at each run.
 */
#include "ui/tabs/layout/button_defaultlayoutwatermark.h"

#include "ui/tabs/layout/layoutdefaults.h"

namespace Qvpf {

void CButton_DefaultLayoutWatermark::RunDefaults() {
  if (UsesFuncId1646Defaults(m_dataMgr))
    RunFuncId1646Defaults();
  else
    CButton::RunDefaults();
}

}  // namespace Qvpf
