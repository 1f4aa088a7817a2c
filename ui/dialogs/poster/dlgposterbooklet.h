// The poster and booklet dialog ("DLG_D061_PosterBooklet" and its variants
// with the trimmer and with creep): no special layout, a poster or a
// booklet, while "IsOpenPosterBookletDialog" is "True". Its controls
// always have tool tips.
#pragma once

#include <string>

#include "ui/dialogs/flaggeddlg.h"

namespace Qvpf {

class CDlgPosterBooklet : public CFlaggedDlg {
 public:
  CDlgPosterBooklet(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CFlaggedDlg(owner, dataMgr, std::move(name), permission, "IsOpenPosterBookletDialog") {}

  bool UseToolTips() override { return true; }
};

}  // namespace Qvpf
