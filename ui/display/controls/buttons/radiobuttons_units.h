// The group of the measurement unit ("Units"): every display that holds it
// starts in the unit's default option, whatever unit was chosen on an
// earlier visit; the decimal boxes follow the unit.
#pragma once

#include "ui/display/controls/buttons/radiobuttons.h"

namespace Qvpf {

class CRadioButtons_Units : public CRadioButtons {
 public:
  using CRadioButtons::CRadioButtons;
  ~CRadioButtons_Units() override = default;

  // Binds the group, then puts "Units" back to its "DefaultOption".
  bool Initialize(CToolTip* toolTip) override;
  // The texts again after a rebinding; the checked button always.
  void Update(uint32_t flags, bool valueChanged) override;
};

}  // namespace Qvpf
