// The booklet creation and booklet finishing dialogs
// ("DLG_D016_BookletCreation", "DLG_D025_BookletFinishing"): subsets of
// sheets, their finishing and the centre margin, while
// "IsOpenBookletCreationDialog" is "True".
#pragma once

#include <string>

#include "ui/dialogs/flaggeddlg.h"

namespace Qvpf {

class CDlgBookletCreation : public CFlaggedDlg {
 public:
  CDlgBookletCreation(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CFlaggedDlg(owner, dataMgr, std::move(name), permission, "IsOpenBookletCreationDialog") {}
};

}  // namespace Qvpf
