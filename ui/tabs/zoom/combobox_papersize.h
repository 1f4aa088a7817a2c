// The paper-size combo box of the advanced paper selection: a custom size
// is listed with its width and length. Choosing an option with an
// "*Action:" (the custom size) opens its dialog.
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_PaperSize : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_PaperSize() override = default;

  // A paper-size adapter whose feature is bound at the first refresh;
  // false (and the box hidden) when the feature is not available.
  bool Initialize(CToolTip* toolTip) override;
  // The custom size opens its dialog without writing "PaperSize" when the
  // constraints let it through (ChooseCustomPaperSize); any other choice
  // is the combo box's.
  LRESULT OnSelEndOk(CMsgInfo& message) override;
};

}  // namespace Qvpf
