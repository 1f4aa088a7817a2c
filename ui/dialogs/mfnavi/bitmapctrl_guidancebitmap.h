// The wizard's guidance picture ("BMP_D091_MFNaviGuidanceBitmap"): redrawn
// at every refresh, as the picture of what is printed on.
#pragma once

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CBitmapCtrl_GuidanceBitmap : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;
  bool NeedsRedraw(uint32_t, bool) override { return true; }
};

}  // namespace Qvpf
