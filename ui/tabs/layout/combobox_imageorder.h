// The image-order combo box of the Layout tab: "ImageOrder" through its own
// adapter, which renames the horizontal orders for two pages to a sheet.
#pragma once

#include "ui/display/controls/combobox.h"

namespace Qvpf {

class CComboBox_ImageOrder : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_ImageOrder() override = default;

  // Makes the adapter (bound to its feature at the first refresh), not
  // the generic one.
  bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Qvpf
