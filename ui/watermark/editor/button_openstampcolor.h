// The colour chooser of the watermark editor ("BTN_D026_wmOpenStampColor"):
// it starts at "wmColor", which is also its first custom colour (the other
// fifteen are white), and writes the chosen colour there.
#pragma once

#include "ui/watermark/editor/button_watermarkchooser.h"

namespace Qvpf {

class CButton_OpenStampColor : public CButton_WatermarkChooser {
 public:
  using CButton_WatermarkChooser::CButton_WatermarkChooser;

  void Choose() override;
};

}  // namespace Qvpf
