// The preview of the image adjustments: a 256-colour picture whose colour
// table is recoloured with the lightness, contrast and saturation of all
// elements, or of the image, text and graphics each over its own range of
// the table, and turned grey for monochrome output. The picture is made
// afresh at every refresh. A picture that is not a 256-colour palette
// picture is shown as it is; one whose resource does not hold what its
// header says is not shown.
#pragma once

#include <string>

#include "ui/display/controls/pictures/bitmapctrl.h"
#include "ui/tabs/color/paletteadjust.h"

namespace Qvpf {

// One entry of the adjustment table: the features of its three values and
// the range of the colour table it recolours.
struct ImageAdjustmentEntry {
  const char* lightness;
  const char* contrast;
  const char* saturation;
  size_t first;
  size_t last;
};

// All elements, then image, text and graphics.
extern const ImageAdjustmentEntry kImageAdjustmentEntries[4];

class CBitmapCtrl_ImageSettingsPreview : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;
  ~CBitmapCtrl_ImageSettingsPreview() override = default;

  // Always true; the pictures made for earlier settings are let go.
  bool NeedsRedraw(uint32_t flags, bool valueChanged) override;
  HBITMAP LoadImage(HMODULE module, int32_t imageId) override;

  // The colour table adjusted by the current settings.
  void AdjustColourTable(RGBQUAD* table, size_t count);
  // "ColorSwitch" "Mono" or "OutputColor" "Gray".
  bool IsMonochrome();

 private:
  // A bitmap of the control's screen from the adjusted picture; null when
  // a step fails.
  HBITMAP MakeBitmap(const PreviewDib& dib);
};

}  // namespace Qvpf
