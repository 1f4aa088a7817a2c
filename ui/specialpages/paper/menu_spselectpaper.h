// A special page's select-paper pop-up menu: a plain menu whose entries
// (paper items, trays, the inserter, no change) come from the layout.
#pragma once

#include "ui/display/controls/menus/menu.h"

namespace Qvpf {

class CMenu_SPSelectPaper : public CMenu {
 public:
  using CMenu::CMenu;
};

}  // namespace Qvpf
