#include "ui/specialpages/dlgspecialpage.h"

#include "ui/spmodel/spconstraintmgr.h"
#include "ui/spmodel/spregistry.h"

namespace Qvpf {

CDspBase* CDlgSepcialPage::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgSepcialPage(owner, dataMgr, name, permission);
}

LRESULT CDlgSepcialPage::OnInitDialog(CMsgInfo& message) {
  const int32_t id = 0;
  if (CSP_ListViewDisplayInfo* list = GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id);
      list != nullptr && m_dataMgr != nullptr)
    list->LoadFromSettings(m_dataMgr);
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgSepcialPage::OnOK() {
  if (!Validate()) return 0;
  if (m_dataMgr != nullptr) {
    // The candidate lists are taken from the settings as they are now, so
    // the context lives for this run only.
    CSPRuleContext::Run(m_dataMgr);
  }
  EndDialog(m_window, IDOK);
  return 1;
}

}  // namespace Qvpf
