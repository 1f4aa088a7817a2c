#include "ui/specialpages/tabspecialpage.h"

#include "ui/spmodel/spconstraintmgr.h"
#include "ui/spmodel/spregistry.h"

namespace Qvpf {

LRESULT CTabSepcialPage::OnSetActive() {
  if (m_dataMgr != nullptr) {
    // The lists of unavailable options are the ones the list's undo asks
    // about; another tab may have changed what the constraints allow.
    CSPConstraintMgr::GetInstance().Refresh(m_dataMgr);
    const int32_t id = 0;
    if (CSP_ListViewDisplayInfo* list = GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id))
      list->LoadFromSettings(m_dataMgr);
  }
  return CDspTab::OnSetActive();
}

LRESULT CTabSepcialPage::OnKillActive() {
  if (m_dataMgr != nullptr) {
    // The candidate lists are taken from the settings as they are now, so
    // the context lives for this run only.
    CSPRuleContext::Run(m_dataMgr);
  }
  return CDspTab::OnKillActive();
}

CDspBase* CTabSepcialPage::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                  const std::string& name) {
  return new CTabSepcialPage(owner, dataMgr, name, permission);
}

}  // namespace Qvpf
