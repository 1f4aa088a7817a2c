// The advanced tray selection dialog ("DLG_D066_AdvancedTraySelection"):
// the tray with the paper loaded in it. It holds
// "IsOpenAdvancedTraySelection".
#pragma once

#include <string>

#include "ui/dialogs/openflagdialog.h"

namespace Qvpf {

class CDlgAdvancedTraySelection : public CDlgWithOpenFlag {
 public:
  CDlgAdvancedTraySelection(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDlgWithOpenFlag(owner, dataMgr, std::move(name), permission, "IsOpenAdvancedTraySelection") {}
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
    return MakeOpenFlagDialog<CDlgAdvancedTraySelection>(owner, dataMgr, permission, name);
  }
};

}  // namespace Qvpf
