// The secure print ("DLG_D002_SecurePrint") and sample print
// ("DLG_D003_SamplePrint") dialogs: the user ID, for secure print also the
// passcode, and the document name. They keep the user ID they found on
// opening. On "QDN" models a job of these types cannot go without a user
// ID: OK insists on one (message 07), and a Cancel that leaves none tells
// the user that the job goes back to normal print (message 16), unless
// customisation locks the job type. The dialogs never write "JobType".
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgSecurePrint : public CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  // Reads the user ID; when that fails the dialog shows no controls (and
  // OK and Cancel end it as they are).
  LRESULT OnInitDialog(CMsgInfo& message) override;
  LRESULT OnOK() override;
  LRESULT OnCancel() override;

  const WString& GetOpenedUserId() const { return m_openedUserId; }
  // "SecurePrintUserID"; false when it cannot be read (an empty one can).
  static bool ReadUserId(IDataMgr* dataMgr, WString& userId);

 protected:
  // The job type the dialog completes, as message 07 names it.
  virtual const char* JobTypeName() const { return "SecurePrint"; }
  bool IsQdnModel();

  WString m_openedUserId;
  bool m_userIdRead = false;
};

class CDlgSamplePrint : public CDlgSecurePrint {
 public:
  using CDlgSecurePrint::CDlgSecurePrint;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

 protected:
  const char* JobTypeName() const override { return "SamplePrint"; }
};

}  // namespace Qvpf
