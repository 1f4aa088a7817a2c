// A button whose title always carries the opening mark.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_DOT : public CButton {
 public:
  using CButton::CButton;

  std::u16string GetTitleText() override;
};

}  // namespace Qvpf
