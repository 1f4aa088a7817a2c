#include "ui/dialogs/jobtype/dlgsecureprint.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/customizeinfo.h"
#include "framework/message/cstmessage.h"
#include "framework/message/cstmessages_settings.h"
#include "framework/util/strutil.h"

namespace Qvpf {

CDspBase* CDlgSecurePrint::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgSecurePrint(owner, dataMgr, name, permission);
}

CDspBase* CDlgSamplePrint::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgSamplePrint(owner, dataMgr, name, permission);
}

bool CDlgSecurePrint::ReadUserId(IDataMgr* dataMgr, WString& userId) {
  userId.clear();
  if (SUCCEEDED(dataMgr->GetOptionWide("SecurePrintUserID", userId))) return true;
  // The device model answers the wide read of an empty text with a
  // failure: the narrow read tells an empty user ID, which the dialog is
  // there to fill in, from one that cannot be read at all.
  std::string narrow;
  userId.clear();
  if (FAILED(dataMgr->GetOptionString("SecurePrintUserID", narrow))) return false;
  userId = Utf8ToWide(narrow);
  return true;
}

bool CDlgSecurePrint::IsQdnModel() {
  std::string pdl;
  return m_dataMgr != nullptr && SUCCEEDED(m_dataMgr->GetOptionString("PDLKind", pdl)) && pdl == "QDN";
}

LRESULT CDlgSecurePrint::OnInitDialog(CMsgInfo& message) {
  m_openedUserId.clear();
  m_userIdRead = m_dataMgr != nullptr && ReadUserId(m_dataMgr, m_openedUserId);
  if (!m_userIdRead) return 0;
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgSecurePrint::OnOK() {
  if (!Validate()) return 0;
  WString user;
  if (FAILED(m_dataMgr->GetOptionWide("SecurePrintUserID", user))) user.clear();
  // Without a user ID readable on opening the dialog has no controls to
  // complete: OK ends it, and the job type's check before Apply finds the
  // gap.
  if (!m_userIdRead || !user.empty() || !IsQdnModel()) {
    EndDialog(m_window, IDOK);
    return 1;
  }
  WString module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  CCstMessage_07_forNullUserID(m_dataMgr, module, m_window).ShowWithArgs("JobType", JobTypeName());
  return 0;
}

LRESULT CDlgSecurePrint::OnCancel() {
  DeactivateControls();
  if (m_dataMgr != nullptr && m_openedUserId.empty() && IsQdnModel() &&
      !CCustomizeInfo(m_dataMgr->GetDeviceModelMgr(), nullptr).IsLocked("JobType")) {
    WString module;
    if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
    const std::vector<FeatureOptionPair> pairs{{"JobType", "NormalPrint"}};
    CCstMessage_16(m_dataMgr, module, m_window, pairs).Show();
  }
  EndDialog(m_window, IDCANCEL);
  return 1;
}

}  // namespace Qvpf
