// The edge-erase page ("CTAB_C004_EdgeErase") of its property sheet:
// "IsOpenEdgeErasePropPage" is "True" while it is the sheet's active page.
// A page whose controls refuse to be left stays active with the flag up.
#pragma once

#include <string>

#include "ui/display/dspproppage.h"

namespace Qvpf {

class CPropPageEdgeErase : public CDspPropPage {
 public:
  using CDspPropPage::CDspPropPage;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnSetActive() override;
  LRESULT OnKillActive() override;
};

}  // namespace Qvpf
