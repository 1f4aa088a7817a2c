// The toner-save combo box of the graphics tab. Its title text
// "TXT_T005_TonerSave" is shared with the toner-save check box: it follows
// the combo box when the layout binds the title to
// "TonerSaveTitleComboBox".
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_TonerSave : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_TonerSave() override = default;

  void UpdateState() override;
};

}  // namespace Qvpf
