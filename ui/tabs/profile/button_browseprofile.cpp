/*
 * Turns a click on a browse button into a checked profile path. The button's name picks the
 * profile, and the dialog comes back until CheckProfilePath accepts a file or the user cancels.
 * Only an accepted file is written to the data manager, first as the path and then as the
 * profile's choice.
 */
#include "ui/tabs/profile/button_browseprofile.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/filedlg/commopenfiledlg.h"
#include "ui/display/filedlg/filedlgsupport.h"
#include "ui/display/msginfo.h"
#include "ui/tabs/profile/profilecheck.h"

namespace Qvpf {
namespace {

// Hide read-only, path must exist, file must exist.
constexpr DWORD kBrowseFlags = 0x1804;

WString DescriptionString(IDataMgr* dataMgr, UINT id) {
  WString text;
  if (!dataMgr->LoadDescriptionString(id, text)) text.clear();
  return text;
}

// The profile whose picked file the button chooses; null for another name.
const ProfileFeatures* ProfileOfButton(const std::string& name) {
  if (name == "BTN_C002_Pro_BrowseMonitor") return &kMonitorProfile;
  if (name == "BTN_C002_InputImage") return &kInputImageProfile;
  return nullptr;
}

}  // namespace

LRESULT CButton_BrowseProFile::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  Browse();
  // Browse's result is not used, so the refresh is posted after a cancel too.
  message.PostRefresh();
  return 1;
}

WString CButton_BrowseProFile::ColourFolder() {
  WCHAR system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  // A directory longer than the buffer is not in it: no folder then.
  if (length == 0 || length >= MAX_PATH) return {};
  return WString(system, length) + WSTR("\\Spool\\Drivers\\Color");
}

bool CButton_BrowseProFile::Browse() {
  const ProfileFeatures* profile = ProfileOfButton(m_name);
  if (profile == nullptr) return false;
  CCommOpenFileDlg dialog(m_controlWindow, m_dataMgr);
  dialog.SetFlags(kBrowseFlags);
  // Each pattern is loaded ahead because it serves twice: to build the filter's shown name and as
  // the filter itself.
  const WString profiles = DescriptionString(m_dataMgr, 20377);
  const WString everything = DescriptionString(m_dataMgr, 20378);
  dialog.AddFilter(FilterNameFrom(DescriptionString(m_dataMgr, 20375), profiles), profiles);
  dialog.AddFilter(FilterNameFrom(DescriptionString(m_dataMgr, 20376), everything), everything);
  dialog.SetInitialDir(ColourFolder());
  WString title;
  if (!m_dataMgr->GetFeatureDisplayNameString("ProFileBrowseTitle", title)) title.clear();
  dialog.SetTitle(title);
  // One dialog object serves all rounds, so its filters, folder and title are set up once.
  for (;;) {
    WString folder;
    WString fileName;
    if (!dialog.Show(folder, fileName)) return false;
    // Nothing is put between the two parts, so the folder has to bring its own trailing backslash.
    const WString path = folder + fileName;
    const int32_t result = CheckProfilePath(m_dataMgr, profile->path, path);
    if (IsProfileAccepted(result)) {
      m_dataMgr->SetOptionWide(profile->path, path);
      // The choice is set last, so it names the picked file only once the path is stored.
      m_dataMgr->SetOptionString(profile->profile, kProfileFileOption);
      return true;
    }
    ShowProfileError(m_dataMgr, m_dialog, path, result);
  }
}

}  // namespace Qvpf
