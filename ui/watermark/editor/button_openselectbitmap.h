// The bitmap file chooser of the watermark editor
// ("BTN_D026_wmOpenSelectBitmap"): an existing bitmap file, opened in the
// current directory, written to "wmBitmap". Once its dialog has closed the
// editor's preview ignores the next mouse message, which the closing click
// leaves behind.
#pragma once

#include "ui/watermark/editor/button_watermarkchooser.h"

namespace Qvpf {

class CButton_OpenSelectBitmap : public CButton_WatermarkChooser {
 public:
  using CButton_WatermarkChooser::CButton_WatermarkChooser;

  // A click opens the chooser and raises the preview's one-shot flag.
  LRESULT OnCommand(CMsgInfo& message) override;
  void Choose() override;
};

// The one-shot flag that the watermark preview lowers instead of handling
// its next mouse message; shared by every preview of the process.
void SetIgnoreNextPreviewMouse(bool raised);
bool IsIgnoreNextPreviewMouse();

}  // namespace Qvpf
