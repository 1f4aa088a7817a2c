// The transparency separators dialog ("DLG_D009_TransparencySeparators",
// "DLG_D060_TransparencySeparators"): the tray of the transparencies'
// separator sheets and, in the second layout, the finishing preview. It
// holds "IsOpenTransparencySeparatorsDialog"; "QDN" printers always show
// its tool tips.
#pragma once

#include <string>

#include "ui/dialogs/flaggeddlg.h"

namespace Qvpf {

class CDlgTransparencySeparators : public CFlaggedDlg {
 public:
  CDlgTransparencySeparators(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  bool UseToolTips() override;
};

}  // namespace Qvpf
