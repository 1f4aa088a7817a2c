// Lines, rectangles and text: a printer DC passes them to the driver, the
// other DCs draw them into their pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"
#include "platform/winerror.h"

namespace qvplat::gdi {

namespace {

// A pen's width in device pixels (0 and 1 are one pixel).
int PenWidth(const LOGPEN& pen) { return pen.lopnWidth.x > 1 ? pen.lopnWidth.x : 1; }

// Whether a pixel of a styled one-pixel line is drawn (dash patterns).
bool StyleOn(UINT style, int step) {
  // The step counts pixels from the start of the line, so the pattern repeats by remainder. A dash
  // is 18 on and 6 off (24 in all), a dot 3 on and 3 off. A dash-dot is 18 on, 6 off, 3 on, 3 off,
  // which makes 30: steps 18 to 23 are a gap, 24 to 26 the dot, 27 to 29 a gap.
  switch (style & PS_STYLE_MASK) {
    case PS_DASH:
      return step % 24 < 18;
    case PS_DOT:
      return step % 6 < 3;
    case PS_DASHDOT:
      return step % 30 < 18 || (step % 30 >= 24 && step % 30 < 27);
    case PS_DASHDOTDOT:
      return step % 36 < 18 || (step % 36 >= 24 && step % 36 < 27) || (step % 36 >= 30 && step % 36 < 33);
    default:
      // PS_SOLID and any style without a pattern here draw without gaps.
      return true;
  }
}

// A line without its last pixel (Bresenham), as the platform draws it.
void DrawLine(DeviceContext& dc, const Target& t, POINT a, POINT b, const LOGPEN& pen, bool lastPixel = false) {
  const int w = PenWidth(pen);
  // dy is kept negative, so err holds both axes' error in one sum. From (0,0) to (4,2): dx = 4, dy
  // = -2, err = 2, and the loop visits (0,0), (1,1), (2,1), (3,2), then stops at (4,2) without
  // plotting it.
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy, x = a.x, y = a.y, step = 0;
  while (true) {
    // The end pixel is left to whatever joins on there. In a chain of lines the next one starts on
    // it, so a joint is not plotted twice.
    if (x == b.x && y == b.y && !lastPixel) break;
    // Dash patterns apply only to one-pixel pens; a wider pen is solid whatever its style.
    if (w == 1 ? StyleOn(pen.lopnStyle, step) : true) {
      // A wide pen stamps a w by w square at each step. The integer divisions give exactly w
      // offsets: -1 to 1 for w = 3, 0 to 1 for w = 2, -1 to 2 for w = 4.
      for (int oy = -(w - 1) / 2; oy <= w / 2; ++oy)
        for (int ox = -(w - 1) / 2; ox <= w / 2; ++ox) PlotPixel(dc, t, x + ox, y + oy, pen.lopnColor);
    }
    if (x == b.x && y == b.y) break;
    ++step;
    // e2 is taken before either test changes err, so both axes decide from the same error and a
    // diagonal step can move x and y together.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Fills the spans of a polygon (device points) with the brush.
void FillPolygon(DeviceContext& dc, const std::vector<POINT>& pts, const LOGBRUSH& brush, const BrushObject* object) {
  // Fewer than three points enclose nothing; a two-point polygon gets only its outline from
  // DrawPolygon.
  if (pts.size() < 3) return;
  LONG top = pts[0].y, bottom = pts[0].y;
  for (const POINT& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  const Target t = TargetOf(dc);
  if (!t.bitmap) return;
  std::vector<double> xs;
  for (LONG y = top; y < bottom; ++y) {
    // Rows are sampled at their centre. The points are whole numbers, so cy never equals a
    // vertex's y: a horizontal edge cannot count as a crossing, and the division below never has a
    // zero divisor.
    const double cy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const POINT& p = pts[i];
      const POINT& q = pts[(i + 1) % pts.size()];
      if ((p.y <= cy && q.y > cy) || (q.y <= cy && p.y > cy))
        xs.push_back(p.x + (cy - p.y) * (q.x - p.x) / static_cast<double>(q.y - p.y));
    }
    // Each crossing enters or leaves the shape, so once sorted from left to right they pair up as
    // spans.
    std::sort(xs.begin(), xs.end());
    if (dc.attr.polyFillMode == 2 /* WINDING */ && xs.size() >= 2) {
      const double lo = xs.front(), hi = xs.back();
      xs = {lo, hi};
    }
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // A pixel belongs to the span when its centre does, with the right end exclusive. A span
      // from 2.0 to 5.0 gives ceil(1.5) = 2 and ceil(4.5) = 5, so pixels 2, 3 and 4 are filled,
      // and a shape that begins at 5.0 takes pixel 5 without overlap.
      const LONG x0 = static_cast<LONG>(std::ceil(xs[i] - 0.5)), x1 = static_cast<LONG>(std::ceil(xs[i + 1] - 0.5));
      FillDeviceRect(dc, t, RECT{x0, y, x1, y + 1}, brush, object, 0xF0);
    }
  }
}

}  // namespace

// Gives code outside this unnamed namespace the same line, again without its last pixel. It takes
// no lock itself and uses the target the caller worked out.
void DrawDeviceLine(DeviceContext& dc, const Target& t, POINT a, POINT b, const LOGPEN& pen) { DrawLine(dc, t, a, b, pen); }

// Both points are in device pixels; LineTo has already mapped them. A DC with no pen or no bitmap
// draws nothing and still reports success.
BOOL RasterLine(const DcPtr& dc, POINT from, POINT to) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  auto pen = SelectedPen(*dc);
  Target t = TargetOf(*dc);
  if (pen && t.bitmap) DrawLine(*dc, t, from, to, *pen);
  return TRUE;
}

// The rectangle is in device pixels. The brush fills what the pen's width leaves inside, and the
// outline follows in one of two ways: four filled bands, or four lines.
BOOL RasterRectangle(const DcPtr& dc, const RECT& r) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  auto pen = SelectedPen(*dc);
  auto brush = SelectedBrush(*dc);
  auto object = FindAs<BrushObject>(dc->attr.brush);
  Target t = TargetOf(*dc);
  if (!t.bitmap) return TRUE;
  // The outline lies inside the rectangle; right and bottom are exclusive.
  const int w = pen ? PenWidth(*pen) : 0;
  // Without a pen w is 0 and the brush covers the whole rectangle.
  if (brush) FillDeviceRect(*dc, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}, *brush, object.get(), 0xF0);
  if (pen && r.right > r.left && r.bottom > r.top) {
    LOGBRUSH edge{BS_SOLID, pen->lopnColor, 0};
    // A styled one-pixel pen has gaps that a filled band cannot show, so it goes on to the line
    // code below.
    if ((pen->lopnStyle & PS_STYLE_MASK) == PS_SOLID || (pen->lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME || w > 1) {
      const BYTE rop = dc->attr.rop2 == 13 ? 0xF0 : 0;
      if (rop != 0) {
        // Top and bottom bands take the full width and the side bands only the height between
        // them, so corners are not filled twice. For {0, 0, 10, 8} and w = 2 the bands are rows 0
        // to 1, rows 6 to 7, and columns 0 to 1 and 8 to 9 of rows 2 to 5. The min and max keep a
        // band inside a rectangle thinner than the pen.
        FillDeviceRect(*dc, RECT{r.left, r.top, r.right, std::min(r.bottom, r.top + w)}, edge, nullptr, rop);
        FillDeviceRect(*dc, RECT{r.left, std::max(r.top, r.bottom - w), r.right, r.bottom}, edge, nullptr, rop);
        FillDeviceRect(*dc, RECT{r.left, r.top + w, std::min(r.right, r.left + w), r.bottom - w}, edge, nullptr, rop);
        FillDeviceRect(*dc, RECT{std::max(r.left, r.right - w), r.top + w, r.right, r.bottom - w}, edge, nullptr, rop);
        return TRUE;
      }
    }
    // The corners are the last pixels inside the exclusive right and bottom. Each side omits its
    // end pixel, which the next side plots as its start.
    const POINT c[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    for (int i = 0; i < 4; ++i) DrawLine(*dc, t, c[i], c[(i + 1) % 4], *pen);
  }
  return TRUE;
}

}  // namespace qvplat::gdi

