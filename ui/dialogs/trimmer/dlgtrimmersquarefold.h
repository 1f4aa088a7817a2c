// The trimmer and square-fold dialog ("DLG_D059_TrimmerSquareFold"):
// booklet trimming on or off and the trim width, while
// "IsOpenTrimmerSquareFoldDialog" is "True". OK with trimming on keeps the
// standard paper's long edge in "TrimWidthLongEdgeSize", on which the trim
// width falls back while trimming is off.
#pragma once

#include <string>

#include "ui/dialogs/flaggeddlg.h"

namespace Qvpf {

class CDlgTrimmerSquareFold : public CFlaggedDlg {
 public:
  CDlgTrimmerSquareFold(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CFlaggedDlg(owner, dataMgr, std::move(name), permission, "IsOpenTrimmerSquareFoldDialog") {}

  // Stays open when a control refuses its value or "BookletTrim" cannot be
  // read.
  LRESULT OnOK() override;
};

}  // namespace Qvpf
