// The tab-margin-shift choice: a template shift sets the shift value to
// the template's 127, "NoShift" to 0, also when the option chosen is the
// current one (its "*Action:" runs again too).
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_TabMarginShift : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_TabMarginShift() override = default;

  LRESULT OnSelEndOk(CMsgInfo& message) override;
};

// The value a template shift gives "TabMarginShiftValue".
inline constexpr int32_t kTemplateTabMarginShift = 127;

}  // namespace Qvpf
