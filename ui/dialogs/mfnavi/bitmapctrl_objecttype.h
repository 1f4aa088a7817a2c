// The wizard's picture of what is printed on
// ("BMP_D091_MFNaviObjectTypeBitmap"): redrawn at every refresh, since the
// step it belongs to changes without its own feature changing.
#pragma once

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CBitmapCtrl_ObjectType : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;
  bool NeedsRedraw(uint32_t, bool) override { return true; }
};

}  // namespace Qvpf
