// The output-colour picture of the Paper/Output tab: a click selects the
// next output colour; on finisher-less "KD" devices the picture moves up
// with the no-finisher layout shift.
#pragma once

#include "ui/display/controls/pictures/selectoptionbitmap.h"

namespace Qvpf {

class CBitmapCtrl_OutputColor : public CSelectOptionBitmap {
 public:
  using CSelectOptionBitmap::CSelectOptionBitmap;
  ~CBitmapCtrl_OutputColor() override = default;

  bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Qvpf
