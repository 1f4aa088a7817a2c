/*
 * Installs the group's own page-layout adapter during set-up, and clears the buttons when that
 * adapter does not show the current option.
 */
#include "ui/tabs/layout/radiobuttons_pagelayout.h"

#include <memory>

#include "platform/winwindow.h"
#include "ui/tabs/layout/dspinfo_pagelayout.h"

namespace Qvpf {

bool CRadioButtons_PageLayout::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  SetDspInfo(std::make_unique<CDspInfo_PageLayout>(m_dataMgr));
  if (CRadioButtons::Initialize(toolTip)) return true;
  UpdateState();
  return false;
}

void CRadioButtons_PageLayout::RefreshValue() {
  CRadioButtons::RefreshValue();
  auto* adapter = dynamic_cast<CDspInfo_PageLayout*>(m_adapter.get());
  // This follows the base refresh, which may have just checked a button that has to be cleared
  // again.
  if (adapter == nullptr || adapter->ShowsCurrentOption()) return;
  for (const Button& button : m_buttons) CheckDlgButton(m_dialog, button.itemId, BST_UNCHECKED);
}

}  // namespace Qvpf
