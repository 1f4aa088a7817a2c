/*
 * Repeats the profile check on each activation of the page. OnSetActive runs RecheckProfiles
 * before the base activation, so that step already finds any choice that was reset.
 */
#include "platform/wstring.h"
#include "ui/tabs/profile/dlgprofilesettings.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/tabs/profile/profilecheck.h"

namespace Qvpf {

CDspBase* CDlgProFileSettings::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                      const std::string& name) {
  return new CDlgProFileSettings(owner, dataMgr, name, permission);
}

LRESULT CDlgProFileSettings::OnSetActive() {
  RecheckProfiles();
  return CDspPropPage::OnSetActive();
}

void CDlgProFileSettings::RecheckProfiles() {
  if (m_dataMgr == nullptr || !HasCurrentOption(m_dataMgr, "ProFileSettings", "ICCFile")) return;
  for (const ProfileFeatures* profile : {&kMonitorProfile, &kInputImageProfile}) {
    const WString path = GetProfilePath(m_dataMgr, *profile);
    // A path kept while another choice is current is left alone, even if its file is gone.
    if (path.empty() || !HasCurrentOption(m_dataMgr, profile->profile, kProfileFileOption)) continue;
    const int32_t result = CheckProfilePath(m_dataMgr, profile->path, path);
    if (IsProfileAccepted(result)) continue;
    // Path and choice are both reset before the message, which uses the copy of the path read
    // above.
    m_dataMgr->SetOptionString(profile->path, "");
    m_dataMgr->SetOptionString(profile->profile, profile->fallback);
    ShowProfileError(m_dataMgr, GetParent(m_window), path, result);
  }
}

}  // namespace Qvpf
