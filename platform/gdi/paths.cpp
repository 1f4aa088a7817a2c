// Paths: BeginPath ... EndPath records lines, rectangles, ellipses (as
// Bezier curves), polygons and text (as the glyphs' FreeType outlines);
// StrokePath, FillPath and StrokeAndFillPath paint the path and end it;
// GetPath reads it back in logical coordinates.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_internal.h"
#include "platform/winerror.h"

namespace qvplat::gdi {
namespace {

using PathPoint = DeviceContext::PathPoint;

LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

// Path points are kept in device coordinates as doubles, so glyph and ellipse points are not
// rounded until they are painted or read back.
void Add(DeviceContext& dc, double x, double y, BYTE kind) { dc.path.push_back(PathPoint{x, y, kind}); }

// Closing is a flag on the figure's last point, not an extra point. The edge back to the start is
// added by whoever draws the path.
void CloseLast(DeviceContext& dc) {
  if (!dc.path.empty()) dc.path.back().kind |= PT_CLOSEFIGURE;
}

// The path as polygons (curves flattened), one per figure.
std::vector<std::vector<std::pair<double, double>>> Figures(const std::vector<PathPoint>& path,
                                                           std::vector<bool>* closed) {
  // The flags in closed run parallel to the figures returned, so the caller must pass that vector
  // in empty.
  std::vector<std::vector<std::pair<double, double>>> figures;
  for (size_t i = 0; i < path.size(); ++i) {
    const PathPoint& p = path[i];
    const BYTE kind = p.kind & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO || figures.empty()) {
      figures.emplace_back();
      closed->push_back(false);
      figures.back().emplace_back(p.x, p.y);
    } else if (kind == PT_BEZIERTO && i + 2 < path.size()) {
      // The start point is copied, not referenced, because adding points to the same vector below
      // may move its storage.
      const auto [x0, y0] = figures.back().back();
      const PathPoint &c1 = path[i], &c2 = path[i + 1], &e = path[i + 2];
      // Each curve becomes 16 straight pieces. At s = 8 the four points weigh 1/8, 3/8, 3/8 and
      // 1/8, and at s = 16 the result is the end point itself.
      for (int s = 1; s <= 16; ++s) {
        const double t = s / 16.0, u = 1 - t;
        figures.back().emplace_back(u * u * u * x0 + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
                                    u * u * u * y0 + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y);
      }
      // Together with the loop's own step this consumes all three points. It also leaves i on the
      // end point, which is where the close flag tested below is found.
      i += 2;
    } else {
      figures.back().emplace_back(p.x, p.y);
    }
    if (path[i].kind & PT_CLOSEFIGURE) closed->back() = true;
  }
  return figures;
}

// Fills figures by scan lines at pixel centres (ALTERNATE: even-odd;
// WINDING: non-zero).
void FillFigures(DeviceContext& dc, const std::vector<std::vector<std::pair<double, double>>>& figures,
                 const LOGBRUSH& brush, const BrushObject* object) {
  double top = 1e18, bottom = -1e18;
  for (const auto& f : figures)
    for (const auto& [x, y] : f) top = std::min(top, y), bottom = std::max(bottom, y);
  // The starting values are still crossed over when there are no points, so an empty set leaves
  // here.
  if (top > bottom) return;
  const bool winding = dc.attr.polyFillMode == WINDING;
  std::vector<std::pair<double, int>> crossings;
  for (LONG y = static_cast<LONG>(std::floor(top)); y <= static_cast<LONG>(std::ceil(bottom)); ++y) {
    const double cy = y + 0.5;
    crossings.clear();
    for (const auto& f : figures) {
      for (size_t i = 0; i < f.size(); ++i) {
        const auto& [x0, y0] = f[i];
        // The index wraps round to the first point, so an open figure is filled as if it were
        // closed.
        const auto& [x1, y1] = f[(i + 1) % f.size()];
        // Including one end of an edge and not the other counts a vertex lying exactly on the scan
        // line once rather than twice. It also leaves out horizontal edges, which would divide by
        // zero.
        if ((y0 <= cy && y1 > cy) || (y1 <= cy && y0 > cy))
          crossings.emplace_back(x0 + (cy - y0) * (x1 - x0) / (y1 - y0), y1 > y0 ? 1 : -1);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    int count = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      // For WINDING this is the running sum of edge directions, and for ALTERNATE it is the number
      // of edges passed.
      count += winding ? crossings[i].second : 1;
      const bool inside = winding ? count != 0 : (count % 2) == 1;
      if (!inside) continue;
      // A pixel is filled when its centre is at or past the left crossing and before the right
      // one. Crossings at 2.5 and 5.5 give x0 = 2 and x1 = 5, so pixels 2, 3 and 4 are filled, and
      // shapes sharing an edge do not overlap.
      const LONG x0 = static_cast<LONG>(std::ceil(crossings[i].first - 0.5));
      const LONG x1 = static_cast<LONG>(std::ceil(crossings[i + 1].first - 0.5));
      if (x1 > x0) FillDeviceRect(dc, RECT{x0, y, x1, y + 1}, brush, object, 0xF0);
    }
  }
}

// The path must have been ended and hold at least one point. It is used up by painting, even where
// there is no bitmap to paint on and the call simply succeeds.
BOOL Paint(HDC hdc, bool stroke, bool fill) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  DcPtr dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->pathOpen || dc->path.empty()) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return FALSE;
  }
  std::vector<bool> closed;
  const auto figures = Figures(dc->path, &closed);
  dc->path.clear();
  Target t = TargetOf(*dc);
  if (dc->printer && !t.bitmap) {
    // A printer's driver gets the outline as lines.
    if (stroke)
      for (size_t f = 0; f < figures.size(); ++f)
        for (size_t i = 0; i + 1 < figures[f].size() + (closed[f] ? 1 : 0); ++i) {
          const auto& a = figures[f][i];
          const auto& b = figures[f][(i + 1) % figures[f].size()];
          PrinterLine(dc, POINT{Round(a.first), Round(a.second)}, POINT{Round(b.first), Round(b.second)});
        }
    return TRUE;
  }
  if (!t.bitmap) return TRUE;
  // The fill goes first so that the outline is drawn over its edge.
  if (fill) {
    if (auto brush = SelectedBrush(*dc)) FillFigures(*dc, figures, *brush, FindAs<BrushObject>(dc->attr.brush).get());
  }
  if (stroke) {
    if (auto pen = SelectedPen(*dc)) {
      for (size_t f = 0; f < figures.size(); ++f) {
        const auto& fig = figures[f];
        // Filling closes the outline as well: an open figure of three points gets two segments
        // from StrokePath but three from StrokeAndFillPath.
        const size_t segments = fig.size() - 1 + (closed[f] || fill ? 1 : 0);
        for (size_t i = 0; i < segments && fig.size() > 1; ++i) {
          const auto& a = fig[i];
          const auto& b = fig[(i + 1) % fig.size()];
          DrawDeviceLine(*dc, t, POINT{Round(a.first), Round(a.second)},
                         POINT{Round(b.first), Round(b.second)}, *pen);
        }
      }
    }
  }
  return TRUE;
}

}  // namespace

