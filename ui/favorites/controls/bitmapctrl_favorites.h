// The favorites picture of the Paper/Output tab ("BMP_T003_Favorites").
// It moves with the favorites area (favoriteshift.h).
#pragma once

#include <string>

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CBitmapCtrl_Favorites : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;

  bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Qvpf
