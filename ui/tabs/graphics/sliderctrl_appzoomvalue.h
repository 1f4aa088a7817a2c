// The application-zoom slider of the graphics tab: the scale texts and
// marks around it (dialog items 10533 to 10537) show and hide with it.
#pragma once

#include "ui/display/controls/edits/sliderctrl.h"

namespace Qvpf {

// The companion items of the slider in the model's template.
inline constexpr int32_t kAppZoomCompanionFirst = 10533;
inline constexpr int32_t kAppZoomCompanionLast = 10537;

class CSliderCtrl_AppZoomValue : public CSliderCtrl {
 public:
  using CSliderCtrl::CSliderCtrl;
  ~CSliderCtrl_AppZoomValue() override = default;

  void UpdateState() override;
};

}  // namespace Qvpf
