// The ICC profile page ("CTAB_C002_ProFileSettings"), a page of the colour
// management sheet. Each time it becomes active, with profile files on, it
// checks the picked files again: a file deleted or replaced since it was
// picked is forgotten, its profile goes back to a built-in choice, and the
// user is told why.
#pragma once

#include <string>

#include "ui/display/dspproppage.h"

namespace Qvpf {

class CDlgProFileSettings : public CDspPropPage {
 public:
  using CDspPropPage::CDspPropPage;
  ~CDlgProFileSettings() override = default;

  // The checks, then the plain activation.
  LRESULT OnSetActive() override;
  // Checks both profiles; their writes bypass the constraint engine.
  void RecheckProfiles();

  // The display factory's maker of the page.
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

}  // namespace Qvpf
