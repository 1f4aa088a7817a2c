// The input trays as menu items ("MI_InputBin"): each numbered tray shows,
// after " - ", the paper the printer reported for it (size, feed
// direction, type, colour). The reports are shown whatever the state of
// bidirectional communication: they are the last ones the printer gave.
#pragma once

#include <string>

#include "ui/display/controls/menus/menuitems.h"

namespace Qvpf {

class CMenuItems_InputBin : public CMenuItems {
 public:
  using CMenuItems::CMenuItems;

  std::u16string GetOptionText(unsigned optionIndex) override;
  void BuildTrayItemText(unsigned optionIndex, std::u16string& text);
};

}  // namespace Qvpf
