/*
 * Splits the button's behaviour on one test, user mode without permission. Where it holds, the
 * base's permission step is skipped and a run resets a fixed list of features; elsewhere both
 * overrides hand over to CButton. The test is made afresh at each call, so both follow a mode that
 * changes while the dialog is open.
 */
#include "platform/wstring.h"
#include "ui/dialogs/accounting/button_defaultaccounting.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

bool CButton_DefaultAccounting::IsUserModeWithoutPermission() {
  // A null owner counts as having permission and an unreadable mode as not being user mode, so
  // either leaves the base's behaviour in force.
  if (m_owner == nullptr || m_owner->MayChangeSettings()) return false;
  std::string mode;
  return SUCCEEDED(m_dataMgr->GetOptionString("AccountMode", mode)) && mode == "User";
}

DisplayState CButton_DefaultAccounting::ApplyPermissionState(DisplayState state) {
  if (IsUserModeWithoutPermission()) return state;
  return CButton::ApplyPermissionState(state);
}

void CButton_DefaultAccounting::RunDefaults() {
  if (!IsUserModeWithoutPermission()) {
    CButton::RunDefaults();
    return;
  }
  static const char* const kOptions[] = {"AccountPopup_User", "DisplayPreviousAccountSettings_User",
                                         "HideJobOwnerName_User", "HideAccountID_User", "SpecifyJobOwnerName_User"};
  for (const char* feature : kOptions) {
    std::vector<std::string> defaults;
    std::string current;
    // A feature without a default keeps its value, and one already at its default is not written
    // again.
    if (FAILED(m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults)) || defaults.empty()) continue;
    if (SUCCEEDED(m_dataMgr->GetOptionString(feature, current)) && current == defaults.front()) continue;
    m_dataMgr->SetOptionString(feature, defaults.front());
  }
  static const char* const kTexts[] = {"JobOwnerName_User", "JobOwnerNamePassword_User", "AccountID_User",
                                       "BillingID_User", "BillingIDPassword_User"};
  // The device model may refuse an empty wide text; the narrow set stores
  // the same empty value.
  for (const char* feature : kTexts)
    if (FAILED(m_dataMgr->SetOptionWide(feature, WSTR("")))) m_dataMgr->SetOptionString(feature, "");
}

}  // namespace Qvpf