bool PathOpen(const DeviceContext& dc) { return dc.pathOpen; }
void PathMoveTo(DeviceContext& dc, POINT p) { Add(dc, p.x, p.y, PT_MOVETO); }
// The point is already in device coordinates, while the current position is logical and has to be
// converted. It is used as the start only when nothing has been recorded yet.
void PathLineTo(DeviceContext& dc, POINT p) {
  if (dc.path.empty()) {
    const POINT start = ToDevice(dc, dc.attr.position.x, dc.attr.position.y);
    Add(dc, start.x, start.y, PT_MOVETO);
  }
  Add(dc, p.x, p.y, PT_LINETO);
}

void PathRectangle(DeviceContext& dc, const RECT& r) {
  // Counter-clockwise from the top-left corner, as the platform records it.
  Add(dc, r.left, r.top, PT_MOVETO);
  // The right and bottom edges of the rectangle are exclusive, so for 0, 0, 10, 10 the corners lie
  // at 0 and 9.
  Add(dc, r.left, r.bottom - 1, PT_LINETO);
  Add(dc, r.right - 1, r.bottom - 1, PT_LINETO);
  Add(dc, r.right - 1, r.top, PT_LINETO | PT_CLOSEFIGURE);
}

// Four Bezier quarters make the ellipse, starting at the rightmost point, with a move and twelve
// curve points in all. For a rectangle from 0 to 10 the centre is 4.5 and the radius 4.5, so it
// spans 0 to 9, matching PathRectangle.
void PathEllipse(DeviceContext& dc, const RECT& r) {
  const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
  const double rx = (r.right - 1 - r.left) / 2.0, ry = (r.bottom - 1 - r.top) / 2.0;
  // Each control point lies this fraction of a radius along the tangent, which makes one cubic
  // curve follow a quarter of an ellipse closely.
  const double k = 0.5522847498;
  Add(dc, cx + rx, cy, PT_MOVETO);
  const double pts[4][6] = {
      {cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry},
      {cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy},
      {cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry},
      {cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy},
  };
  for (const auto& q : pts)
    for (int i = 0; i < 3; ++i) Add(dc, q[2 * i], q[2 * i + 1], PT_BEZIERTO);
  CloseLast(dc);
}

