// The advanced tray selection dialog ("DLG_D066_AdvancedTraySelection"):
// the tray with the paper loaded in it. "IsOpenAdvancedTraySelection" is
// "True" from WM_INITDIALOG until the dialog object is deleted.
#pragma once

#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgAdvancedTraySelection : public CDspDlg {
 public:
  CDlgAdvancedTraySelection(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDspDlg(owner, dataMgr, std::move(name), permission),
        m_openFlag(dataMgr, "IsOpenAdvancedTraySelection", COpenFlag::Life::UntilDeleted) {}
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
    return new CDlgAdvancedTraySelection(owner, dataMgr, name, permission);
  }

  LRESULT OnInitDialog(CMsgInfo& message) override {
    m_openFlag.Raise();
    return CDspDlg::OnInitDialog(message);
  }

 private:
  COpenFlag m_openFlag;
};

}  // namespace Qvpf
