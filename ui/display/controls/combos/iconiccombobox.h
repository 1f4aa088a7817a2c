// A combo box that draws each option's picture ("*Icon:" of the option,
// an icon of the layout's resource DLL) between the state icon and the
// text, in taller items (26 pixels at 96 DPI).
#pragma once

#include <string>

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CIconicComboBox : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CIconicComboBox() override = default;

  // The combo box's update, then the whole control repainted.
  void Update(uint32_t flags, bool valueChanged) override;
  // The state icon (lowered to the middle of the taller item), then the
  // option's picture.
  void DrawItemDecoration(DRAWITEMSTRUCT& item) override;
  void DrawItemExtra(DRAWITEMSTRUCT& item) override;
  void PrepareDraw(DRAWITEMSTRUCT& item) override;
  void OffsetItemImage(DRAWITEMSTRUCT& item) override;
  int GetIconColumnWidth(DRAWITEMSTRUCT& item) override;
  int GetItemHeight(HDC dc) override;

  // The icon resource id of the option's "*Icon:" (its first value read
  // as a decimal number); 0 when it has none.
  UINT GetOptionIconId(unsigned option);
};

}  // namespace Qvpf
