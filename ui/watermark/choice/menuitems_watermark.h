// The watermarks as menu items ("MI_Watermark"): "no watermark" and every
// predefined and user watermark, the current one checked. Its adapter is
// made afresh each time the menu is built, so the items follow the lists.
#pragma once

#include "ui/display/controls/menus/menuitems.h"

namespace Qvpf {

class CMenuItems_Watermark : public CMenuItems {
 public:
  using CMenuItems::CMenuItems;

  void BuildItems() override;
};

}  // namespace Qvpf
