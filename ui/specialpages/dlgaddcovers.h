// The add-covers dialog ("DLG_D035_AddCovers"): whether the document has a
// front cover, a back cover or both, on which paper (or from the inserter
// tray) and how each is printed on. It opens on the covers of list 0 or the
// special-page defaults; only an accepted OK turns its features into the
// covers of list 0 and stores the list in "SpecialPagesSummary".
#pragma once

#include <string>

#include "ui/specialpages/dlgaddspecialpage.h"

namespace Qvpf {

class CSPElement;

class CDlgAddCovers : public CDlgAddSpecialPage {
 public:
  CDlgAddCovers(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  // The controls are validated first: a refused OK leaves the dialog open
  // with its flag raised, and list 0 and the stored value as they were.
  LRESULT OnOK() override;

  // List 0 starts with a front cover or ends with a back cover.
  bool IsEditingExisting() override;
  void LoadFromList() override;

 private:
  void LoadFront(const CSPElement& cover);
  void LoadBack(const CSPElement& cover);
};

}  // namespace Qvpf
