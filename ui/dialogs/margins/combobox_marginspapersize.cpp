/*
 * Handles the choice of a paper in two steps: the changes the handler resolves are written
 * straight to the data manager, then the base class carries out the choice itself. The order
 * matters, because the handler compares the new paper with the one still stored.
 */
#include "ui/dialogs/margins/combobox_marginspapersize.h"

#include "framework/constraint/cstrecords.h"

namespace Qvpf {

LRESULT CComboBox_MarginsPaperSize::OnSelEndOk(CMsgInfo& message) {
  if (m_adapter != nullptr && m_dataMgr->GetCstHandler() != nullptr) {
    const std::string feature = m_adapter->GetFeatureName();
    const LRESULT visible = SendMessageW(m_controlWindow, CB_GETCURSEL, 0, 0);
    std::string current;
    // A negative index means no row is selected. An entry at "NotDefined" skips the reset, so a
    // first paper goes straight to the base.
    if (visible >= 0 && SUCCEEDED(m_dataMgr->GetOptionString(feature, current)) && current != "NotDefined") {
      const std::string option = m_adapter->GetOptionName(m_adapter->GetOptionIndexOfVisible(static_cast<unsigned>(visible)));
      CCstHandler_PrintMarginsPaperSize handler(m_dataMgr);
      CFinalSolutionsInfo solutions;
      if (handler.ResolveChange(nullptr, 0, feature, option, solutions)) {
        for (const ConstraintSolution& solution : solutions.GetSolutions())
          m_dataMgr->SetOptionString(solution.feature, solution.option);
      }
    }
  }
  return CComboBox_WithHandler::OnSelEndOk(message);
}

}  // namespace Qvpf
