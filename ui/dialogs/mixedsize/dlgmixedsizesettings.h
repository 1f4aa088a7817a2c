// The mixed-size settings dialog ("DLG_D010_MixedSizeSettings" and its
// second pattern): mixed-size printing on or off, the partner size of the
// selected paper, how the pages of either size are oriented, and a
// preview. Opening raises "IsOpenMixSizeDialog" through the constraint
// engine, with its messages, so that the description's rules see the
// dialog open; OK (after the controls accept) and Cancel lower it directly.
#pragma once

#include <string>

#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgMixedSizeSettings : public CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  // A control that refuses its value keeps the dialog open, flag raised.
  LRESULT OnOK() override;
  LRESULT OnCancel() override;
};

}  // namespace Qvpf
