// The OK and Cancel buttons of the custom forms dialog. In a device
// property sheet the dialog only manages the stored forms: there is no
// paper to choose, so OK is hidden and Cancel, which then only closes the
// dialog, carries string 4008. Closing itself stays with the dialog (the
// buttons keep the template's IDOK and IDCANCEL).
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_CustomFormOK : public CButton {
 public:
  using CButton::CButton;
  // Hidden (7) in a device property sheet, else the feature's state.
  DisplayState GetDspState() override;
};

class CButton_CustomFormCancel : public CButton {
 public:
  using CButton::CButton;
  // String 4008 in a device property sheet; the usual title otherwise, or
  // when the string cannot be read.
  WString GetTitleText() override;
};

}  // namespace Qvpf
