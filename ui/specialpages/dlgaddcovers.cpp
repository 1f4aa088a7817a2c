/*
 * Moves covers between list 0 and the dialog's features. LoadFromList reads the two ends of the
 * list and sets "CoverOptions" and the paper features from them, the back cover using the names
 * ending in "2nd" and its own printing option. OnOK goes the other way: it validates, checks that
 * the covers fit, applies the features to the list and then stores it. Changes made in the dialog
 * therefore stay in the features until OK is accepted.
 */
#include "ui/specialpages/dlgaddcovers.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/spmodel/splistview.h"

namespace Qvpf {
namespace {

constexpr UINT kEditTitleString = 54103;

}  // namespace

CDlgAddCovers::CDlgAddCovers(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDlgAddSpecialPage(owner, dataMgr, std::move(name), permission, "IsOpenAddCoversDialog") {}

CDspBase* CDlgAddCovers::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgAddCovers(owner, dataMgr, name, permission);
}

// Only the two ends are tested, because a front cover can only be first and a back cover only
// last; a list holding just inserts gives false.
bool CDlgAddCovers::IsEditingExisting() {
  const CSP_ListViewDisplayInfo::Elements& elements = List().GetElements();
  return !elements.empty() &&
         (elements.front()->GetKind() == kSPFrontCover || elements.back()->GetKind() == kSPBackCover);
}

void CDlgAddCovers::LoadFront(const CSPElement& cover) {
  ApplyChange("SPPaperSize", cover.GetPaperSize());
  ApplyChange("SPPaperColor", cover.GetPaperColor());
  ApplyChange("SPPaperType", cover.GetPaperType());
  ApplyChange("SPTray8Inserter", cover.GetTray8Inserter());
  ApplyChange("CoverPrintingOptions", cover.GetPrintingOptions());
  ApplyChange("Units", cover.GetUnits());
  ApplyIntChange("SPCustomPageWidth", cover.GetCustomWidth());
  ApplyIntChange("SPCustomPageLength", cover.GetCustomLength());
}

// The back cover's unit is the front cover's: "Units" is not loaded here.
void CDlgAddCovers::LoadBack(const CSPElement& cover) {
  ApplyChange("SPPaperSize2nd", cover.GetPaperSize());
  ApplyChange("SPPaperColor2nd", cover.GetPaperColor());
  ApplyChange("SPPaperType2nd", cover.GetPaperType());
  ApplyChange("SPTray8Inserter2nd", cover.GetTray8Inserter());
  ApplyChange("BackCoverPrintingOptions", cover.GetPrintingOptions());
  ApplyIntChange("SPCustomPageWidth2nd", cover.GetCustomWidth());
  ApplyIntChange("SPCustomPageLength2nd", cover.GetCustomLength());
}

void CDlgAddCovers::LoadFromList() {
  const CSP_ListViewDisplayInfo::Elements& elements = List().GetElements();
  if (elements.empty()) return;
  const CSPElement& first = *elements.front();
  const CSPElement& last = *elements.back();
  const bool front = first.GetKind() == kSPFrontCover;
  const bool back = last.GetKind() == kSPBackCover;
  // With a single front cover, first and last are the same element, so front is true, back is
  // false and "FrontOnly" is chosen. With a front cover, an insert and a back cover, both flags
  // are true and the insert is ignored.
  if (front && back) {
    const std::string kind = first.GetCoverOptions();
    // Any other kind leaves "CoverOptions" as it is, while both covers' papers are still loaded.
    if (kind == "BothDifferent" || kind == "Both") ApplyChange("CoverOptions", kind);
    LoadFront(first);
    LoadBack(last);
  } else if (!front) {
    // Neither end is a cover, so no feature is changed.
    if (!back) return;
    ApplyChange("CoverOptions", "BackOnly");
    LoadBack(last);
  } else {
    ApplyChange("CoverOptions", "FrontOnly");
    LoadFront(first);
  }
}

LRESULT CDlgAddCovers::OnInitDialog(CMsgInfo& message) {
  if (m_dataMgr == nullptr) return CDspDlg::OnInitDialog(message);
  PrepareFeatures(kEditTitleString, {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"});
  PostRefreshToParent();
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgAddCovers::OnOK() {
  // Nothing is written before the controls accept what they hold: a
  // refused OK followed by Cancel must find list 0 as it was.
  if (!Validate()) return 0;
  // Covers the stored value has no room for are refused as the other add
  // dialogs refuse too many pages: with the message, the dialog open.
  if (m_dataMgr != nullptr && !List().CoversFit(m_dataMgr)) {
    WString module;
    // The message is still shown when the string module cannot be found, with an empty module
    // name.
    if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
    CCstMessage_90(m_dataMgr, module, m_window, "CoverOptions").ShowWithArgs(4049, 4050);
    return 0;
  }
  // The flag is lowered only once both refusals are past, since either of them leaves the dialog
  // open.
  m_openFlag.Lower();
  if (m_dataMgr == nullptr) {
    EndDialog(m_window, IDOK);
    return 1;
  }
  // The list is stored only after ApplyCoverOptions has returned 0, and the parent's refresh is
  // posted after that, so the request follows the update of the list.
  if (List().ApplyCoverOptions(m_dataMgr) == 0) StoreList();
  PostRefreshToParent();
  EndDialog(m_window, IDOK);
  return 1;
}

}  // namespace Qvpf
