/*
 * Sets up the dialog's keys from the document's current paper and, on OK, turns them back into a
 * paper choice. OnInitDialog fills the keys through InitializeKeys; the controls then work on the
 * keys alone until OnOK validates and calls ApplyChoice. That either selects a stored form or
 * makes the entered size a custom page, and a false result keeps the dialog open.
 */
#include "ui/dialogs/customform/dlgcustomform.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/paper/form.h"
#include "ui/checks/postercheck.h"
#include "ui/dialogs/customform/customformkeys.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr DWORD kSelectablePapers = 28;

}  // namespace

CDlgCustomForm::CDlgCustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspDlg(owner, dataMgr, std::move(name), permission),
      m_forms(dataMgr != nullptr ? GetFormRegistry(dataMgr->GetDeviceModelMgr()) : nullptr) {}

CDspBase* CDlgCustomForm::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgCustomForm(owner, dataMgr, name, permission);
}

// Without an owner the dialog counts as an ordinary one, with OK working.
bool CDlgCustomForm::IsDeviceSheet() { return m_owner != nullptr && m_owner->GetUiKind() == kUiKindDevice; }

void CDlgCustomForm::InitializeKeys() {
  if (m_dataMgr == nullptr) return;
  std::string paper;
  if (FAILED(m_dataMgr->GetOptionString("PaperSize", paper))) paper.clear();
  FormRecord form;
  if (m_forms != nullptr && !paper.empty() && m_forms->FindFormByOptionName(paper, form)) {
    SetCustomFormKeys(m_dataMgr, form);
    return;
  }
  // The defaults go in first, so a custom page size that cannot be read leaves the default in its
  // place.
  ClearCustomFormKeys(m_dataMgr);
  if (paper == "SpecifySize") {
    int32_t width = 0, length = 0;
    if (SUCCEEDED(m_dataMgr->GetOptionInt("CustomPageWidth", width))) m_dataMgr->SetOptionInt("CustomFormWidth", width);
    if (SUCCEEDED(m_dataMgr->GetOptionInt("CustomPageLength", length)))
      m_dataMgr->SetOptionInt("CustomFormLength", length);
  }
  // ClearCustomFormKeys leaves this key alone, so it is set here, before the early return for
  // device sheets.
  m_dataMgr->SetOptionString("AddCustomForm", "Off");
  if (IsDeviceSheet() || m_forms == nullptr) return;
  const int32_t shared = m_forms->CountCommonForms();
  // Compared unsigned, so a limit of -1 never fills up: 3 < 4294967295. Only the shared forms
  // count here; when they are full the box starts cleared even if per-user forms have room.
  if (static_cast<uint32_t>(shared) < static_cast<uint32_t>(m_forms->GetMaxCommonForms(m_dataMgr->GetDeviceModelMgr())))
    m_dataMgr->SetOptionString("AddCustomForm", "On");
  // Level 1 means the database cannot be written, so the sharing that ClearCustomFormKeys turned
  // on is withdrawn.
  if (m_forms->CanWriteFormsDatabase() == 1) m_dataMgr->SetOptionString("ShareCustomForm", "Off");
}

LRESULT CDlgCustomForm::OnInitDialog(CMsgInfo& message) {
  // Done before the base class runs, so that whatever it reads from the keys is already the
  // starting state.
  InitializeKeys();
  return CDspDlg::OnInitDialog(message);
}

bool CDlgCustomForm::ApplyChoice() {
  if (!CheckCustomFormWidthLength(m_dataMgr, GetParentWindow())) {
    // The check may have swapped width and length in the keys; the refresh brings them to the
    // screen.
    CMsgInfo(0, 0, 0, m_window).PostRefresh();
    return false;
  }
  std::string selected;
  if (FAILED(m_dataMgr->GetOptionString("CustomFormListView", selected))) return false;
  ICstHandler* handler = m_dataMgr->GetCstHandler();
  if (selected != "None") {
    std::vector<std::string> papers;
    // A selected form that is not among the papers on offer leaves "PaperSize" unchanged, while
    // the steps after it still run.
    if (SUCCEEDED(m_dataMgr->GetOptionNames("PaperSize", papers, kSelectablePapers)) &&
        std::find(papers.begin(), papers.end(), selected) != papers.end())
      m_dataMgr->ChangeOptionWithMessages("PaperSize", selected, handler, m_window);
    m_dataMgr->ChangeOptionWithMessages("IsCustomDlgReadyToClose", "True", handler, m_window);
    // Reset at once, so the next OK is again a change from "False" to "True".
    m_dataMgr->SetOptionString("IsCustomDlgReadyToClose", "False");
    std::string output;
    // The output paper is set to its own current value to send it through the constraints again,
    // now against the new paper.
    if (SUCCEEDED(m_dataMgr->GetOptionString("OutputPaperSize", output)))
      m_dataMgr->ChangeOptionWithMessages("OutputPaperSize", output, handler, m_window);
  } else {
    // Anything but OK ends here, before a paper setting has been touched.
    if (CCstMessage_102(m_dataMgr, StringModule(m_dataMgr), m_window).ShowWithArgs(4085, 4086) != IDOK) return false;
    int32_t width = 0, length = 0;
    if (SUCCEEDED(m_dataMgr->GetOptionInt("CustomFormWidth", width)) &&
        SUCCEEDED(m_dataMgr->GetOptionInt("CustomFormLength", length))) {
      // Both sizes go in before the paper becomes "SpecifySize", so rules that run on the paper
      // change find the new size.
      m_dataMgr->ChangeOptionIntWithMessages("CustomPageWidth", width, handler, m_window);
      m_dataMgr->ChangeOptionIntWithMessages("CustomPageLength", length, handler, m_window);
      m_dataMgr->ChangeOptionWithMessages("PaperSize", "SpecifySize", handler, m_window);
    }
  }
  CCstPosterChecker poster(m_dataMgr, m_window);
  poster.Check("PaperSize", "SpecifySize");
  poster.ShowMessage("PaperSize", "SpecifySize");
  return true;
}

LRESULT CDlgCustomForm::OnOK() {
  // Device property sheets have no OK: an Enter there confirms nothing.
  if (IsDeviceSheet() || m_dataMgr == nullptr) return 0;
  if (!Validate()) return 0;
  if (!ApplyChoice()) return 0;
  EndDialog(m_window, IDOK);
  return 1;
}

}  // namespace Qvpf
