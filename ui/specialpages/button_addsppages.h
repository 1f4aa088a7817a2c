// The OK button of the add-inserts and add-exceptions dialogs
// ("BTN_D036_OK", "BTN_D037_OK"): its click is the dialog's IDOK; it is
// disabled while the dialog needs a page list and its page edit is empty.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_AddSPPages : public CButton {
 public:
  using CButton::CButton;

  void UpdateState() override;

 private:
  bool IsPageEditEmpty();
};

}  // namespace Qvpf
