#include "ui/dialogs/jobtype/button_jobtype.h"

#include <memory>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/commands/uicmd_opendlg.h"
#include "ui/dialogs/jobtype/jobtypecheck.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

void CButton_JobType::OpenActionDialog(const std::string& dialogName) {
  CDspDlg* dialog = nullptr;
  const std::unique_ptr<CDspBase> display = MakeActionDialog(dialogName, dialog);
  if (dialog == nullptr) return;
  std::vector<std::string> action;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", action)) || action.size() < 2) return;
  if (IsJobTypeDefaultCurrent(m_dataMgr)) {
    CUICmd_OpenDlg_JobType(dialog, m_dataMgr, action[1]).Execute();
  } else {
    CUICmd_OpenDlg(dialog, m_dataMgr).Execute();
  }
}

}  // namespace Qvpf
