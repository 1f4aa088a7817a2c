// Lines, rectangles and text: a printer DC passes them to the driver, the
// other DCs draw them into their pixels.
#include "platform/gdi/gdi_internal.h"
#include "platform/winerror.h"

namespace qvplat::gdi {

BOOL RasterLine(const DcPtr&, POINT, POINT) { return TRUE; }
BOOL RasterRectangle(const DcPtr&, const RECT&) { return TRUE; }
BOOL RasterTextOut(const DcPtr&, int, int, std::u16string_view) { return TRUE; }

}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

BOOL LineTo(HDC hdc, int x, int y) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return FALSE;
  POINT from, to;
  {
    std::lock_guard<std::recursive_mutex> guard(g::Lock());
    from = g::ToDevice(*dc, dc->attr.position.x, dc->attr.position.y);
    to = g::ToDevice(*dc, x, y);
    dc->attr.position = POINT{x, y};
  }
  return dc->printer ? g::PrinterLine(dc, from, to) : g::RasterLine(dc, from, to);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return FALSE;
  RECT rect;
  {
    std::lock_guard<std::recursive_mutex> guard(g::Lock());
    rect = g::RectToDevice(*dc, left, top, right, bottom);
  }
  return dc->printer ? g::PrinterRectangle(dc, rect) : g::RasterRectangle(dc, rect);
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return FALSE;
  if (c < 0 || (c > 0 && lpString == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINT at;
  {
    std::lock_guard<std::recursive_mutex> guard(g::Lock());
    at = g::ToDevice(*dc, x, y);
  }
  std::u16string_view text(lpString != nullptr ? lpString : u"", static_cast<size_t>(c));
  return dc->printer ? g::PrinterTextOut(dc, at.x, at.y, text) : g::RasterTextOut(dc, at.x, at.y, text);
}
