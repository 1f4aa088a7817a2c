// The Watermark/Form tab's Defaults button ("BTN_T014_Defaults"): the
// tab's own defaults, then every setting of the watermark editor, so that
// no half-edited watermark survives the reset.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_DefaultT014 : public CButton {
 public:
  using CButton::CButton;

  void RunDefaults() override;
};

}  // namespace Qvpf
