// The output-colour combo box of the Paper/Output tab: a combo box that
// moves up with the no-finisher layout shift and is left out when the
// device lacks its feature.
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_OutputColor : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_OutputColor() override = default;

  bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Qvpf
