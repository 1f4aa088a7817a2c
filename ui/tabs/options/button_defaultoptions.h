// The installable-options dialog's Defaults button: the ordinary defaults
// of the dialog, with the network address forgotten, the creep sizes put
// back to their "DefaultOption" values (the ordinary defaults may have
// moved them) and the layout rules of an opened sheet applied.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_DefaultOptions : public CButton {
 public:
  using CButton::CButton;
  ~CButton_DefaultOptions() override = default;

  void RunDefaults() override;
};

}  // namespace Qvpf
