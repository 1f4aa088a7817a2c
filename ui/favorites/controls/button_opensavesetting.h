// The button that opens the favorite save dialog ("BTN_T003_SaveSetting";
// its feature's "*Action:" names the dialog).
// It moves with the favorites area (favoriteshift.h).
#pragma once

#include <string>

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_OpenSaveSetting : public CButton {
 public:
  using CButton::CButton;

  bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Qvpf
