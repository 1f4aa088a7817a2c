// The toner-save check box of the graphics tab. Its title text
// "TXT_T005_TonerSave" is shared with the toner-save combo box: it follows
// the check box when the layout binds the title to "TonerSaveTitle".
#pragma once

#include "ui/display/controls/buttons/checkbox.h"

namespace Qvpf {

class CCheckBox_TonerSave : public CCheckBox {
 public:
  using CCheckBox::CCheckBox;
  ~CCheckBox_TonerSave() override = default;

  void UpdateState() override;
};

}  // namespace Qvpf
