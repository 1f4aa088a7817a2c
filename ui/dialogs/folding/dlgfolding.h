// The folding dialog ("DLG_D014_Folding", "DLG_D014_FoldingWithTrimmer"):
// the folding type under its group titles and, with the trimmer, the trim
// width. It holds "IsOpenFoldingDialog".
#pragma once

#include <string>

#include "ui/dialogs/flaggeddlg.h"

namespace Qvpf {

class CDlgFolding : public CFlaggedDlg {
 public:
  CDlgFolding(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CFlaggedDlg(owner, dataMgr, std::move(name), permission, "IsOpenFoldingDialog") {}
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
    return CFlaggedDlg::Make<CDlgFolding>(owner, dataMgr, permission, name);
  }
};

}  // namespace Qvpf
