// The menu item that opens the version dialog: its text never carries the
// opening mark.
#pragma once

#include "platform/wstring.h"
#include "ui/display/controls/menus/menuaction.h"

namespace Qvpf {

class CMenuAction_OpenVersions : public CMenuAction {
 public:
  using CMenuAction::CMenuAction;

  WString GetTitleText() override;
};

}  // namespace Qvpf
