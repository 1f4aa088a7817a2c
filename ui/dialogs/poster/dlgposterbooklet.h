// The poster and booklet dialog ("DLG_D061_PosterBooklet" and its variants
// with the trimmer and with creep): no special layout, a poster or a
// booklet. "IsOpenPosterBookletDialog" is "True" from its start until the
// dialog object is deleted; its controls always have tool tips.
#pragma once

#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgPosterBooklet : public CDspDlg {
 public:
  CDlgPosterBooklet(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  bool UseToolTips() override { return true; }

 private:
  COpenFlag m_openFlag;
};

}  // namespace Qvpf
