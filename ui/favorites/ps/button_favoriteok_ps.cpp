/*
 * Refreshes the save button on page activation, then disables it whatever state the refresh gave
 * it.
 */
#include "ui/favorites/ps/button_favoriteok_ps.h"

namespace Qvpf {

LRESULT CButton_FavoriteOk_PS::OnPageActivate(CMsgInfo& message) {
  const LRESULT result = CCtrlBase::OnRefresh(message);
  if (m_controlWindow != nullptr) EnableWindow(m_controlWindow, FALSE);
  return result;
}

}  // namespace Qvpf
