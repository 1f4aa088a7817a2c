// The name box of the PostScript load setting dialog
// ("CMB_D019_LoadSettingName"): the save box's list of stored names, which
// starts on the entry of the current "SettingName".
#pragma once

#include "ui/favorites/ps/editcombobox_favorite_ps.h"

namespace Qvpf {

class CComboBox_Favorite_PS : public CEditComboBox_Favorite_PS {
 public:
  using CEditComboBox_Favorite_PS::CEditComboBox_Favorite_PS;

  LRESULT OnPageActivate(CMsgInfo& message) override;
};

}  // namespace Qvpf
