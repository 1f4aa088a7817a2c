// A button whose title always carries the opening mark.
#pragma once

#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_DOT : public CButton {
 public:
  using CButton::CButton;

  WString GetTitleText() override;
};

}  // namespace Qvpf
