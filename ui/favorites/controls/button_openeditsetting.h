// The button that opens the favorites edit dialog ("BTN_T003_EditSetting";
// its feature's "*Action:" names the dialog).
// It moves with the favorites area (favoriteshift.h).
#pragma once

#include <string>

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_OpenEditSetting : public CButton {
 public:
  using CButton::CButton;

  bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Qvpf
