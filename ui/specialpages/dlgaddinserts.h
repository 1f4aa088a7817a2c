// The add-inserts dialog ("DLG_D036_AddInserts"): sheets of other paper
// (or from the inserter tray) put in before the first page or after the
// listed pages, in a given quantity. It opens on the selected inserts of
// list 0 or on the special-page defaults; an accepted OK adds its inserts
// to list 0, or changes the selected ones while the list is edited.
#pragma once

#include <string>

#include "ui/specialpages/dlgaddspecialpage.h"

namespace Qvpf {

class CDlgAddInserts : public CDlgAddSpecialPage {
 public:
  CDlgAddInserts(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  LRESULT OnOK() override;

  // List 0 is edited, or exactly one insert is selected.
  bool IsEditingExisting() override;
  // From the selected inserts: the first one's paper and quantity, every
  // page after which one goes, and the no-change flags where they differ.
  void LoadFromList() override;
};

}  // namespace Qvpf