void PathPolygon(DeviceContext& dc, const std::vector<POINT>& pts, bool closed) {
  for (size_t i = 0; i < pts.size(); ++i) Add(dc, pts[i].x, pts[i].y, i == 0 ? PT_MOVETO : PT_LINETO);
  if (closed) CloseLast(dc);
}

void PathText(DeviceContext& dc, int x, int y, std::u16string_view text) {
  // The outlines are made in logical units at the logical point, then every
  // point goes through the DC's mapping and world transform, so rotated or
  // scaled text keeps its shape.
  LOGFONTW lf = SelectedFont(dc);
  const RealFont& font = Realize(lf);
  double pen = x;
  double baseline = y;
  const UINT align = dc.attr.textAlign;
  int width = 0;
  // The extra spacing is counted here just as it is when the pen advances below, or the alignment
  // would not match the text drawn.
  for (char16_t c : text) width += font.Advance(c) + dc.attr.charExtra;
  // TA_CENTER contains the TA_RIGHT bit, so it must be compared whole and tested first. With x =
  // 100 and a width of 50, centred text starts at 75 and right-aligned text at 50.
  if ((align & TA_CENTER) == TA_CENTER) pen -= width / 2.0;
  else if (align & TA_RIGHT) pen -= width;
  // TA_BASELINE likewise contains the TA_BOTTOM bit. For bottom alignment the baseline moves up by
  // the descent, and for top alignment down by the ascent.
  if ((align & TA_BASELINE) != TA_BASELINE) baseline += (align & TA_BOTTOM) ? -font.descent : font.ascent;
  std::vector<PathPoint> outline;
  for (char16_t c : text) {
    AppendGlyphOutline(font, c, pen, baseline, &outline);
    pen += font.Advance(c) + dc.attr.charExtra;
  }
  for (PathPoint& p : outline) ToDeviceExact(dc, p.x, p.y, &p.x, &p.y);
  dc.path.insert(dc.path.end(), outline.begin(), outline.end());
}

}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

namespace {

// The lock is held while the body runs, so the body sees and changes the path as one step. For a
// bad handle the body is not called, and FindDc has set the error.
template <class F>
BOOL WithPathDc(HDC hdc, F&& body) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return FALSE;
  return body(*dc);
}

}  // namespace

// Starting again while a path is open, or before an ended one is painted, discards the points
// recorded so far.
BOOL BeginPath(HDC hdc) {
  return WithPathDc(hdc, [](g::DeviceContext& dc) {
    dc.pathOpen = true;
    dc.path.clear();
    return TRUE;
  });
}

// The points are kept, and only now will Paint, FlattenPath and GetPath accept them.
BOOL EndPath(HDC hdc) {
  return WithPathDc(hdc, [](g::DeviceContext& dc) -> BOOL {
    if (!dc.pathOpen) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return FALSE;
    }
    dc.pathOpen = false;
    return TRUE;
  });
}

BOOL AbortPath(HDC hdc) {
  return WithPathDc(hdc, [](g::DeviceContext& dc) {
    dc.pathOpen = false;
    dc.path.clear();
    return TRUE;
  });
}

BOOL CloseFigure(HDC hdc) {
  return WithPathDc(hdc, [](g::DeviceContext& dc) -> BOOL {
    if (!dc.pathOpen || dc.path.empty()) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return FALSE;
    }
    g::CloseLast(dc);
    return TRUE;
  });
}

BOOL StrokePath(HDC hdc) { return g::Paint(hdc, true, false); }
BOOL FillPath(HDC hdc) { return g::Paint(hdc, false, true); }
BOOL StrokeAndFillPath(HDC hdc) { return g::Paint(hdc, true, true); }

