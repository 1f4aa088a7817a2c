/*
 * Lets the user pick a form file and stores its folder and extensionless name as two options.
 * OnCommand calls Browse, which repeats the dialog until IsValidForm accepts the pair or the user
 * cancels, and writes nothing before that. The button's own name decides which name feature is
 * checked and filled, and whether the file must exist.
 */
#include "ui/tabs/entry/button_browseform.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/util/osversion.h"
#include "jobheader/checkstringcode.h"
#include "ui/display/filedlg/commopenfiledlg.h"
#include "ui/display/filedlg/filedlgsupport.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

constexpr DWORD kPathMustExist = 0x800;
constexpr DWORD kFileMustExist = 0x1000;
constexpr DWORD kHideReadOnly = 0x4;

WString DisplayNameOf(IDataMgr* dataMgr, const char* feature) {
  WString name;
  if (!dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
  return name;
}

// A failed query leaves the list empty, so PathLengthLimit still decides the limit.
size_t MaxLengthOf(IDataMgr* dataMgr, const char* feature) {
  std::vector<std::string> values;
  if (FAILED(dataMgr->GetFeatureAttributeList(feature, "*MaxLength:", values))) values.clear();
  return static_cast<size_t>(PathLengthLimit(values));
}

// The wide form takes no empty text: an empty one is set as an empty
// option, so that a name cut to nothing (a file named ".prn") replaces the
// old one.
void SetText(IDataMgr* dataMgr, const char* feature, const WString& text) {
  if (text.empty()) dataMgr->SetOptionString(feature, "");
  else dataMgr->SetOptionWide(feature, text);
}

}  // namespace

const char* CButton_BrowseForm::GetNameFeature() const {
  // Any button name other than "BTN_D047_Browse" selects the overlay feature.
  return m_name == "BTN_D047_Browse" ? "FormName" : "FormOverlayName";
}

LRESULT CButton_BrowseForm::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  Browse();
  // Posted after a cancelled dialog too, as the result of Browse is not looked at.
  message.PostRefresh();
  return 1;
}

bool CButton_BrowseForm::IsValidForm(const WString& folder, const WString& name) {
  // An empty pair passes here, but Browse stores nothing for it and returns false.
  if (folder.empty() && name.empty()) return true;
  if (folder.size() > MaxLengthOf(m_dataMgr, "FormFolder")) return false;
  const CCheckStringCode checker(m_dataMgr->GetDeviceModelMgr(), GetNameFeature());
  if (!checker.CheckString(name, true)) return false;
  return name.size() <= MaxLengthOf(m_dataMgr, GetNameFeature());
}

bool CButton_BrowseForm::Browse() {
  CCommOpenFileDlg dialog(m_controlWindow, m_dataMgr);
  const WString pattern = DisplayNameOf(m_dataMgr, "FormBrowseFilter");
  WString filterName;
  if (!m_dataMgr->LoadDescriptionString(20413, filterName)) filterName.clear();
  dialog.AddFilter(FilterNameFrom(filterName, pattern), pattern);
  WString initialFolder;
  if (FAILED(m_dataMgr->GetOptionWide("FormFolder", initialFolder))) initialFolder.clear();
  dialog.SetInitialDir(initialFolder);
  dialog.SetTitle(DisplayNameOf(m_dataMgr, "FormBrowseTitle"));
  // A form name may belong to a file that is not there, so that button asks for an existing path
  // alone; an overlay must be an existing file.
  DWORD flags = m_name == "BTN_D047_Browse" ? kPathMustExist : kPathMustExist | kFileMustExist;
  if (!IsVistaOrLater()) flags |= kHideReadOnly;
  dialog.SetFlags(flags);

  WString folder;
  WString name;
  for (;;) {
    if (!dialog.Show(folder, name)) break;
    // The form's name is the file's name without its extension.
    if (const size_t dot = name.rfind(WCH('.')); dot != WString::npos) name.erase(dot);
    if (IsValidForm(folder, name)) break;
    WString module;
    if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
    CCstMessage_48(m_dataMgr, module, m_dialog).Show();
    // The refused pair is dropped before the dialog opens again. Otherwise a cancel there could
    // leave it in place, pass the empty test after the loop and store it.
    folder.clear();
    name.clear();
  }
  // Both must be empty to count as a cancel: a file named ".prn" in a folder has an empty name and
  // is still stored if IsValidForm accepts it.
  if (folder.empty() && name.empty()) return false;
  SetText(m_dataMgr, "FormFolder", folder);
  SetText(m_dataMgr, GetNameFeature(), name);
  return true;
}

}  // namespace Qvpf
