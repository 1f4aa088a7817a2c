// The menu items that open the paper dialogs (mixed paper sizes, separators
// and covers, transparency separators): each runs its feature's "*Action:"
// as every action item does, and carries a check mark while the function
// it opens is in use.
#pragma once

#include "ui/display/controls/menus/menuaction.h"

namespace Qvpf {

// Checked with "EnableMixSizePrint" "True".
class CMenuAction_MixedSizeSettings : public CMenuAction {
 public:
  using CMenuAction::CMenuAction;
  UINT GetMenuState() override;
};

// Checked while a front cover, a back cover or separators are "On".
class CMenuAction_SeparatorsCovers : public CMenuAction {
 public:
  using CMenuAction::CMenuAction;
  UINT GetMenuState() override;
};

// Checked with "SeparatorOptions" "Blank" or "Printed".
class CMenuAction_TransparencySeparators : public CMenuAction {
 public:
  using CMenuAction::CMenuAction;
  UINT GetMenuState() override;
};

}  // namespace Qvpf
