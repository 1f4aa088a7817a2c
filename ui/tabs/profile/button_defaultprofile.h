// The Defaults button of the colour profile page ("BTN_C002_Defaults"): the
// picked files are forgotten before the page's features go back to their
// defaults, so that no path is left for a profile reset to a built-in one.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_DefaultProFile : public CButton {
 public:
  using CButton::CButton;

  void RunDefaults() override;
};

}  // namespace Qvpf
