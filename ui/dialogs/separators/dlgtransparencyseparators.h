// The transparency separators dialog ("DLG_D009_TransparencySeparators",
// "DLG_D060_TransparencySeparators"): the tray of the transparencies'
// separator sheets and, in the second layout, the finishing preview.
// "IsOpenTransparencySeparatorsDialog" is "True" from WM_INITDIALOG until
// the dialog object is deleted. "QDN" printers always show its tool tips.
#pragma once

#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgTransparencySeparators : public CDspDlg {
 public:
  CDlgTransparencySeparators(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  bool UseToolTips() override;

 private:
  COpenFlag m_openFlag;
};

}  // namespace Qvpf
