#include "ui/tabs/layout/radiobuttons_pagelayout.h"

#include <memory>

#include "ui/tabs/layout/dspinfo_pagelayout.h"

namespace Qvpf {

bool CRadioButtons_PageLayout::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  SetDspInfo(std::make_unique<CDspInfo_PageLayout>(m_dataMgr));
  if (CRadioButtons::Initialize(toolTip)) return true;
  UpdateState();
  return false;
}

}  // namespace Qvpf
