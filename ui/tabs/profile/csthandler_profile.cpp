/*
 * Ties the check of picked profile files to the constraint engine in two steps. EvaluateOption
 * marks a change whose file fails as silent, and ResolveChange checks again, clears the path,
 * tells the user and adds the default choice to the solutions. The derived handlers supply only
 * CheckFor, which decides whether the requested change concerns a profile, and both leave the file
 * itself to CheckPickedFile.
 */
#include "ui/tabs/profile/csthandler_profile.h"

#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {
namespace {

constexpr int32_t kSilentChange = 1;
constexpr const ProfileFeatures* kProfiles[] = {&kMonitorProfile, &kInputImageProfile};

}  // namespace

CCstHandler_ProFile::CCstHandler_ProFile(ICstHandler* base, IDataMgr* dataMgr, HWND dialog)
    : CCstHandler_Override(base), m_dataMgr(dataMgr), m_dialog(dialog) {}

bool CCstHandler_ProFile::EvaluateOption(const void* reserved, int32_t reservedValue, const std::string& feature,
                                         const std::string& option, CWhyCstInfo& why) {
  if (!CCstHandler_Override::EvaluateOption(reserved, reservedValue, feature, option, why)) return false;
  for (const ProfileFeatures* profile : kProfiles) {
    // One failing profile is enough to mark the change; ResolveChange later goes through both.
    if (CheckFor(*profile, feature, option) != 0) {
      why.SetKind(kSilentChange);
      break;
    }
  }
  return true;
}

bool CCstHandler_ProFile::ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                                        const std::string& option, CFinalSolutionsInfo& solutions) {
  if (!m_dataMgr->ResolveChangeWithLayoutRules(reserved, reservedValue, feature, option, solutions)) return false;
  for (const ProfileFeatures* profile : kProfiles) {
    // The path is read before it is cleared below, as the message still needs its file name.
    const WString path = GetProfilePath(m_dataMgr, *profile);
    const int32_t result = CheckFor(*profile, feature, option);
    if (result == 0) continue;
    m_dataMgr->SetOptionString(profile->path, "");
    ShowProfileError(m_dataMgr, m_dialog, path, result);
    std::vector<std::string> defaults;
    // Without a readable default the path is still cleared and the message shown, but no choice is
    // added.
    if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(profile->profile, "DefaultOption", defaults)) &&
        !defaults.empty())
      solutions.AddSolution(profile->profile, defaults.front());
  }
  return true;
}

int32_t CCstHandler_ProFile::CheckPickedFile(const ProfileFeatures& profile) {
  const WString path = GetProfilePath(m_dataMgr, profile);
  // With no path there is nothing to reject, so the result is 0, where CheckProfilePath would give
  // kProfileBadPath.
  if (path.empty()) return 0;
  const int32_t result = CheckProfilePath(m_dataMgr, profile.path, path);
  // The accepted codes 1 and 2 become 0, because the callers take any other value as a failure.
  return IsProfileAccepted(result) ? 0 : result;
}

int32_t CCstHandler_ProFile_RadioButtons::CheckFor(const ProfileFeatures& profile, const std::string& feature,
                                                   const std::string& option) {
  if (feature != "ProFileSettings" || option != "ICCFile") return 0;
  // The request names the radio group's option, so the profile's own choice has to be read from
  // the data manager.
  if (!HasCurrentOption(m_dataMgr, profile.profile, kProfileFileOption)) return 0;
  return CheckPickedFile(profile);
}

int32_t CCstHandler_ProFile_ComboBox::CheckFor(const ProfileFeatures& profile, const std::string& feature,
                                               const std::string& option) {
  // Here the choice itself is changing, so the requested option is compared and not the current
  // one.
  if (feature != profile.profile || option != kProfileFileOption) return 0;
  return CheckPickedFile(profile);
}

void InstallProfileAdapter(CCtrlBase& control, ICstHandler* handler) {
  IDataMgr* dataMgr = control.GetDataMgr();
  std::string feature;
  if (!dataMgr->GetFeature(control.GetName(), feature)) feature.clear();
  control.SetDspInfo(CreateDspInfo(dataMgr, feature, handler));
}

}  // namespace Qvpf
