// The wizard's Back button ("BTN_D091_BACK"): one step back, then one
// refresh of the dialog.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_MFNaviBack : public CButton {
 public:
  using CButton::CButton;
  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
