// The Watermark/Form tab's Edit button ("BTN_T014_EditWatermark"): opens
// the watermark editor (the button's "*Action:") on the current watermark.
// The watermark list's double click acts through it. Disabled for "None",
// which has no watermark to edit.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_EditWM : public CButton {
 public:
  using CButton::CButton;

  void ApplyState(DisplayState state, HWND window) override;
  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
