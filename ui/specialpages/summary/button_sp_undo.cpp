/*
 * Runs the list's undo and moves the keyboard focus according to the list's mode, which the
 * delete, move and undo buttons set.
 */
#include "ui/specialpages/summary/button_sp_undo.h"

#include "ui/display/msginfo.h"
#include "ui/specialpages/summary/spsummaryflows.h"
#include "ui/spmodel/splistview.h"

namespace Qvpf {

void CButton_SP_Undo::UpdateState() {
  CSP_ListViewDisplayInfo* list = SummaryList();
  const DisplayState computed = GetState();
  ApplyState(list->CanUndo(m_dataMgr) ? computed : kDspDisabled, nullptr);
  const int32_t mode = list->GetMode();
  // After Delete the list must be empty for the focus to come here; after Delete All the mode
  // alone is enough.
  const bool emptied = (mode == kSPModeDeleted && !list->HasElements()) || mode == kSPModeAllDeleted;
  if (computed == kDspNormal && m_controlWindow != nullptr && IsWindowEnabled(m_controlWindow) && emptied)
    SetFocus(m_controlWindow);
}

LRESULT CButton_SP_Undo::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  CSP_ListViewDisplayInfo* list = SummaryList();
  if (list->Undo(m_dataMgr)) {
    const int32_t code = kSPModeUndone;
    list->SetMode(&code);
    StoreSummaryList(m_dataMgr, list);
  }
  message.PostRefresh();
  return 0;
}

void CButton_SP_Help::UpdateState() {
  if (SummaryList()->GetMode() != kSPModeUndone) {
    m_focusTaken = false;
    return;
  }
  // The focus is taken once while the mode stays kSPModeUndone, so later updates do not pull it
  // back; an update in another mode rearms the flag.
  if (m_focusTaken || m_controlWindow == nullptr) return;
  SetFocus(m_controlWindow);
  m_focusTaken = true;
}

}  // namespace Qvpf
