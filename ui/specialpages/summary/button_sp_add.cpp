/*
 * Starts the add flow from a button and, on a state update, disables the inserts or exceptions
 * button when the list takes no more of that kind.
 */
#include "ui/specialpages/summary/button_sp_add.h"

#include "ui/specialpages/summary/spsummaryflows.h"
#include "ui/spmodel/splistview.h"

namespace Qvpf {

void CButton_SP_Add::OpenActionDialog(const std::string& dialogName) { RunAddFlow(this, dialogName); }

void CButton_SP_AddInserts::UpdateState() {
  ApplyState(SummaryList()->CanAddInsert() ? GetState() : kDspDisabled, nullptr);
}

void CButton_SP_AddExceptions::UpdateState() {
  ApplyState(SummaryList()->CanAddException() ? GetState() : kDspDisabled, nullptr);
}

}  // namespace Qvpf
