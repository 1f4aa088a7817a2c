// The paper size, colour or type items of a special page's select-paper
// menu. Each build makes a fresh adapter (with "NoChange" and a separator
// in front while several entries are edited) and reads the current value.
// Choosing a paper switches the inserter tray off; while the covers are
// alike ("CoverOptions" "Both") a cover's choice is copied to the other.
#pragma once

#include "ui/display/controls/menus/menuitems.h"

namespace Qvpf {

class CMenuItems_SPPaper : public CMenuItems {
 public:
  using CMenuItems::CMenuItems;

  void BuildItems() override;
  bool HandleCommand(WORD commandId) override;
  bool HasSeparatorAfter(unsigned optionIndex) override;
  // The separator after "NoChange" takes a command id of its own.
  unsigned IndexOfCommand(WORD commandId) override;

  virtual void AttachDspInfo();

 private:
  bool HasNoChangeEntry();
};

}  // namespace Qvpf
