// The header and footer font: a combo box over the font adapter, whose
// text is the stored font name.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_HFFont : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_HFFont() override = default;

  // The font adapter in place of the usual one.
  bool Initialize(CToolTip* toolTip) override;
  void GetFeatureText(WString& text) override;
};

}  // namespace Qvpf
