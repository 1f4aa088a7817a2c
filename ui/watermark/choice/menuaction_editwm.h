// "MI_EditWatermark": opens the watermark editor (the entry's "*Action:")
// for the current watermark, with "IsNewWatermark" "False".
#pragma once

#include "ui/display/controls/menus/menuaction.h"

namespace Qvpf {

class CMenuAction_EditWM : public CMenuAction {
 public:
  using CMenuAction::CMenuAction;

  bool HandleCommand(WORD commandId) override;
};

}  // namespace Qvpf
