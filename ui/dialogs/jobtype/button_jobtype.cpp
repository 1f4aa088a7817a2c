/*
 * Derives both the button's target and its enabled state from the current job type's "*Action:"
 * attribute. GetState and OpenActionDialog each ask CurrentJobTypeDialog afresh, so a change of
 * job type takes effect without any stored state.
 */
#include "ui/dialogs/jobtype/button_jobtype.h"

#include <memory>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/commands/jobtypecheck.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

std::string CButton_JobType::CurrentJobTypeDialog() {
  std::string jobType;
  if (FAILED(m_dataMgr->GetOptionString("JobType", jobType)) || jobType.empty()) return {};
  std::vector<std::string> action;
  // Two parts are needed: "OpenDialog" followed by "X" gives "X", while another verb or a missing
  // name gives an empty string.
  if (FAILED(m_dataMgr->GetOptionAttributeList("JobType", jobType, "*Action:", action)) || action.size() < 2 ||
      action[0] != "OpenDialog")
    return {};
  return action[1];
}

void CButton_JobType::OpenActionDialog(const std::string& /*dialogName*/) {
  // The dialog is the current job type's, whatever the button's own target
  // names: one button serves every job type that asks for data.
  const std::string dialogName = CurrentJobTypeDialog();
  if (dialogName.empty()) return;
  CDspDlg* dialog = nullptr;
  // `display` owns the created object and keeps it until the command has finished.
  const std::unique_ptr<CDspBase> display = MakeActionDialog(dialogName, dialog);
  if (dialog == nullptr) return;
  if (IsJobTypeDefaultCurrent(m_dataMgr)) {
    CUICmd_OpenDlg_JobType(dialog, m_dataMgr, dialogName).Execute();
  } else {
    CUICmd_OpenDlg(dialog, m_dataMgr).Execute();
  }
}

DisplayState CButton_JobType::GetState() {
  // Hidden or disabled by the base class stands; this class can only disable further.
  const DisplayState state = CButton_DOT::GetState();
  if (state == kDspHidden || state == kDspDisabled) return state;
  return CurrentJobTypeDialog().empty() ? kDspDisabled : state;
}

}  // namespace Qvpf
