// The Defaults button of the print position (its dialog, its property
// page and the graphics tab): the display's defaults without the position
// picture's feature, which has no default of its own.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_PrintPosition_Default : public CButton {
 public:
  using CButton::CButton;
  ~CButton_PrintPosition_Default() override = default;

  void RunDefaults() override;
};

}  // namespace Qvpf
