// The print-time user-details pop-up ("DLG_D030_EnterUserDetails"): the job
// owner, the account or billing ID and their passwords. Unless the mode
// shows the last job's values, it opens with every field's default; which
// ID it requires ("AccountSpecify") follows from the accounting scheme
// when it opens. Cancel puts every setting back through the command that
// runs it.
#pragma once

#include <string>

#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgEnterUserDetails : public CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;

 private:
  void ApplyDefaults();
  void ChooseRequiredId();
};

}  // namespace Qvpf
