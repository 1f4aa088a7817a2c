/*
 * Carries one special page from the stored list into dialog features and back. On opening,
 * PrepareFeatures raises the open flag and fills the features from list 0 or from the defaults,
 * each change passing through the layout's rules. PlaceEntries goes the other way: it validates,
 * lets list 0 take the entries, then lowers the flag, stores the list and closes. A refusal stops
 * before those last steps, so nothing is stored and the flag stays up.
 */
#include "platform/wstring.h"
#include "ui/specialpages/dlgaddspecialpage.h"

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/display/dspmessages.h"
#include "ui/specialpages/paper/uicmd_default_sp.h"
#include "ui/spmodel/spregistry.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

CDlgAddSpecialPage::CDlgAddSpecialPage(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission,
                                       std::string openFlag)
    : CDspDlg(owner, dataMgr, std::move(name), permission),
      m_openFlag(dataMgr, std::move(openFlag), COpenFlag::Life::UntilClosed) {}

CSP_ListViewDisplayInfo& CDlgAddSpecialPage::List() {
  const int32_t id = 0;
  return *GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id);
}

void CDlgAddSpecialPage::ApplyChange(const std::string& feature, const std::string& value) {
  if (m_dataMgr == nullptr) return;
  CFinalSolutionsInfo solutions;
  m_dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, feature, value, solutions);
  // One requested change can come back as several pairs, so other features may be set along with
  // the one named.
  for (const ConstraintSolution& pair : solutions.GetSolutions()) m_dataMgr->SetOptionString(pair.feature, pair.option);
}

void CDlgAddSpecialPage::ApplyIntChange(const std::string& feature, int32_t value) {
  ApplyChange(feature, std::to_string(value));
}

void CDlgAddSpecialPage::ApplyPageList(const std::string& feature, const std::string& pages) {
  if (!pages.empty()) {
    ApplyChange(feature, pages);
  } else if (m_dataMgr != nullptr) {
    m_dataMgr->SetOptionString(feature, "");
  }
}

bool CDlgAddSpecialPage::IsEditRequested() { return List().GetOperation() == kSPOpEdit; }

void CDlgAddSpecialPage::SetTitleStringId(UINT stringId) {
  WString title;
  // The title is replaced only when the string loads; otherwise the dialog keeps the one it had.
  if (m_dataMgr != nullptr && m_dataMgr->LoadDescriptionString(stringId, title)) m_title = title;
}

void CDlgAddSpecialPage::PrepareFeatures(UINT editTitle, std::initializer_list<const char*> noChangeFlags) {
  // The layout's rules see the opening of a dialog as "DocProp" "OPEN".
  ApplyChange("DocProp", "OPEN");
  m_openFlag.Raise();
  if (IsEditingExisting()) {
    LoadFromList();
  } else {
    // Without an owner to ask, the defaults are those of the document kind of user interface.
    CUICmd_Default_SP(m_dataMgr, m_owner != nullptr ? m_owner->GetUiKind() : kUiKindDocument, m_name).Execute();
    for (const char* flag : noChangeFlags) m_dataMgr->SetOptionString(flag, "Off");
  }
  if (IsEditRequested()) SetTitleStringId(editTitle);
}

void CDlgAddSpecialPage::StoreList() {
  List().Store(m_dataMgr);
}

LRESULT CDlgAddSpecialPage::PlaceEntries(Placement add, Placement update, int32_t tooMany,
                                         const char* pageFeature) {
  // Validation comes first because it can write typed text into the features, and the list methods
  // below are given nothing but the data manager to work from.
  if (!Validate() || m_dataMgr == nullptr) return 0;
  // A list refused while OK was being pressed leaves OK disabled: the
  // press then confirms nothing (an empty list would close the dialog as
  // if it had been placed).
  if (HWND ok = GetDlgItem(m_window, IDOK); ok != nullptr && !IsWindowEnabled(ok)) return 0;
  // The member pointer is chosen first and then called on list 0, so both dialogs share this path
  // with their own methods.
  const int32_t result = (List().*(IsEditRequested() ? update : add))(m_dataMgr);
  if (result == kSPPlaced) {
    m_openFlag.Lower();
    StoreList();
    PostRefreshToParent();
    EndDialog(m_window, IDOK);
    return 1;
  }
  if (result == tooMany) {
    WString module;
    // A failed query leaves an empty module name, and the message is still shown.
    if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
    CCstMessage_90(m_dataMgr, module, m_window, pageFeature).ShowWithArgs(4049, 4050);
  }
  return 0;
}

LRESULT CDlgAddSpecialPage::OnCancel() {
  m_openFlag.Lower();
  return CDspDlg::OnCancel();
}

void CDlgAddSpecialPage::PostRefreshToParent() {
  // Posted rather than sent, so the opener handles the refresh from its own message queue and not
  // in the middle of this call.
  if (GetParentWindow() != nullptr) PostMessageW(GetParentWindow(), WM_DSP_REFRESH, 0, 0);
}

}  // namespace Qvpf
