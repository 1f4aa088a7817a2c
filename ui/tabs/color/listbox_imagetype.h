// The image-type list: owner-drawn rows of 38 pixels with the option's
// icon (its "*Icon:" picture, 36 by 36) and its name beside it.
#pragma once

#include <cstdint>

#include "ui/display/controls/lists/listbox.h"

namespace Qvpf {

// The icon of an option without "*Icon:".
inline constexpr uint32_t kDefaultImageTypeIcon = 22142;

class CListBox_ImageType : public CListBox {
 public:
  using CListBox::CListBox;
  ~CListBox_ImageType() override = default;

  void DrawItemIcon(DRAWITEMSTRUCT& item) override;
  void DrawItemText(DRAWITEMSTRUCT& item) override;
  void SetItemHeights(HDC dc) override;

  // The icon id of the option at that index.
  uint32_t IconIdOf(unsigned option);
};

}  // namespace Qvpf
