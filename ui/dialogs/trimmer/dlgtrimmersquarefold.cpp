/*
 * Shows the dialog under an open flag and, on OK, records a paper length before it closes. The
 * length has to be stored while trimming is on, because GetTrimLongEdge reads that copy once
 * trimming is off.
 */
#include "ui/dialogs/trimmer/dlgtrimmersquarefold.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/winwindow.h"
#include "ui/dialogs/trimmer/maxtrimwidth.h"

namespace Qvpf {

CDlgTrimmerSquareFold::CDlgTrimmerSquareFold(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name,
                                             bool permission)
    : CDspDlg(owner, dataMgr, std::move(name), permission),
      m_openFlag(dataMgr, "IsOpenTrimmerSquareFoldDialog", COpenFlag::Life::UntilDeleted) {}

CDspBase* CDlgTrimmerSquareFold::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                        const std::string& name) {
  return new CDlgTrimmerSquareFold(owner, dataMgr, name, permission);
}

LRESULT CDlgTrimmerSquareFold::OnInitDialog(CMsgInfo& message) {
  m_openFlag.Raise();
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgTrimmerSquareFold::OnOK() {
  // Nothing is stored and the window stays until the controls accept their values.
  if (!Validate() || m_dataMgr == nullptr) return 0;
  std::string trim;
  if (FAILED(m_dataMgr->GetOptionString("BookletTrim", trim))) return 0;
  int32_t longEdge = 0;
  // When the paper's long edge cannot be had, the stored length keeps its earlier value and the
  // dialog still closes.
  if (trim == "On" && GetStandardPaperLongEdge(m_dataMgr, longEdge))
    m_dataMgr->SetOptionInt("TrimWidthLongEdgeSize", longEdge);
  EndDialog(m_window, IDOK);
  return 1;
}

}  // namespace Qvpf