// The path is rebuilt from its figures with lines only: a move followed by one curve becomes a
// move and 16 lines. Close flags are carried over to the new last points.
BOOL FlattenPath(HDC hdc) {
  return WithPathDc(hdc, [](g::DeviceContext& dc) -> BOOL {
    if (dc.pathOpen) return FALSE;
    std::vector<bool> closed;
    const auto figures = g::Figures(dc.path, &closed);
    dc.path.clear();
    for (size_t f = 0; f < figures.size(); ++f) {
      for (size_t i = 0; i < figures[f].size(); ++i)
        g::Add(dc, figures[f][i].first, figures[f][i].second, i == 0 ? PT_MOVETO : PT_LINETO);
      if (closed[f]) g::CloseLast(dc);
    }
    return TRUE;
  });
}

int GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return -1;
  if (dc->pathOpen) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return -1;
  }
  const int n = static_cast<int>(dc->path.size());
  // A count of 0 asks only for the number of points, so the buffers may be null.
  if (cpt == 0) return n;
  if (cpt < n || apt == nullptr || aj == nullptr) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    apt[i] = POINT{g::Round(dc->path[static_cast<size_t>(i)].x), g::Round(dc->path[static_cast<size_t>(i)].y)};
    aj[i] = dc->path[static_cast<size_t>(i)].kind;
  }
  // The stored points are in device coordinates, so they are converted back in the caller's
  // buffer.
  DPtoLP(hdc, apt, n);
  return n;
}

BOOL PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return FALSE;
  if (apt == nullptr || cpt % 3 != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  std::vector<g::DeviceContext::PathPoint> curve;
  // The start must be taken before the current position is moved to the last point below.
  const POINT start = g::ToDevice(*dc, dc->attr.position.x, dc->attr.position.y);
  for (DWORD i = 0; i < cpt; ++i) {
    const POINT p = g::ToDevice(*dc, apt[i].x, apt[i].y);
    curve.push_back(g::DeviceContext::PathPoint{static_cast<double>(p.x), static_cast<double>(p.y), PT_BEZIERTO});
  }
  if (cpt > 0) dc->attr.position = apt[cpt - 1];
  if (dc->pathOpen) {
    if (dc->path.empty()) g::Add(*dc, start.x, start.y, PT_MOVETO);
    dc->path.insert(dc->path.end(), curve.begin(), curve.end());
    return TRUE;
  }
  // Drawn at once: the curve as a path of its own, stroked.
  auto saved = std::move(dc->path);
  // A moved-from vector has no promised contents, so it is cleared before use.
  dc->path.clear();
  g::Add(*dc, start.x, start.y, PT_MOVETO);
  dc->path.insert(dc->path.end(), curve.begin(), curve.end());
  const BOOL ok = g::Paint(hdc, true, false);
  // Paint has emptied the path, so the one that was recorded before is put back and can still be
  // painted.
  dc->path = std::move(saved);
  return ok;
}

BOOL PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) {
  // One starting point is followed by three points per curve, so 1, 4 and 7 are valid counts.
  if (apt == nullptr || cpt < 1 || (cpt - 1) % 3 != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINT old;
  // PolyBezierTo draws from the current position and moves it, so the old one is saved here and
  // restored afterwards.
  MoveToEx(hdc, apt[0].x, apt[0].y, &old);
  const BOOL ok = PolyBezierTo(hdc, apt + 1, cpt - 1);
  MoveToEx(hdc, old.x, old.y, nullptr);
  return ok;
}

BOOL CombineTransform(LPXFORM lpxfOut, const XFORM* a, const XFORM* b) {
  if (lpxfOut == nullptr || a == nullptr || b == nullptr) return FALSE;
  // a, then b.
  XFORM r;
  // The result is built in a local, so lpxfOut may be the same structure as a or b.
  r.eM11 = a->eM11 * b->eM11 + a->eM12 * b->eM21;
  r.eM12 = a->eM11 * b->eM12 + a->eM12 * b->eM22;
  r.eM21 = a->eM21 * b->eM11 + a->eM22 * b->eM21;
  r.eM22 = a->eM21 * b->eM12 + a->eM22 * b->eM22;
  // The offset of a passes through b before b's own is added: a shift of 10, then a scale of 2
  // with a shift of 5, gives 25.
  r.eDx = a->eDx * b->eM11 + a->eDy * b->eM21 + b->eDx;
  r.eDy = a->eDx * b->eM12 + a->eDy * b->eM22 + b->eDy;
  *lpxfOut = r;
  return TRUE;
}
