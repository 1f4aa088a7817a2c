#include "ui/specialpages/dlgaddcovers.h"

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "ui/display/dspmessages.h"
#include "ui/specialpages/paper/uicmd_default_sp.h"
#include "ui/specialpages/spregistry.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr UINT kEditTitleString = 54103;

}  // namespace

CDlgAddCovers::CDlgAddCovers(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspDlg(owner, dataMgr, std::move(name), permission),
      m_openFlag(dataMgr, "IsOpenAddCoversDialog", COpenFlag::Life::UntilClosed) {}

CDspBase* CDlgAddCovers::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgAddCovers(owner, dataMgr, name, permission);
}

CSP_ListViewDisplayInfo& CDlgAddCovers::List() {
  const int32_t id = 0;
  return *GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id);
}

void CDlgAddCovers::ApplyChange(const std::string& feature, const std::string& value) {
  if (m_dataMgr == nullptr) return;
  CFinalSolutionsInfo solutions;
  m_dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, feature, value, solutions);
  for (const ConstraintSolution& pair : solutions.GetSolutions()) m_dataMgr->SetOptionString(pair.feature, pair.option);
}

void CDlgAddCovers::ApplyIntChange(const std::string& feature, int32_t value) {
  ApplyChange(feature, std::to_string(value));
}

bool CDlgAddCovers::IsEditRequested() { return List().GetOperation() == kSPOpEdit; }

bool CDlgAddCovers::IsEditingExisting() {
  const CSP_ListViewDisplayInfo::Elements& elements = List().GetElements();
  return !elements.empty() &&
         (elements.front()->GetKind() == kSPFrontCover || elements.back()->GetKind() == kSPBackCover);
}

void CDlgAddCovers::SetTitleStringId(UINT stringId) {
  std::u16string title;
  if (m_dataMgr != nullptr && m_dataMgr->LoadDescriptionString(stringId, title)) m_title = title;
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
  if (front && back) {
    const std::string kind = first.GetCoverOptions();
    if (kind == "BothDifferent" || kind == "Both") ApplyChange("CoverOptions", kind);
    LoadFront(first);
    LoadBack(last);
  } else if (!front) {
    if (!back) return;
    ApplyChange("CoverOptions", "BackOnly");
    LoadBack(last);
  } else {
    ApplyChange("CoverOptions", "FrontOnly");
    LoadFront(first);
  }
}

void CDlgAddCovers::PostRefreshToParent() {
  if (GetParentWindow() != nullptr) PostMessageW(GetParentWindow(), WM_DSP_REFRESH, 0, 0);
}

LRESULT CDlgAddCovers::OnInitDialog(CMsgInfo& message) {
  if (m_dataMgr == nullptr) return CDspDlg::OnInitDialog(message);
  // The layout's rules see the opening of a dialog as "DocProp" "OPEN".
  ApplyChange("DocProp", "OPEN");
  m_openFlag.Raise();
  if (IsEditingExisting()) {
    LoadFromList();
  } else {
    CUICmd_Default_SP(m_dataMgr, m_owner != nullptr ? m_owner->GetUiKind() : kUiKindDocument, m_name).Execute();
    for (const char* flag : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"})
      m_dataMgr->SetOptionString(flag, "Off");
  }
  if (IsEditRequested()) SetTitleStringId(kEditTitleString);
  PostRefreshToParent();
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgAddCovers::OnOK() {
  // Nothing is written before the controls accept what they hold: a
  // refused OK followed by Cancel must find list 0 as it was.
  if (!Validate()) return 0;
  m_openFlag.Lower();
  if (m_dataMgr == nullptr) {
    EndDialog(m_window, IDOK);
    return 1;
  }
  if (List().ApplyCoverOptions(m_dataMgr) == 0) {
    DWORD size = 0;
    const BYTE* value = List().Serialize(&size);
    if (value != nullptr) m_dataMgr->SetValue("SpecialPagesSummary", value, size);
  }
  PostRefreshToParent();
  EndDialog(m_window, IDOK);
  return 1;
}

LRESULT CDlgAddCovers::OnCancel() {
  m_openFlag.Lower();
  return CDspDlg::OnCancel();
}

}  // namespace Qvpf
