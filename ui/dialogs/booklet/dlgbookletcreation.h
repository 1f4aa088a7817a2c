// The booklet creation and booklet finishing dialogs
// ("DLG_D016_BookletCreation", "DLG_D025_BookletFinishing"): subsets of
// sheets, their finishing and the centre margin. "IsOpenBookletCreationDialog"
// is "True" from the dialog's start until the dialog object is deleted.
#pragma once

#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgBookletCreation : public CDspDlg {
 public:
  CDlgBookletCreation(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;

 private:
  COpenFlag m_openFlag;
};

}  // namespace Qvpf
