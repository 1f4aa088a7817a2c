/*
 * Creates the booklet dialog and raises its open flag as the dialog starts.
 */
#include "ui/dialogs/booklet/dlgbookletcreation.h"

namespace Qvpf {

CDlgBookletCreation::CDlgBookletCreation(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspDlg(owner, dataMgr, std::move(name), permission),
      m_openFlag(dataMgr, "IsOpenBookletCreationDialog", COpenFlag::Life::UntilDeleted) {}

CDspBase* CDlgBookletCreation::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                      const std::string& name) {
  return new CDlgBookletCreation(owner, dataMgr, name, permission);
}

LRESULT CDlgBookletCreation::OnInitDialog(CMsgInfo& message) {
  // Raised before the base class initialises the dialog, so code that runs during that step can
  // already see the flag.
  m_openFlag.Raise();
  return CDspDlg::OnInitDialog(message);
}

}  // namespace Qvpf
