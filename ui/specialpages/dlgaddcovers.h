// The add-covers dialog ("DLG_D035_AddCovers"): whether the document has a
// front cover, a back cover or both, on which paper (or from the inserter
// tray) and how each is printed on. It works on the dialog's features (a
// scratch copy of one cover setting), filled on opening from the covers of
// list 0 or the special-page defaults; only an accepted OK turns them into
// the covers of list 0 and stores the list in "SpecialPagesSummary".
#pragma once

#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CSPElement;
class CSP_ListViewDisplayInfo;

class CDlgAddCovers : public CDspDlg {
 public:
  CDlgAddCovers(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  // The controls are validated first: a refused OK leaves the dialog open
  // with its flag raised, and list 0 and the stored value as they were.
  LRESULT OnOK() override;
  LRESULT OnCancel() override;

  // The change resolved with the layout's rules; every pair of the result
  // written directly, whatever the resolution answered. No message.
  virtual void ApplyChange(const std::string& feature, const std::string& value);
  virtual void ApplyIntChange(const std::string& feature, int32_t value);
  // List 0 is being edited (operation 4).
  virtual bool IsEditRequested();
  // List 0 starts with a front cover or ends with a back cover.
  virtual bool IsEditingExisting();
  virtual void LoadFromList();
  virtual void SetTitleStringId(UINT stringId);

  static CSP_ListViewDisplayInfo& List();

 private:
  void LoadFront(const CSPElement& cover);
  void LoadBack(const CSPElement& cover);
  void PostRefreshToParent();

  COpenFlag m_openFlag;
};

}  // namespace Qvpf
