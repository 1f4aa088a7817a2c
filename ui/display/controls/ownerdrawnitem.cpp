/*
 * Picks system colours by the item's state and sets them in its DC; the background function also
 * paints the item's rectangle.
 */
#include "ui/display/controls/ownerdrawnitem.h"

namespace Qvpf {

void SetOwnerDrawnTextColor(DRAWITEMSTRUCT& item, COLORREF& previous) {
  previous = GetTextColor(item.hDC);
  // Disabled is tested first, so an item both disabled and selected gets grey text, to go with its
  // COLOR_BTNFACE fill below.
  if (item.itemState & ODS_DISABLED) {
    SetTextColor(item.hDC, GetSysColor(COLOR_GRAYTEXT));
  } else if (item.itemState & ODS_SELECTED) {
    SetTextColor(item.hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
}

void FillOwnerDrawnBackground(DRAWITEMSTRUCT& item, COLORREF& previous) {
  previous = GetBkColor(item.hDC);
  COLORREF fill = previous;
  if (item.itemState & ODS_SELECTED)
    fill = GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_BTNFACE : COLOR_HIGHLIGHT);
  SetBkColor(item.hDC, fill);
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(item.hDC, &item.rcItem, brush);
  DeleteObject(brush);
}

}  // namespace Qvpf
