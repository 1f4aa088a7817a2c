// The folding dialog ("DLG_D014_Folding", "DLG_D014_FoldingWithTrimmer"):
// the folding type under its group titles and, with the trimmer, the trim
// width. "IsOpenFoldingDialog" is "True" from WM_INITDIALOG until the
// dialog object is deleted.
#pragma once

#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgFolding : public CDspDlg {
 public:
  CDlgFolding(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDspDlg(owner, dataMgr, std::move(name), permission),
        m_openFlag(dataMgr, "IsOpenFoldingDialog", COpenFlag::Life::UntilDeleted) {}
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
    return new CDlgFolding(owner, dataMgr, name, permission);
  }

  LRESULT OnInitDialog(CMsgInfo& message) override {
    m_openFlag.Raise();
    return CDspDlg::OnInitDialog(message);
  }

 private:
  COpenFlag m_openFlag;
};

}  // namespace Qvpf
