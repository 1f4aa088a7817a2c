// The Basic tab's application-zoom check box ("CHK_T013_ApplicationZoom"):
// ticking it starts the zoom value again at 100 and puts the keyboard
// focus into the zoom box; clearing it changes nothing more.
#pragma once

#include "ui/display/controls/buttons/checkbox.h"

namespace Qvpf {

// The layout name of the zoom box the check box hands the focus to.
inline constexpr char kBasicZoomValueBox[] = "EDT_T013_SpecifyZoomValue";

class CCheckBox_ApplicationZoom : public CCheckBox {
 public:
  using CCheckBox::CCheckBox;

  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
