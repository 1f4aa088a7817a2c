// The Special Pages tab. Entering it brings the special-page constraint
// manager and the document's list up to date; leaving it runs the
// special-page rules, whose flag features the description's constraints
// read on the other tabs (the rules run at no other moment of the tab).
#pragma once

#include <string>

#include "ui/display/dsptab.h"

namespace Qvpf {

class CTabSepcialPage : public CDspTab {
 public:
  CTabSepcialPage(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDspTab(owner, dataMgr, std::move(name), permission) {}
  ~CTabSepcialPage() override = default;

  // The constraint manager's lists afresh, then list 0 from
  // "SpecialPagesSummary", then the tab's own activation.
  LRESULT OnSetActive() override;
  // The special-page rules over list 0, then the tab's validation, whose
  // answer this is.
  LRESULT OnKillActive() override;

  // The display factory's entry.
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

}  // namespace Qvpf
