// The save button of the PostScript save setting dialog
// ("BTN_D018_SaveSetting", the dialog's OK): disabled until a name is
// typed or chosen (the name box enables it).
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_FavoriteOk_PS : public CButton {
 public:
  using CButton::CButton;

  LRESULT OnPageActivate(CMsgInfo& message) override;
};

}  // namespace Qvpf
