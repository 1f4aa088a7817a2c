// The add-exceptions dialog ("DLG_D037_AddExceptions"): page ranges of the
// document printed on other paper, or with another duplex setting. It
// opens on the selected exceptions of list 0 or on the special-page
// defaults; an accepted OK adds its ranges to list 0, or changes the
// selected ones while the list is edited.
#pragma once

#include <string>

#include "ui/specialpages/dlgaddspecialpage.h"

namespace Qvpf {

class CDlgAddExceptions : public CDlgAddSpecialPage {
 public:
  CDlgAddExceptions(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  LRESULT OnOK() override;

  // List 0 is edited, or exactly one exception is selected.
  bool IsEditingExisting() override;
  // From the selected exceptions: the first one's paper and duplex, the
  // pages of each, and the no-change flags where they differ.
  void LoadFromList() override;
};

}  // namespace Qvpf
