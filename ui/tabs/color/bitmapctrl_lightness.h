// The scale picture beside an adjustment spin box: stretched across the
// whole width of its control.
#pragma once

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CBitmapCtrl_Lightness : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;
  ~CBitmapCtrl_Lightness() override = default;

  // The control's client width, whatever the picture's.
  int32_t ScaleX(int32_t x) override;
};

}  // namespace Qvpf
