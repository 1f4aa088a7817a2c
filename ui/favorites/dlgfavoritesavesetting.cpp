#include "ui/favorites/dlgfavoritesavesetting.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/favorites/controls/editcombobox_favoriate_pclqdn.h"
#include "ui/favorites/controls/favoritecurrent.h"
#include "ui/favorites/uicmd_favorite.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr char kNameKey[] = "FavoriteNameSelect";
constexpr char kCommentKey[] = "FavoriteCommentSave";

}  // namespace

CDspBase* CDlgFavoriteSaveSetting::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                          const std::string& name) {
  return new CDlgFavoriteSaveSetting(owner, dataMgr, name, permission);
}

LRESULT CDlgFavoriteSaveSetting::OnOK() {
  if (!Validate()) return 0;
  m_accepted = true;
  EndDialog(m_window, IDOK);
  return 1;
}

bool SaveNewFavorite(IDataMgr* dataMgr, CUICmd_Favorite& store, const WString& name,
                     const WString& comment) {
  // AppendFavorite refuses a stored name and one the registry cannot key
  // (an empty one among them), so nothing is written into the store's key
  // itself nor over another favorite.
  if (!store.AppendFavorite(name)) return false;
  bool written = store.WriteComment(name, comment);
  for (const std::string& key : store.GetStoredFeatureKeys()) {
    if (!written) break;
    WString value;
    if (dataMgr->GetOptionWide(key, value) < 0) continue;
    written = store.WriteValue(name, key, value);
  }
  if (!written) {
    store.DeleteFavorite(name);
    return false;
  }
  dataMgr->SetOptionWide(kCurrentFavoriteKey, name);
  return true;
}

LRESULT CDlgFavoriteSaveSetting::OnDestroy(CMsgInfo& message) {
  if (m_accepted) {
    m_accepted = false;
    WString name, comment;
    if (m_dataMgr->GetOptionWide(kNameKey, name) < 0) name.clear();
    if (m_dataMgr->GetOptionWide(kCommentKey, comment) < 0) comment.clear();
    // The name box's checks pass by themselves without permission or while
    // the box is not in its normal state: the save checks the name again
    // and saves nothing it would have refused.
    CEditComboBox_Favoriate_PCLQDN* box = nullptr;
    for (const auto& control : m_controls)
      if ((box = dynamic_cast<CEditComboBox_Favoriate_PCLQDN*>(control.get())) != nullptr) break;
    const bool mayChange = m_owner == nullptr || m_owner->MayChangeSettings();
    if (mayChange && box != nullptr && !name.empty() && box->IsValidName(name, false)) {
      CUICmd_Favorite store(m_dataMgr);
      if (!store.IsBuiltIn(name) && !store.IsStored(name)) SaveNewFavorite(m_dataMgr, store, name, comment);
    }
  }
  return CDspDlg::OnDestroy(message);
}

}  // namespace Qvpf
