// The About dialog ("DLG_D029_About"): a plain layout dialog whose line
// above the buttons goes away in the "pfsst_NewCI" look, where the texts
// stand on the logo itself.
#pragma once

#include <string>

#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgAbout : public CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  ~CDlgAbout() override = default;

  LRESULT OnActivated(CMsgInfo& message) override;

  // The display factory's entry.
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

}  // namespace Qvpf
