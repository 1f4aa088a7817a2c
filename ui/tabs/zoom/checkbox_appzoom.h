// The application-zoom check box: checking it starts the zoom value again
// at 100 and moves the keyboard focus to the value box.
#pragma once

#include "ui/display/controls/buttons/checkbox.h"

namespace Qvpf {

// The layout name of the value box the check box hands the focus to.
inline constexpr char kAppZoomValueBox[] = "EDT_T020_SpecifyZoomValue";

class CCheckBox_AppZoom : public CCheckBox {
 public:
  using CCheckBox::CCheckBox;
  ~CCheckBox_AppZoom() override = default;

  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