namespace qvplat::gdi {
namespace {

// The points of an ellipse inscribed in a device rectangle, as a polygon.
std::vector<POINT> EllipsePoints(const RECT& r) {
  std::vector<POINT> pts;
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
  // The number of points grows with the size so that the sides stay short: a 100 by 60 box has rx
  // = 50 and ry = 30, hence 160 points. Small ellipses still get 16.
  const int n = std::max(16, static_cast<int>((rx + ry) * 2));
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / n;
    pts.push_back(POINT{static_cast<LONG>(std::lround(cx + rx * std::cos(a))),
                        static_cast<LONG>(std::lround(cy + ry * std::sin(a)))});
  }
  return pts;
}

// Common path of Polygon, Polyline and Ellipse. The points come in logical units and are mapped
// once; then an open path, the printer driver or the DC's bitmap takes them, in that order of
// preference.
BOOL DrawPolygon(HDC hdc, const POINT* apt, int cpt, bool closed, bool fill) {
  DcPtr dc = FindDc(hdc);
  if (!dc) return FALSE;
  // At least two points are needed, which also keeps back() and front() below valid.
  if (apt == nullptr || cpt < (closed ? 2 : 2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<POINT> pts;
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  for (int i = 0; i < cpt; ++i) pts.push_back(ToDevice(*dc, apt[i].x, apt[i].y));
  if (PathOpen(*dc)) {
    PathPolygon(*dc, pts, closed);
    return TRUE;
  }
  if (dc->printer) {
    if (closed && fill) return PrinterPolygon(dc, pts);
    // A polyline goes to the driver as lines.
    for (size_t i = 0; i + 1 < pts.size(); ++i) PrinterLine(dc, pts[i], pts[i + 1]);
    if (closed) PrinterLine(dc, pts.back(), pts.front());
    return TRUE;
  }
  Target t = TargetOf(*dc);
  if (!t.bitmap) return TRUE;
  auto brush = SelectedBrush(*dc);
  auto object = FindAs<BrushObject>(dc->attr.brush);
  // The fill goes first so that the outline covers its ragged edge.
  if (fill && brush) FillPolygon(*dc, pts, *brush, object.get());
  if (auto pen = SelectedPen(*dc)) {
    // An open polyline ends before its last point, while the closing line of a polygon ends on the
    // first point, which is already plotted.
    for (size_t i = 0; i + 1 < pts.size(); ++i) DrawLine(*dc, t, pts[i], pts[i + 1], *pen);
    if (closed) DrawLine(*dc, t, pts.back(), pts.front(), *pen);
  }
  return TRUE;
}

}  // namespace
}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

BOOL LineTo(HDC hdc, int x, int y) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return FALSE;
  POINT from, to;
  {
    std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
    // The start must be mapped before the position is replaced. The position itself is kept in
    // logical units, so a mapping changed between two calls applies to the next line's start.
    from = g::ToDevice(*dc, dc->attr.position.x, dc->attr.position.y);
    to = g::ToDevice(*dc, x, y);
    if (g::PathOpen(*dc)) {
      g::PathLineTo(*dc, to);
      dc->attr.position = POINT{x, y};
      return TRUE;
    }
    dc->attr.position = POINT{x, y};
  }
  // The guard's scope has ended here; RasterLine takes the lock for itself. The position has moved
  // by now, whatever the drawing returns.
  return dc->printer ? g::PrinterLine(dc, from, to) : g::RasterLine(dc, from, to);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return FALSE;
  // The call is noted with the caller's logical numbers, before any mapping.
  g::NotePrinterCall(*dc, [&] {
    return "Rectangle " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
           std::to_string(bottom);
  });
  RECT rect;
  {
    std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
    rect = g::RectToDevice(*dc, left, top, right, bottom);
    if (g::PathOpen(*dc)) {
      g::PathRectangle(*dc, rect);
      return TRUE;
    }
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
    std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
    at = g::ToDevice(*dc, x, y);
  }
  // A null string is accepted with a count of 0 and becomes an empty view.
  std::u16string_view text(lpString != nullptr ? lpString : u"", static_cast<size_t>(c));
  g::NotePrinterCall(*dc, [&] { return g::TextCallLine("TextOutW", x, y, text); });
  if (g::PathOpen(*dc)) {
    std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
    // PathText is given the logical point, whereas the printer and raster calls below take the
    // mapped one.
    g::PathText(*dc, x, y, text);
    return TRUE;
  }
  return dc->printer ? g::PrinterTextOut(dc, at.x, at.y, text) : g::RasterTextOut(dc, at.x, at.y, text);
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
  if (g::DcPtr dc = g::FindDc(hdc)) {
    g::NotePrinterCall(*dc, [&] {
      std::string line = "Polygon " + std::to_string(cpt);
      // The call is noted before DrawPolygon checks its arguments, so a null array has to be
      // tolerated here.
      for (int i = 0; apt != nullptr && i < cpt; ++i)
        line += " " + std::to_string(apt[i].x) + "," + std::to_string(apt[i].y);
      return line;
    });
  }
  return g::DrawPolygon(hdc, apt, cpt, true, true);
}
BOOL Polyline(HDC hdc, const POINT* apt, int cpt) { return g::DrawPolygon(hdc, apt, cpt, false, false); }

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return FALSE;
  g::NotePrinterCall(*dc, [&] {
    return "Ellipse " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
           std::to_string(bottom);
  });
  std::vector<POINT> pts;
  {
    std::unique_lock<qvplat::HolderMutex> guard(g::Lock());
    const RECT r = g::RectToDevice(*dc, left, top, right, bottom);
    if (g::PathOpen(*dc)) {
      g::PathEllipse(*dc, r);
      return TRUE;
    }
    // Right and bottom exclusive: the ellipse's box is one pixel smaller.
    pts = g::EllipsePoints(RECT{r.left, r.top, r.right - 1, r.bottom - 1});
    if (dc->printer) {
      // The driver is called without the lock taken here.
      guard.unlock();
      return g::PrinterEllipse(dc, r, pts);
    }
    // Back to logical points for the polygon (device == logical under MM_TEXT).
    const auto& a = dc->attr;
    // A shift alone can undo the mapping only when nothing scales or turns, so any other mapping
    // skips DrawPolygon, which would map the points again.
    if (a.mapMode != 1 || a.xform[0] != 1 || a.xform[3] != 1 || a.xform[1] != 0 || a.xform[2] != 0) {
      // General mappings: draw in device space directly.
      g::Target t = g::TargetOf(*dc);
      if (!t.bitmap) return TRUE;
      if (auto brush = g::SelectedBrush(*dc)) g::FillPolygon(*dc, pts, *brush, g::FindAs<g::BrushObject>(a.brush).get());
      if (auto pen = g::SelectedPen(*dc))
        for (size_t i = 0; i < pts.size(); ++i) g::DrawLine(*dc, t, pts[i], pts[(i + 1) % pts.size()], *pen);
      return TRUE;
    }
    // The device place of the logical origin is the whole offset. With an origin at (10, 20),
    // device point (15, 25) becomes (5, 5), and DrawPolygon maps it back to (15, 25).
    const POINT off = g::ToDevice(*dc, 0, 0);
    for (POINT& p : pts) p.x -= off.x, p.y -= off.y;
  }
  return g::DrawPolygon(hdc, pts.data(), static_cast<int>(pts.size()), true, true);
}

