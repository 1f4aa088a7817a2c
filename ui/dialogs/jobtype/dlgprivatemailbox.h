// The private ("DLG_D092_PrivateMailBox") and public
// ("DLG_D093_PublicMailBox") mailbox dialogs: the user ID, for the private
// mailbox also the passcode, and the document name. OK validates the
// controls; Cancel is the frame's.
#pragma once

#include <string>

#include "ui/dialogs/jobtype/dlgsecureprint.h"

namespace Qvpf {

class CDlgPrivateMailbox : public CDlgSecurePrint {
 public:
  using CDlgSecurePrint::CDlgSecurePrint;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnOK() override;
  LRESULT OnCancel() override;
};

class CDlgPublicMailbox : public CDlgPrivateMailbox {
 public:
  using CDlgPrivateMailbox::CDlgPrivateMailbox;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

}  // namespace Qvpf
