// The inserter-tray item of a cover's select-paper menu: choosing it feeds
// the cover from the inserter; choosing it again changes nothing (a paper
// choice switches the inserter off).
#pragma once

#include "platform/wstring.h"
#include "ui/display/controls/menus/menuaction.h"

namespace Qvpf {

class CMenuAction_SPTray8Inserter : public CMenuAction {
 public:
  using CMenuAction::CMenuAction;

  bool HandleCommand(WORD commandId) override;
  WString GetText() override;
  // The adapter's state (6 without permission), checked while "On".
  UINT GetMenuState() override;
};

}  // namespace Qvpf
