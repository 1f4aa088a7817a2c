// The second finisher summary picture of the Paper/Output tab: the punched
// holes (on Z-folded half sheets, their side). Chosen again at every
// refresh.
#pragma once

#include <cstdint>

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CBitmapCtrl_FinisherSummaryB : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;
  ~CBitmapCtrl_FinisherSummaryB() override = default;

  // The picture id of the current punching; 0 for no picture.
  uint32_t GetImageId() override;
  // Always: the picture follows settings of other features.
  bool NeedsRedraw(uint32_t flags, bool valueChanged) override;

  uint32_t PunchPicture();
  uint32_t PunchPictureA();
  uint32_t PunchPictureB();
  uint32_t ZFoldPunchPicture();
  uint32_t ZFoldPunch23Picture();
  uint32_t ZFoldPunch24Picture();

  bool IsSecondPattern() const { return m_secondPattern; }

 private:
  bool m_secondPattern = false;
};

}  // namespace Qvpf
