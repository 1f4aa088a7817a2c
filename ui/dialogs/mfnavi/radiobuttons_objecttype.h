// What the wizard prints on ("RBN_D091_MFNaviObjectType"): a click also
// schedules one refresh of the dialog, so that the pictures and texts
// follow the choice.
#pragma once

#include "ui/display/controls/buttons/radiobuttons.h"

namespace Qvpf {

class CRadioButtons_ObjectType : public CRadioButtons {
 public:
  using CRadioButtons::CRadioButtons;
  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
