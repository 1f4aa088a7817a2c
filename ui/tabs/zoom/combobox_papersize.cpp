/*
 * Gives the paper size list its own adapter and offers each choice to the custom size handling
 * first.
 */
#include "ui/tabs/zoom/combobox_papersize.h"

#include <memory>

#include "ui/tabs/basic/combobox_papersizeqdn.h"
#include "ui/tabs/zoom/dspinfo_papersize.h"

namespace Qvpf {

bool CComboBox_PaperSize::Initialize(CToolTip* toolTip) {
  // A repeated call keeps the adapter and does not attach the tool tip again.
  if (m_adapter != nullptr) return true;
  SetDspInfo(std::make_unique<CDspInfo_PaperSize>(m_dataMgr, nullptr));
  AttachToolTip(toolTip);
  if (!IsAvailable()) {
    UpdateState();
    return false;
  }
  return true;
}

LRESULT CComboBox_PaperSize::OnSelEndOk(CMsgInfo& message) {
  if (ChooseCustomPaperSize(*this, message)) return 1;
  return CComboBox::OnSelEndOk(message);
}

}  // namespace Qvpf
