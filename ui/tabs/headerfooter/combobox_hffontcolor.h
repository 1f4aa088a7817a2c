// The header and footer colour: each option is drawn with a swatch of its
// colour in front of its name.
#pragma once

#include <string>

#include "platform/wingdi.h"
#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_HFFontColor : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_HFFontColor() override = default;

  // A square of the text's height at the item's left edge, centred, in a
  // one-pixel black frame.
  void DrawItemDecoration(DRAWITEMSTRUCT& item) override;

  // The swatch colour of an option; black for one without a colour.
  static COLORREF SwatchColor(const std::string& option);
};

}  // namespace Qvpf
