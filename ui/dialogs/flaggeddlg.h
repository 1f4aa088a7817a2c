// A feature dialog that holds its open flag from its start
// (WM_INITDIALOG, before the controls are made, so that they see it) until
// the dialog object is deleted.
#pragma once

#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CFlaggedDlg : public CDspDlg {
 public:
  CFlaggedDlg(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission, const char* flag)
      : CDspDlg(owner, dataMgr, std::move(name), permission),
        m_openFlag(dataMgr, flag, COpenFlag::Life::UntilDeleted) {}

  LRESULT OnInitDialog(CMsgInfo& message) override {
    m_openFlag.Raise();
    return CDspDlg::OnInitDialog(message);
  }

  // The dialog class's factory for the display creator's table.
  template <class Dialog>
  static CDspBase* Make(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
    return new Dialog(owner, dataMgr, name, permission);
  }

 private:
  COpenFlag m_openFlag;
};

}  // namespace Qvpf