namespace {

// Fills device rectangles of a screen DC with one brush, its target worked
// out once for them all.
void FillScreenRects(g::DeviceContext& dc, const RECT* rects, size_t count, const LOGBRUSH& brush,
                     const g::BrushObject* object) {
  // The caller holds the lock, and the target stays good for all the rectangles because nothing in
  // the loop changes the DC.
  const g::Target t = g::TargetOf(dc);
  for (size_t i = 0; i < count; ++i) {
    const RECT& l = rects[i];
    g::FillDeviceRect(dc, t, g::RectToDevice(dc, l.left, l.top, l.right, l.bottom), brush, object, 0xF0);
  }
}

// Fills rectangles in logical units with one brush: FillRect's one, a
// frame's four edges.
int FillRects(HDC hdc, const RECT* rects, size_t count, HBRUSH hbr) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc || rects == nullptr) return 0;
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  // A system colour index + 1 stands for that colour's brush.
  auto object = g::FindAs<g::BrushObject>(g::BrushOrSysColor(hbr));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A null brush paints nothing, and that counts as success.
  if (object->brush.lbStyle == BS_NULL) return 1;
  if (dc->printer) {
    for (size_t i = 0; i < count; ++i) {
      const RECT& l = rects[i];
      // The first rectangle the driver refuses ends the call with 0; earlier ones have already
      // been sent.
      if (!g::PrinterRectangle(dc, g::RectToDevice(*dc, l.left, l.top, l.right, l.bottom))) return 0;
    }
    return 1;
  }
  FillScreenRects(*dc, rects, count, object->brush, object.get());
  return 1;
}

