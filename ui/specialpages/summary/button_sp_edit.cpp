/*
 * Turns the kind of the selected entries into the name of its dialog and hands that to the edit
 * flow through OpenActionDialog; a click posts a refresh whatever the flow did.
 */
#include "ui/specialpages/summary/button_sp_edit.h"

#include "ui/display/msginfo.h"
#include "ui/specialpages/summary/spsummaryflows.h"
#include "ui/spmodel/splistview.h"

namespace Qvpf {

void CButton_SP_Edit::UpdateState() {
  ApplyState(SummaryList()->HasSingleKindSelection() ? GetState() : kDspDisabled, nullptr);
}

LRESULT CButton_SP_Edit::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  int32_t count = 0;
  OpenActionDialog(EditDialogForKind(SummaryList()->GetSelectedKind(&count)));
  message.PostRefresh();
  return 1;
}

void CButton_SP_Edit::OpenActionDialog(const std::string& dialogName) { RunEditFlow(this, dialogName, true); }

}  // namespace Qvpf
