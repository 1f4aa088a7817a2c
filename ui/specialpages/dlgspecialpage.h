// The special pages in a dialog ("DLG_D045_SpecialPages"), with the
// controls of the Special Pages tab: it shows the stored special pages at
// every opening, and leaves the special-page rule flags consistent with
// list 0 when it is confirmed.
#pragma once

#include <string>

#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgSepcialPage : public CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  // List 0 reloaded from "SpecialPagesSummary", then the base opening.
  LRESULT OnInitDialog(CMsgInfo& message) override;
  // The controls validated, then the special-page rules over list 0; the
  // dialog closes whatever the rules found.
  LRESULT OnOK() override;
};

}  // namespace Qvpf
