// The General tab's output-colour group ("RBN_T019_OutputColor"): it binds
// once, however often the tab asks it to initialise.
#pragma once

#include "ui/display/controls/buttons/radiobuttons.h"

namespace Qvpf {

class CRadioButtons_OutputColor : public CRadioButtons {
 public:
  using CRadioButtons::CRadioButtons;

  bool Initialize(CToolTip* toolTip) override {
    if (HasDspInfo()) return true;
    return CRadioButtons::Initialize(toolTip);
  }
};

}  // namespace Qvpf
