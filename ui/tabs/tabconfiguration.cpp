/*
 * Resets the user-details entries when an apply finds that either account switch differs from its
 * remembered value. OnInitDialog takes the first snapshot of the switches; OnApply reads them
 * again, compares and, on a difference, resets the entries, saves and takes a new snapshot. The
 * base class's apply follows in either case.
 */
#include "ui/tabs/tabconfiguration.h"

#include <list>
#include <stdexcept>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr char kAdminSwitch[] = "DisplayPreviousAccountSettings_Admin";
constexpr char kUserSwitch[] = "DisplayPreviousAccountSettings_User";
constexpr char kUserDetailsDialog[] = "DLG_D030_EnterUserDetails";
constexpr SettingsOccasion kOccasionPrintTime = 4;

}  // namespace

void CTabConfiguration::ReadSwitches(std::string& admin, std::string& user) {
  // A switch that cannot be read counts as empty text, so one that fails both times compares equal
  // and causes no reset.
  if (!ReadOption(kAdminSwitch, admin)) admin.clear();
  if (!ReadOption(kUserSwitch, user)) user.clear();
}

LRESULT CTabConfiguration::OnInitDialog(CMsgInfo& message) {
  ReadSwitches(m_previousAdmin, m_previousUser);
  return CDspTab::OnInitDialog(message);
}

void CTabConfiguration::ResetUserDetailsEntries() {
  std::list<std::string> controls;
  // A layout without the dialog has no entries to reset.
  try {
    if (!m_dataMgr->EnumLayout(kUserDetailsDialog, controls, false)) return;
  } catch (const std::invalid_argument&) {
    return;
  }
  for (const std::string& control : controls) {
    std::vector<std::string> features;
    if (!m_dataMgr->GetFeatureList(control, features)) continue;
    for (const std::string& feature : features) {
      std::vector<std::string> defaults;
      // A feature with no default, or with several, keeps its present value.
      if (FAILED(m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults)) || defaults.size() != 1)
        continue;
      m_dataMgr->SetOptionString(feature, defaults.front());
    }
  }
}

LRESULT CTabConfiguration::OnApply() {
  if (m_dataMgr != nullptr) {
    std::string admin, user;
    ReadSwitches(admin, user);
    if (admin != m_previousAdmin || user != m_previousUser) {
      ResetUserDetailsEntries();
      // The save follows the reset so that it stores the defaults and not the old entries.
      m_dataMgr->SaveSettings(m_owner != nullptr ? m_owner->GetPrinter() : m_dataMgr->GetPrinterHandle(),
                              kOccasionPrintTime);
      // Without the new snapshot, the next apply would reset again and discard entries made since.
      m_previousAdmin = admin;
      m_previousUser = user;
    }
  }
  return CDspTab::OnApply();
}

CDspBase* CTabConfiguration::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                    const std::string& name) {
  return new CTabConfiguration(owner, dataMgr, name, permission);
}

}  // namespace Qvpf
