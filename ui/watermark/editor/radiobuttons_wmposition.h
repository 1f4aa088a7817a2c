// The nine positions of the watermark editor ("RBN_D026_wmPosition"):
// choosing another position puts both offsets back to 0, since an offset
// belongs to the position it was measured from.
#pragma once

#include "ui/display/controls/buttons/radiobuttons.h"

namespace Qvpf {

class CRadioButtons_WmPosition : public CRadioButtons {
 public:
  using CRadioButtons::CRadioButtons;

  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
