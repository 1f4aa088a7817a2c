// The first finisher summary picture of the Paper/Output tab: folding,
// Z-folded half sheets, booklet, staples or collation, whichever the
// current finishing puts first. The picture is chosen again at every
// refresh; punching alone is drawn by the second picture.
#pragma once

#include <cstdint>

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CBitmapCtrl_FinisherSummaryA : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;
  ~CBitmapCtrl_FinisherSummaryA() override = default;

  // The picture id of the current finishing; 0 for no picture.
  uint32_t GetImageId() override;
  // Always: the picture follows settings of other features.
  bool NeedsRedraw(uint32_t flags, bool valueChanged) override;

  // "pfsst_MixSizeSettingPattern" "Second", "FitToOrientation" "On" and
  // "EnableMixSizePrint" "True": the Z-fold pictures bind on the left.
  static bool IsMixedSizeSecondPattern(IDataMgr* dataMgr);

  uint32_t FoldPicture();
  uint32_t ZFoldPicture();
  uint32_t BookletPicture();
  uint32_t StaplePicture();
  uint32_t CollatePicture();
  uint32_t ZFoldPlainPicture();
  uint32_t ZFoldStaple1Picture();
  uint32_t ZFoldStaple1MixedPicture();
  uint32_t ZFoldStaple2Picture();
  uint32_t ZFoldStaple4Picture();

  bool IsSecondPattern() const { return m_secondPattern; }

 private:
  bool m_secondPattern = false;
};

}  // namespace Qvpf
