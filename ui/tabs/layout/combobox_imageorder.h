// The image-order combo box of the Layout tab: "ImageOrder" through its own
// adapter, which renames the horizontal orders for two pages to a sheet.
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_ImageOrder : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_ImageOrder() override = default;

  // Makes the adapter (bound to its feature at the first refresh), not
  // the generic one.
  bool Initialize(CToolTip* toolTip) override;
  // Fills the list again when the pages per sheet change between two and
  // another count: the horizontal orders' names depend on it, while no
  // option's state changes.
  void Update(uint32_t flags, bool valueChanged) override;

 private:
  bool m_twoUpNames = false;  // the list holds the names for two pages to a sheet
};

}  // namespace Qvpf