// FrameRect's edges: one pixel wide, inside `r`; none for an empty `r`.
size_t FrameEdges(const RECT& r, RECT (&edges)[4]) {
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  // For {0, 0, 5, 4} the edges are row 0, row 3, column 0 and column 4. The side edges run the
  // full height, so the corners are covered twice.
  edges[0] = RECT{r.left, r.top, r.right, r.top + 1};
  edges[1] = RECT{r.left, r.bottom - 1, r.right, r.bottom};
  edges[2] = RECT{r.left, r.top, r.left + 1, r.bottom};
  edges[3] = RECT{r.right - 1, r.top, r.right, r.bottom};
  return 4;
}

// The platform's own drawing in one colour: a solid brush's fill without a
// brush made and looked up for each call. A printer DC (whose fills are
// recorded with their brush) takes the brush's way.
void FillColorRects(HDC hdc, const RECT* rects, size_t count, COLORREF color) {
  if (count == 0) return;
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return;
  if (dc->printer) {
    // The brush lives only for this call and is deleted once the rectangles are passed on.
    HBRUSH brush = CreateSolidBrush(color);
    FillRects(hdc, rects, count, brush);
    DeleteObject(brush);
    return;
  }
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  FillScreenRects(*dc, rects, count, LOGBRUSH{BS_SOLID, color, 0}, nullptr);
}

}  // namespace

namespace qvplat::gdi {

void FillColor(HDC dc, const RECT& r, COLORREF color) { FillColorRects(dc, &r, 1, color); }

void FrameColor(HDC dc, const RECT& r, COLORREF color) {
  RECT edges[4];
  // An empty rectangle gives a count of 0, so the unset edges are never read.
  FillColorRects(dc, edges, FrameEdges(r, edges), color);
}

}  // namespace qvplat::gdi

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) { return FillRects(hdc, lprc, 1, hbr); }

int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
  if (lprc == nullptr) return 0;
  RECT edges[4];
  const size_t count = FrameEdges(*lprc, edges);
  // An empty frame is a success with nothing drawn, and neither the DC nor the brush is looked at.
  return count == 0 ? 1 : FillRects(hdc, edges, count, hbr);
}

BOOL InvertRect(HDC hdc, const RECT* lprc) {
  if (lprc == nullptr) return FALSE;
  // PatBlt wants a width and height rather than edges. DSTINVERT uses no brush, and a second call
  // on the same rectangle restores the pixels.
  return PatBlt(hdc, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}
