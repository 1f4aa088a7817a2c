// A radio-button group inside a group box, whose text is the group's
// title: the same group as CRadioButtons, built for its own layout type.
#pragma once

#include "ui/display/controls/buttons/radiobuttons.h"

namespace Qvpf {

class CRadioButtons_withGroupBox : public CRadioButtons {
 public:
  using CRadioButtons::CRadioButtons;
  ~CRadioButtons_withGroupBox() override = default;
};

}  // namespace Qvpf
