// The exception duplex picture: a click selects the next choice, "NoChange"
// among them while several exceptions are edited at once; "NoChange" shows
// picture 54227.
#pragma once

#include "ui/display/controls/pictures/selectoptionbitmap.h"

namespace Qvpf {

class CSelectOptionBitmap_NoChange : public CSelectOptionBitmap {
 public:
  using CSelectOptionBitmap::CSelectOptionBitmap;

  bool Initialize(CToolTip* toolTip) override;
  // The current option's "*Bitmap:" id; for "NoChange" 54227 when the first
  // real option has a picture; 0 when there is none or it is no number.
  uint32_t GetImageId() override;

  virtual bool UsesNoChange();
};

}  // namespace Qvpf
