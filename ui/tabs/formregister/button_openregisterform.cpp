#include "ui/tabs/formregister/button_openregisterform.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/osversion.h"
#include "ui/commands/registerform.h"
#include "ui/display/filedlg/filedlgsupport.h"
#include "ui/display/msginfo.h"
#include "ui/tabs/formregister/commopenfiledlg_submitform.h"
#include "ui/tabs/formregister/cstmessage_completed.h"

namespace Qvpf {
namespace {

constexpr DWORD kPathMustExist = 0x800;
constexpr DWORD kFileMustExist = 0x1000;
constexpr DWORD kHideReadOnly = 0x4;
// The description's string whose "%s" the filter's pattern replaces.
constexpr UINT kFormFilterString = 20413;

std::u16string DisplayNameOf(IDataMgr* dataMgr, const char* feature) {
  std::u16string name;
  if (!dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
  return name;
}

}  // namespace

std::u16string JoinFormPath(const std::u16string& folder, const std::u16string& fileName) {
  if (folder.empty()) return fileName;
  const char16_t last = folder.back();
  if (last == u'\\' || last == u'/') return folder + fileName;
  return folder + u'\\' + fileName;
}

std::u16string FormNameOf(const std::u16string& fileName) {
  const size_t dot = fileName.rfind(u'.');
  return dot == std::u16string::npos ? fileName : fileName.substr(0, dot);
}

std::u16string CButton_OpenRegisterForm::GetTitleText() {
  SetTitleStringId(kOpeningSuffixString);
  return CCtrlBase::GetTitleText();
}

bool CButton_OpenRegisterForm::AskForFormFile(std::u16string& path, std::u16string& fileName) {
  CCommOpenFileDlg_SubmitForm dialog(m_controlWindow, m_dataMgr);
  // The pattern is a description text: it replaces the first "%s" as it
  // stands and is never read as a format itself.
  const std::u16string pattern = DisplayNameOf(m_dataMgr, "FormBrowseFilter");
  std::u16string label;
  if (!m_dataMgr->LoadDescriptionString(kFormFilterString, label)) label.clear();
  dialog.AddFilter(FilterNameFrom(label, pattern), pattern);
  std::u16string initialFolder;
  if (FAILED(m_dataMgr->GetOptionWide("FormFolder", initialFolder))) initialFolder.clear();
  dialog.SetInitialDir(initialFolder);
  dialog.SetTitle(DisplayNameOf(m_dataMgr, "FormBrowseTitle"));
  DWORD flags = kPathMustExist | kFileMustExist;
  if (!IsVistaOrLater()) flags |= kHideReadOnly;
  dialog.SetFlags(flags);

  std::u16string folder;
  std::u16string name;
  if (!dialog.Show(folder, name)) return false;
  std::u16string full = JoinFormPath(folder, name);
  // A path the platform cannot open would only fail inside the job; it is
  // refused before the job starts.
  if (full.empty() || full.size() > static_cast<size_t>(kPathLengthLimit)) return false;
  path = std::move(full);
  fileName = std::move(name);
  return true;
}

bool CButton_OpenRegisterForm::RegisterForm(const std::u16string& path) {
  CUICmd_RegisterForm command(m_dataMgr, m_dialog, path);
  return command.Execute() != 0;
}

LRESULT CButton_OpenRegisterForm::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  std::u16string path;
  std::u16string fileName;
  if (!AskForFormFile(path, fileName)) return 0;
  if (!RegisterForm(path)) return 0;
  std::u16string module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  CCstMessage_Completed completed(m_dataMgr, module, m_dialog);
  if (completed.ShowForName(fileName) != IDOK) return 0;
  const std::u16string form = FormNameOf(fileName);
  // The wide form takes no empty text (a file named ".prn"): an empty one
  // is set as an empty option.
  if (form.empty()) m_dataMgr->SetOptionString("FormOverlayName", "");
  else m_dataMgr->SetOptionWide("FormOverlayName", form);
  message.PostRefresh();
  return 0;
}

}  // namespace Qvpf
