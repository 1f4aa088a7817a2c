// The menu item that opens the version dialog: its text never carries the
// opening mark.
#pragma once

#include "ui/display/controls/menus/menuaction.h"

namespace Qvpf {

class CMenuAction_OpenVersions : public CMenuAction {
 public:
  using CMenuAction::CMenuAction;

  std::u16string GetTitleText() override;
};

}  // namespace Qvpf
