// The colour-correction combo boxes of the colour-correction dialog: in
// the general graphics mode they stay visible but cannot be changed.
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_RGBColorCorrection : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_RGBColorCorrection() override = default;

  void UpdateState() override;
};

}  // namespace Qvpf
