#include "ui/dialogs/separators/dlgtransparencyseparators.h"

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

CDlgTransparencySeparators::CDlgTransparencySeparators(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name,
                                                       bool permission)
    : CDspDlg(owner, dataMgr, std::move(name), permission),
      m_openFlag(dataMgr, "IsOpenTransparencySeparatorsDialog", COpenFlag::Life::UntilDeleted) {}

CDspBase* CDlgTransparencySeparators::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                             const std::string& name) {
  return new CDlgTransparencySeparators(owner, dataMgr, name, permission);
}

LRESULT CDlgTransparencySeparators::OnInitDialog(CMsgInfo& message) {
  m_openFlag.Raise();
  return CDspDlg::OnInitDialog(message);
}

bool CDlgTransparencySeparators::UseToolTips() {
  if (m_dataMgr != nullptr && HasCurrentOption(m_dataMgr, "PDLKind", "QDN")) return true;
  return CDspDlg::UseToolTips();
}

}  // namespace Qvpf
