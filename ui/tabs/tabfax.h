// The Fax tab: "IsOpenFaxTab" reads "True" while the tab is the active
// page, for the constraints and controls that differ on it. The flag stays
// "True" while the page refuses to be left.
#pragma once

#include <string>

#include "ui/display/dsptab.h"

namespace Qvpf {

class CTabFax : public CDspTab {
 public:
  using CDspTab::CDspTab;
  ~CTabFax() override = default;

  LRESULT OnSetActive() override;
  LRESULT OnKillActive() override;

  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

}  // namespace Qvpf
