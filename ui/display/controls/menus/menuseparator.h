// A separator line of a menu ("*MenuSeparator:"); it takes a command id
// like any item.
#pragma once

#include "ui/display/controls/menus/menuentry.h"

namespace Qvpf {

class CMenuSeparator : public CMenuEntry {
 public:
  using CMenuEntry::CMenuEntry;

  void BuildItems() override;
  void CreateItems() override;
};

}  // namespace Qvpf
