#include "ui/favorites/edit/dlgeditsetting.h"

#include "ui/favorites/edit/favoritecommit.h"
#include "ui/favorites/favoritedatacache.h"

namespace Qvpf {

CDlgEditSetting::CDlgEditSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspDlg(owner, dataMgr, std::move(name), permission), m_cache(std::make_unique<CFavoriteDataCache>(dataMgr)) {
  SetCreatorContext(m_cache.get());
}

// The controls keep pointers into the working copy: they go first.
CDlgEditSetting::~CDlgEditSetting() { m_controls.clear(); }

CDspBase* CDlgEditSetting::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgEditSetting(owner, dataMgr, name, permission);
}

LRESULT CDlgEditSetting::OnOK() {
  if (!Validate()) return 0;
  m_accepted = true;
  EndDialog(m_window, IDOK);
  return 1;
}

LRESULT CDlgEditSetting::OnDestroy(CMsgInfo& message) {
  // Without permission the sheet may not change settings; nothing is
  // written then, whatever let OK pass.
  if (m_accepted && m_permission && m_cache != nullptr) CommitFavorites(*m_cache);
  m_accepted = false;
  return CDspDlg::OnDestroy(message);
}

}  // namespace Qvpf
