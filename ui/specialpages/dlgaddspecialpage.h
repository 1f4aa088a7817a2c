// What the three add dialogs of the special pages (covers, inserts,
// exceptions) share: they work on dialog features of the description (a
// scratch copy of one special page), hold an open flag of their own, fill
// those features on opening from list 0 or from the special-page defaults,
// and only an accepted OK turns them into elements of list 0 and stores the
// list in "SpecialPagesSummary".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CSP_ListViewDisplayInfo;

class CDlgAddSpecialPage : public CDspDlg {
 public:
  // `openFlag`: the dialog's flag feature, held until the dialog closes.
  CDlgAddSpecialPage(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission,
                     std::string openFlag);

  // The flag lowered, then the base cancel; list 0 and the stored value
  // are not touched.
  LRESULT OnCancel() override;

  // The change resolved with the layout's rules; every pair of the result
  // written directly, whatever the resolution answered. No message.
  virtual void ApplyChange(const std::string& feature, const std::string& value);
  virtual void ApplyIntChange(const std::string& feature, int32_t value);
  // A page list as ApplyChange sets it; the empty list, which names no
  // option for the rules to resolve, is written directly.
  void ApplyPageList(const std::string& feature, const std::string& pages);
  // List 0 is being edited (operation 4).
  virtual bool IsEditRequested();
  // Whether the dialog opens on entries of list 0 (LoadFromList) rather
  // than on the defaults.
  virtual bool IsEditingExisting() = 0;
  virtual void LoadFromList() = 0;
  virtual void SetTitleStringId(UINT stringId);

  static CSP_ListViewDisplayInfo& List();

 protected:
  // The opening's common steps before the base initialisation: "DocProp"
  // "OPEN" for the layout's rules, the open flag raised, the features
  // loaded from list 0 or set to the special-page defaults with the
  // no-change flags "Off", and the title `editTitle` while list 0 is
  // edited.
  void PrepareFeatures(UINT editTitle, std::initializer_list<const char*> noChangeFlags);
  // List 0 serialised into "SpecialPagesSummary".
  void StoreList();
  // The OK of the inserts and exceptions: the controls validated, then
  // list 0 adds the dialog's entries (`add`) or changes the selected ones
  // (`update`, while it is edited). Placed: stored, the opener refreshed,
  // the dialog closed. Refused: the dialog stays open with its flag raised
  // (so that its page list and OK keep their rules while the user corrects
  // the list), with message 4049/4050 over `pageFeature` when the refusal
  // is `tooMany`.
  using Placement = int32_t (CSP_ListViewDisplayInfo::*)(IDataMgr*);
  LRESULT PlaceEntries(Placement add, Placement update, int32_t tooMany, const char* pageFeature);
  void PostRefreshToParent();

  COpenFlag m_openFlag;
};

}  // namespace Qvpf
