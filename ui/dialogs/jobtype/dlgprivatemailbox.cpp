/*
 * Creates the two mailbox dialogs and sends OK and Cancel of both directly to CDspDlg, so that
 * CDlgSecurePrint's message for an empty user ID and its offer of normal printing do not apply
 * here.
 */
#include "ui/dialogs/jobtype/dlgprivatemailbox.h"

namespace Qvpf {

CDspBase* CDlgPrivateMailbox::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                     const std::string& name) {
  return new CDlgPrivateMailbox(owner, dataMgr, name, permission);
}

CDspBase* CDlgPublicMailbox::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                    const std::string& name) {
  return new CDlgPublicMailbox(owner, dataMgr, name, permission);
}

LRESULT CDlgPrivateMailbox::OnOK() { return CDspDlg::OnOK(); }

LRESULT CDlgPrivateMailbox::OnCancel() { return CDspDlg::OnCancel(); }

}  // namespace Qvpf
