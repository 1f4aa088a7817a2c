// The advanced tray selection dialog ("DLG_D066_AdvancedTraySelection"):
// the tray with the paper loaded in it. It holds
// "IsOpenAdvancedTraySelection".
#pragma once

#include <string>

#include "ui/dialogs/flaggeddlg.h"

namespace Qvpf {

class CDlgAdvancedTraySelection : public CFlaggedDlg {
 public:
  CDlgAdvancedTraySelection(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CFlaggedDlg(owner, dataMgr, std::move(name), permission, "IsOpenAdvancedTraySelection") {}
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
    return CFlaggedDlg::Make<CDlgAdvancedTraySelection>(owner, dataMgr, permission, name);
  }
};

}  // namespace Qvpf
