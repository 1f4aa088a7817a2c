/*
 * Refreshes the list on page activation and then selects the current "SettingName", which the base
 * box would clear instead.
 */
#include "ui/favorites/ps/combobox_favorite_ps.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

LRESULT CComboBox_Favorite_PS::OnPageActivate(CMsgInfo& message) {
  m_flags = 0;
  SetItemHeights();
  const LRESULT result = CCtrlBase::OnRefresh(message);
  SelectEntry(EntryOf(SettingName()));
  return result;
}

}  // namespace Qvpf
