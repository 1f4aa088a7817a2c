// The separators and covers dialog ("DLG_D008_SeparatorsCovers"): the
// pages separator sheets go before, and the trays of the covers and the
// separators. It holds "IsOpenSeparatorsCoversDialog". OK refuses an empty
// list while
// "InsertSeparators" is "On" (message 68, the focus in the list).
#pragma once

#include <string>

#include "ui/dialogs/flaggeddlg.h"

namespace Qvpf {

inline constexpr char kSeparatorLocationsEdit[] = "EDT_D008_SeparatorLocations";

class CDlgSeparatorsCovers : public CFlaggedDlg {
 public:
  CDlgSeparatorsCovers(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnOK() override;
};

}  // namespace Qvpf
