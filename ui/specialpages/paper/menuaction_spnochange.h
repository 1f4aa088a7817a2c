// The "no change" item of a special page's select-paper menu, present only
// while several entries are edited at once: it leaves each entry's size,
// colour and type as they are (all three no-change flags "On").
#pragma once

#include "platform/wstring.h"
#include "ui/display/controls/menus/menuaction.h"

namespace Qvpf {

class CMenuAction_SPNoChange : public CMenuAction {
 public:
  using CMenuAction::CMenuAction;

  void CreateItems() override;
  bool HandleCommand(WORD commandId) override;
  WString GetText() override;
  // 6 without permission; else checked while all three are left unchanged.
  UINT GetMenuState() override;

  // Each flag cannot be read or does not read "Off".
  virtual bool AreAllNoChange();
  virtual void SetAllNoChange();
};

}  // namespace Qvpf
