/*
 * Clears the stored offsets when the checked button is not the current position, then passes the
 * click on.
 */
#include "ui/watermark/editor/radiobuttons_wmposition.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

LRESULT CRadioButtons_WmPosition::OnCommand(CMsgInfo& message) {
  if (m_adapter != nullptr) {
    const std::vector<Button>& buttons = GetButtons();
    for (size_t n = 0; n < buttons.size(); ++n) {
      if (IsDlgButtonChecked(m_dialog, buttons[n].itemId) != BST_CHECKED) continue;
      // Compared before the base class handles the click, while the adapter still gives the
      // earlier choice.
      if (n != m_adapter->GetCurrentIndex()) {
        m_dataMgr->SetOptionInt("wmHorizontal", 0);
        m_dataMgr->SetOptionInt("wmVertical", 0);
      }
      break;
    }
  }
  return CRadioButtons::OnCommand(message);
}

}  // namespace Qvpf
