// The wizard's Next button ("BTN_D091_NEXT"): one step on (onto the last
// step with the guidance the choice calls for), then one refresh of the
// dialog.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_MFNaviNext : public CButton {
 public:
  using CButton::CButton;
  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
