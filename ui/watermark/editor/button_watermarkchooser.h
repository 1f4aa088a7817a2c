// What the watermark editor's chooser buttons share (font, colour, bitmap
// file): a click opens the chooser, whose choice is written to the button's
// setting, and the display is refreshed; the caption ends with the opening
// mark, since each opens a dialog.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_WatermarkChooser : public CButton {
 public:
  using CButton::CButton;

  LRESULT OnCommand(CMsgInfo& message) override;
  WString GetTitleText() override;

  // Opens the chooser and writes what the user chose; nothing on a cancel.
  virtual void Choose() = 0;
};

}  // namespace Qvpf
