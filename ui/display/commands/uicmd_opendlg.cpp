#include "ui/display/commands/uicmd_opendlg.h"

#include <memory>
#include <utility>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/util/edgeguard.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/display/dsppropsheet.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

namespace {

// The detail of each job-type dialog without which its job type cannot be
// printed; empty for a dialog that has none.
const char* JobTypeKeyFeature(const std::string& dialogName) {
  if (dialogName == "DLG_D047_CreateBackgroundForm") return "FormName";
  if (dialogName == "DLG_D002_SecurePrint" || dialogName == "DLG_D003_SamplePrint") return "SecurePrintUserID";
  return "";
}

// The restored option of a feature chosen again through the constraints.
void ChooseAgain(IDataMgr* dataMgr, const char* feature, HWND parent) {
  std::string option;
  if (FAILED(dataMgr->GetOptionString(feature, option))) return;
  dataMgr->ChangeOptionWithMessages(feature, option, dataMgr->GetCstHandler(), parent);
}

// With the text feature `entry` empty (or unreadable), the change of
// `switchFeature` to "Off" resolved with the layout's rules and every pair
// of the result set.
void SwitchOffWithoutEntry(IDataMgr* dataMgr, const char* entry, const char* switchFeature) {
  WString text;
  if (FAILED(dataMgr->GetOptionWide(entry, text))) text.clear();
  if (!text.empty()) return;
  CFinalSolutionsInfo solutions;
  if (!dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, switchFeature, "Off", solutions)) return;
  for (const ConstraintSolution& pair : solutions.GetSolutions()) dataMgr->SetOptionString(pair.feature, pair.option);
}

}  // namespace

CUICmd_OpenDlg::CUICmd_OpenDlg(CDspDlg* dialog, IDataMgr* dataMgr)
    : m_dialog(dialog), m_backup(dataMgr), m_dataMgr(dataMgr) {}

bool CUICmd_OpenDlg::IsCancelled(INT_PTR result) { return result == IDCANCEL || result == -1 || result == 0; }

INT_PTR CUICmd_OpenDlg::RunDialog(bool& cancelled) {
  m_backup.Execute();
  const INT_PTR result = m_dialog->DoModal();
  cancelled = IsCancelled(result);
  if (cancelled) m_backup.Restore();
  m_backup.Release();
  return result;
}

int32_t CUICmd_OpenDlg::Execute() {
  if (m_dialog == nullptr) return 0;
  bool cancelled = false;
  return static_cast<int32_t>(RunDialog(cancelled));
}

CUICmd_OpenDlg_JobType::CUICmd_OpenDlg_JobType(CDspDlg* dialog, IDataMgr* dataMgr, std::string dialogName)
    : CUICmd_OpenDlg(dialog, dataMgr), m_dialogName(std::move(dialogName)) {}

int32_t CUICmd_OpenDlg_JobType::Execute() {
  if (m_dialog == nullptr) return 0;
  bool cancelled = false;
  const INT_PTR result = RunDialog(cancelled);
  const std::string key = JobTypeKeyFeature(m_dialogName);
  if (cancelled && !key.empty() && m_dataMgr != nullptr) {
    // A detail that cannot be read is as missing as an empty one.
    WString value;
    m_dataMgr->GetOptionWide(key, value);
    if (value.empty()) m_dataMgr->SetOptionString("JobType", "NormalPrint");
  }
  return static_cast<int32_t>(result);
}

CUICmd_OpenDlg_CustomPaperSize::CUICmd_OpenDlg_CustomPaperSize(CDspDlg* dialog, IDataMgr* dataMgr, HWND parent)
    : CUICmd_OpenDlg(dialog, dataMgr), m_parent(parent) {}

int32_t CUICmd_OpenDlg_CustomPaperSize::Execute() {
  if (m_dialog == nullptr) return 0;
  bool cancelled = false;
  const INT_PTR result = RunDialog(cancelled);
  if (cancelled && m_dataMgr != nullptr) {
    ChooseAgain(m_dataMgr, "PaperSize", m_parent);
    // The dialog's closing rules run once more, then the dialog counts as
    // closed.
    m_dataMgr->ChangeOptionWithMessages("IsCustomDlgReadyToClose", "True", m_dataMgr->GetCstHandler(), m_parent);
    m_dataMgr->SetOptionString("IsCustomDlgReadyToClose", "False");
    ChooseAgain(m_dataMgr, "OutputPaperSize", m_parent);
  }
  return static_cast<int32_t>(result);
}

int32_t CUICmd_OpenDlg_EmailJobConfirmation::Execute() {
  if (m_dialog == nullptr) return 0;
  bool cancelled = false;
  const INT_PTR result = RunDialog(cancelled);
  if (cancelled && m_dataMgr != nullptr) SwitchOffWithoutEntry(m_dataMgr, "EMailAddress", "MailNotify");
  return static_cast<int32_t>(result);
}

int32_t CUICmd_OpenDlg_SpecifyURL::Execute() {
  if (m_dialog == nullptr) return 0;
  bool cancelled = false;
  const INT_PTR result = RunDialog(cancelled);
  if (m_dataMgr != nullptr) SwitchOffWithoutEntry(m_dataMgr, "SpecifyURL", "LaunchWebBrowser");
  return static_cast<int32_t>(result);
}

CUICmd_OpenPropSheet::CUICmd_OpenPropSheet(CDspPropSheet* sheet, IDataMgr* dataMgr, std::string feature)
    : CUICmd_OpenDlg(sheet, dataMgr), m_sheet(sheet), m_feature(std::move(feature)) {}

int32_t CUICmd_OpenPropSheet::Execute() {
  if (m_sheet == nullptr) return 0;
  // "*Action:" names the action, the sheet and the page to open at.
  std::vector<std::string> action;
  if (m_dataMgr != nullptr && SUCCEEDED(m_dataMgr->GetFeatureAttributeList(m_feature, "*Action:", action)) &&
      action.size() == 3)
    m_sheet->SetStartPage(action[2]);
  bool cancelled = false;
  return static_cast<int32_t>(RunDialog(cancelled));
}

INT_PTR OpenLayoutDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& dialogName, HWND parent,
                         HWND messageOwner) {
  const bool permission = owner != nullptr && owner->MayChangeSettings();
  const std::unique_ptr<CDspBase> display(CDspCreator::CreateDialog(owner, dataMgr, permission, dialogName));
  auto* dialog = dynamic_cast<CDspDlg*>(display.get());
  if (dialog == nullptr) {
    // The control that asked gets 0, the answer for a dialog not shown.
    ReportEdgeFault(dialogName.c_str(), "the layout has no such dialog; it is not opened");
    return 0;
  }
  dialog->SetParentWindow(parent);
  // Each dialog runs in the command that undoes it on cancel and does the
  // follow-ups its settings need.
  if (dialogName == "DLG_D002_SecurePrint" || dialogName == "DLG_D003_SamplePrint" ||
      dialogName == "DLG_D047_CreateBackgroundForm")
    return CUICmd_OpenDlg_JobType(dialog, dataMgr, dialogName).Execute();
  if (dialogName == "DLG_D052_CustomForm" || dialogName == "DLG_D007_AdvancedPaperSelection")
    return CUICmd_OpenDlg_CustomPaperSize(dialog, dataMgr, messageOwner).Execute();
  if (dialogName == "DLG_D075_EnterURL") return CUICmd_OpenDlg_SpecifyURL(dialog, dataMgr).Execute();
  return CUICmd_OpenDlg(dialog, dataMgr).Execute();
}

}  // namespace Qvpf
