/*
 * Draws an option's colour square by mapping the visible row to an option and its name to a
 * colour, then filling two nested rectangles.
 */
#include "ui/tabs/headerfooter/combobox_hffontcolor.h"

namespace Qvpf {
namespace {

struct Swatch {
  const char* option;
  COLORREF colour;
};
// COLORREF holds blue, green and red from the high byte down: 0x0033FF is red 255, green 51, blue
// 0.
constexpr Swatch kSwatches[] = {{"Black", 0x000000}, {"Red", 0x0033FF},   {"Orange", 0x3399FF}, {"Yellow", 0x00CCFF},
                                {"Green", 0x658963}, {"Blue", 0xCC6633}, {"Purple", 0x93518D}};

}  // namespace

COLORREF CComboBox_HFFontColor::SwatchColor(const std::string& option) {
  for (const Swatch& swatch : kSwatches)
    if (option == swatch.option) return swatch.colour;
  return 0x000000;
}

void CComboBox_HFFontColor::DrawItemDecoration(DRAWITEMSTRUCT& item) {
  if (m_adapter == nullptr) return;
  const unsigned option = m_adapter->GetOptionIndexOfVisible(item.itemID);
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(item.hDC, &metrics)) return;
  const int side = metrics.tmHeight;
  // Half the spare height goes above: a 20-pixel row with 16-pixel text starts the square 2 pixels
  // down.
  const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - side) / 2;
  RECT square{item.rcItem.left, top, item.rcItem.left + side, top + side};
  HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
  HBRUSH fill = CreateSolidBrush(SwatchColor(m_adapter->GetOptionName(option)));
  // The black square goes first; the smaller fill leaves its edge showing as the frame.
  if (frame != nullptr) FillRect(item.hDC, &square, frame);
  RECT inner{square.left + 1, square.top + 1, square.right - 1, square.bottom - 1};
  if (fill != nullptr) FillRect(item.hDC, &inner, fill);
  if (fill != nullptr) DeleteObject(fill);
  if (frame != nullptr) DeleteObject(frame);
}

}  // namespace Qvpf
