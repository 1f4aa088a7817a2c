/*
 * Loads the shown favorite's comment into the box's option when the page activates, and hands the
 * typed text to the adapter when the dialog validates.
 */
#include "platform/wstring.h"
#include "ui/favorites/controls/editbox_commentsave.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/favorites/controls/favoritecurrent.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

LRESULT CEditBox_CommentSave::OnPageActivate(CMsgInfo& message) {
  WString shown;
  if (m_dataMgr->GetOptionWide(kCurrentFavoriteKey, shown) >= 0 && !shown.empty()) {
    WString comment;
    CUICmd_Favorite store(m_dataMgr);
    if (!store.ReadComment(shown, comment)) comment.clear();
    // The box is bound by its first refresh, which follows: the feature is
    // the layout's.
    std::string feature = GetFeatureName();
    if (feature.empty() && !m_dataMgr->GetFeature(m_name, feature)) feature.clear();
    if (!feature.empty()) {
      if (comment.empty())
        m_dataMgr->SetOptionString(feature, "");
      else
        m_dataMgr->SetOptionWide(feature, comment);
    }
  }
  // The base comes last, so its activation finds the new comment already in the option.
  return CEditBox::OnPageActivate(message);
}

bool CEditBox_CommentSave::Validate() {
  // Returning true here keeps a box that takes no input from holding the dialog open.
  if (m_adapter == nullptr || m_adapter->GetState() != kDspNormal) return true;
  m_adapter->SetText(GetText());
  m_adapter->WriteValue();
  return true;
}

}  // namespace Qvpf
