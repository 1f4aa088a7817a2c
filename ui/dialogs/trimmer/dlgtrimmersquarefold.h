// The trimmer and square-fold dialog ("DLG_D059_TrimmerSquareFold"):
// booklet trimming on or off and the trim width. "IsOpenTrimmerSquareFoldDialog"
// is "True" from its start until the dialog object is deleted. OK with
// trimming on keeps the standard paper's long edge in
// "TrimWidthLongEdgeSize", on which the trim width falls back while
// trimming is off.
#pragma once

#include <string>

#include "ui/dialogs/openflag.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgTrimmerSquareFold : public CDspDlg {
 public:
  CDlgTrimmerSquareFold(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  // Stays open when a control refuses its value or "BookletTrim" cannot be
  // read.
  LRESULT OnOK() override;

 private:
  COpenFlag m_openFlag;
};

}  // namespace Qvpf
