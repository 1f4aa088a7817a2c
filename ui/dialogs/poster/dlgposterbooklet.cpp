/*
 * Raises the open flag before the base class handles WM_INITDIALOG, so the flag is already written
 * while that handling runs; the flag member's destructor lowers it again when the dialog object
 * goes.
 */
#include "ui/dialogs/poster/dlgposterbooklet.h"

namespace Qvpf {

CDlgPosterBooklet::CDlgPosterBooklet(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspDlg(owner, dataMgr, std::move(name), permission),
      m_openFlag(dataMgr, "IsOpenPosterBookletDialog", COpenFlag::Life::UntilDeleted) {}

CDspBase* CDlgPosterBooklet::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                    const std::string& name) {
  return new CDlgPosterBooklet(owner, dataMgr, name, permission);
}

LRESULT CDlgPosterBooklet::OnInitDialog(CMsgInfo& message) {
  m_openFlag.Raise();
  return CDspDlg::OnInitDialog(message);
}

}  // namespace Qvpf
