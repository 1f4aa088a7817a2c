// The accounting dialog's Defaults button ("BTN_D001_Defaults"). A user
// without permission to change the printer's settings may still reset
// his own accounting entries in user mode: the button stays usable there,
// and resets only the ten "_User" features.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_DefaultAccounting : public CButton {
 public:
  using CButton::CButton;

  DisplayState ApplyPermissionState(DisplayState state) override;
  void RunDefaults() override;

 private:
  bool IsUserModeWithoutPermission();
};

}  // namespace Qvpf
