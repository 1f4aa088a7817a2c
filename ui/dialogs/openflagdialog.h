// A feature dialog that holds its open flag from WM_INITDIALOG until the
// dialog object is deleted (COpenFlag::Life::UntilDeleted), so that the
// opener's restore of a cancelled dialog never undoes the lowering.
#pragma once

#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgWithOpenFlag : public CDspDlg {
 public:
  CDlgWithOpenFlag(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission, const char* flag)
      : CDspDlg(owner, dataMgr, std::move(name), permission),
        m_openFlag(dataMgr, flag, COpenFlag::Life::UntilDeleted) {}

  LRESULT OnInitDialog(CMsgInfo& message) override {
    m_openFlag.Raise();
    return CDspDlg::OnInitDialog(message);
  }

 private:
  COpenFlag m_openFlag;
};

// The display factory's maker of such a dialog class.
template <class Dialog>
CDspBase* MakeOpenFlagDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new Dialog(owner, dataMgr, name, permission);
}

}  // namespace Qvpf
