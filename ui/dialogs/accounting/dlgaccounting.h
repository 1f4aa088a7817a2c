// The accounting dialog ("DLG_D001_Accounting"): the accounting system,
// the job owner and the account or billing ID with their passwords, for
// the account mode in force. Dialog items 30075 and 30076 belong to the
// standard accounting and are shown only while it is chosen; OK needs a
// job owner name in an enabled name box (message 75).
#pragma once

#include <string>

#include "ui/display/dspdlg.h"

namespace Qvpf {

inline constexpr int kStandardAccountingItems[] = {30075, 30076};

class CDlgAccounting : public CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  LRESULT OnRefreshAll(CMsgInfo& message) override;
  LRESULT OnOK() override;

 private:
  // Items 30075 and 30076 shown for the standard accounting, else hidden.
  void ShowStandardAccountingItems();
};

}  // namespace Qvpf
