// The mixed-size preview of devices of the second mixed-size pattern: one
// picture for each combination of paper class, orientations, rotation and
// binding, looked up by a key of five parts.
#pragma once

#include <cstdint>

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CBitmapCtrl_MixBitmap_Second : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;
  ~CBitmapCtrl_MixBitmap_Second() override = default;

  // Always 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  uint32_t GetImageId() override;
  // 0 when a setting cannot be read or the paper is of neither class.
  uint32_t ComputeKey();
};

}  // namespace Qvpf
