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

WString DisplayNameOf(IDataMgr* dataMgr, const char* feature) {
  WString name;
  if (!dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
  return name;
}

}  // namespace

WString JoinFormPath(const WString& folder, const WString& fileName) {
  if (folder.empty()) return fileName;
  const WCHAR last = folder.back();
  if (last == WCH('\\') || last == WCH('/')) return folder + fileName;
  return folder + WCH('\\') + fileName;
}

WString FormNameOf(const WString& fileName) {
  const size_t dot = fileName.rfind(WCH('.'));
  return dot == WString::npos ? fileName : fileName.substr(0, dot);
}

WString CButton_OpenRegisterForm::GetTitleText() {
  SetTitleStringId(kOpeningSuffixString);
  return CCtrlBase::GetTitleText();
}

bool CButton_OpenRegisterForm::AskForFormFile(WString& path, WString& fileName) {
  CCommOpenFileDlg_SubmitForm dialog(m_controlWindow, m_dataMgr);
  // The pattern is a description text: it replaces the first "%s" as it
  // stands and is never read as a format itself.
  const WString pattern = DisplayNameOf(m_dataMgr, "FormBrowseFilter");
  WString label;
  if (!m_dataMgr->LoadDescriptionString(kFormFilterString, label)) label.clear();
  dialog.AddFilter(FilterNameFrom(label, pattern), pattern);
  WString initialFolder;
  if (FAILED(m_dataMgr->GetOptionWide("FormFolder", initialFolder))) initialFolder.clear();
  dialog.SetInitialDir(initialFolder);
  dialog.SetTitle(DisplayNameOf(m_dataMgr, "FormBrowseTitle"));
  DWORD flags = kPathMustExist | kFileMustExist;
  if (!IsVistaOrLater()) flags |= kHideReadOnly;
  dialog.SetFlags(flags);

  WString folder;
  WString name;
  if (!dialog.Show(folder, name)) return false;
  WString full = JoinFormPath(folder, name);
  // A path the platform cannot open would only fail inside the job; it is
  // refused before the job starts.
  if (full.empty() || full.size() > static_cast<size_t>(kPathLengthLimit)) return false;
  path = std::move(full);
  fileName = std::move(name);
  return true;
}

bool CButton_OpenRegisterForm::RegisterForm(const WString& path) {
  CUICmd_RegisterForm command(m_dataMgr, m_dialog, path);
  return command.Execute() != 0;
}

LRESULT CButton_OpenRegisterForm::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  WString path;
  WString fileName;
  if (!AskForFormFile(path, fileName)) return 0;
  if (!RegisterForm(path)) return 0;
  WString module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  CCstMessage_Completed completed(m_dataMgr, module, m_dialog);
  if (completed.ShowForName(fileName) != IDOK) return 0;
  const WString form = FormNameOf(fileName);
  // The wide form takes no empty text (a file named ".prn"): an empty one
  // is set as an empty option.
  if (form.empty()) m_dataMgr->SetOptionString("FormOverlayName", "");
  else m_dataMgr->SetOptionWide("FormOverlayName", form);
  message.PostRefresh();
  return 0;
}

}  // namespace Qvpf
