/*
 * Sets up the dialog with its open flag through CFlaggedDlg and decides about tool tips: a current
 * "PDLKind" of "QDN" turns them on, and in any other case, a missing data manager included, the
 * base class's answer stands.
 */
#include "ui/dialogs/separators/dlgtransparencyseparators.h"

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

CDlgTransparencySeparators::CDlgTransparencySeparators(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name,
                                                       bool permission)
    : CFlaggedDlg(owner, dataMgr, std::move(name), permission, "IsOpenTransparencySeparatorsDialog") {}

CDspBase* CDlgTransparencySeparators::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                             const std::string& name) {
  return CFlaggedDlg::Make<CDlgTransparencySeparators>(owner, dataMgr, permission, name);
}

bool CDlgTransparencySeparators::UseToolTips() {
  if (m_dataMgr != nullptr && HasCurrentOption(m_dataMgr, "PDLKind", "QDN")) return true;
  return CFlaggedDlg::UseToolTips();
}

}  // namespace Qvpf
