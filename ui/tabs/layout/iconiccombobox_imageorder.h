// The image-order combo box with option icons (the Basic tab): "ImageOrder"
// through its own adapter, which renames the horizontal orders for two pages to a sheet.
#pragma once

#include "ui/display/controls/combos/iconiccombobox.h"

namespace Qvpf {

class CIconicComboBox_ImageOrder : public CIconicComboBox {
 public:
  using CIconicComboBox::CIconicComboBox;
  ~CIconicComboBox_ImageOrder() override = default;

  // Makes the adapter (bound to its feature at the first refresh), not
  // the generic one.
  bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Qvpf
