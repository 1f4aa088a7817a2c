// The input trays as menu items ("MI_InputBin"): each numbered tray shows,
// after " - ", the paper the printer reported for it (size, feed
// direction, type, colour). The reports are shown whatever the state of
// bidirectional communication: they are the last ones the printer gave.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/menus/menuitems.h"

namespace Qvpf {

class CMenuItems_InputBin : public CMenuItems {
 public:
  using CMenuItems::CMenuItems;

  WString GetOptionText(unsigned optionIndex) override;
  void BuildTrayItemText(unsigned optionIndex, WString& text);
};

}  // namespace Qvpf
