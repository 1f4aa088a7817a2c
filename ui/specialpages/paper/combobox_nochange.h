// A special page's paper (or exception duplex) combo box: "NoChange" first
// while several entries are edited at once. A paper choice of the first
// side switches the inserter tray off; while the covers are alike a
// choice of one side is copied to the other.
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_NoChange : public CComboBox {
 public:
  using CComboBox::CComboBox;

  bool Initialize(CToolTip* toolTip) override;
  // Always 1.
  LRESULT OnSelEndOk(CMsgInfo& message) override;

  // Several entries of list 0 are edited at once.
  virtual bool UsesNoChange();
};

}  // namespace Qvpf
