// The device settings tab. Its two account switches ("show the previous
// account settings" for administrators and for users) decide whether the
// print-time user-details dialog starts from the last entries: when an
// apply finds either switch changed, that dialog's entries go back to
// their defaults and are saved for print time, so that no entry made
// under the old rule is offered under the new one.
#pragma once

#include <string>

#include "ui/display/dsptab.h"

namespace Qvpf {

class CTabConfiguration : public CDspTab {
 public:
  using CDspTab::CDspTab;
  ~CTabConfiguration() override = default;

  // Remembers both switches, then the tab's set-up.
  LRESULT OnInitDialog(CMsgInfo& message) override;
  // The reset and save when a switch changed, then the tab's apply.
  LRESULT OnApply() override;

  // Every feature of the user-details dialog's controls whose
  // "DefaultOption" has exactly one value is set to it.
  void ResetUserDetailsEntries();

  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

 private:
  void ReadSwitches(std::string& admin, std::string& user);

  std::string m_previousAdmin;
  std::string m_previousUser;
};

}  // namespace Qvpf
