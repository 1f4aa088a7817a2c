/*
 * Draws paths and images straight onto the target's HDC, using the screen's resolution. The three
 * path methods share Paint, which rebuilds the points as the DC's current path, selects the pen or
 * brush needed, has GDI stroke or fill that path, and then restores the DC's former objects.
 * Nothing goes through the spool buffer here.
 */
#include "ui/drawing/xdriverdisp.h"

#include "platform/wingdi.h"
#include "ui/drawing/gdiinfo.h"

namespace Qvpf {
namespace {

void ReplayPath(HDC hdc, const PathPoint* points, size_t count) {
  BeginPath(hdc);
  for (size_t i = 0; i < count; ++i) {
    // A point's type can carry the close flag beside its kind, so the flag is masked off before
    // the kinds are compared.
    const uint8_t type = points[i].type & ~kPathClose;
    if (type == kPathLineTo) {
      LineTo(hdc, points[i].x, points[i].y);
    } else if (type == kPathBezierTo && i + 2 < count) {
      // A Bezier segment takes three points: two controls and the end. With four points, a move-to
      // at 0 and a curve from 1, the test 1 + 2 < 4 lets it through; with only three points it
      // would fail, which keeps the reads inside the array.
      const POINT curve[3] = {{points[i].x, points[i].y},
                              {points[i + 1].x, points[i + 1].y},
                              {points[i + 2].x, points[i + 2].y}};
      PolyBezierTo(hdc, curve, 3);
      // Together with the loop's own step this passes all three points. It also leaves i on the
      // curve's end point, whose close flag is the one tested below.
      i += 2;
    } else if (type == kPathMoveTo) {
      MoveToEx(hdc, points[i].x, points[i].y, nullptr);
    }
    if (points[i].type & kPathClose) CloseFigure(hdc);
  }
  EndPath(hdc);
}

}  // namespace

bool CXDriverDisp::GetResolution(const DrawingTarget*, int32_t resolution[2]) {
  GDIInfo info;
  resolution[0] = info.dpiX;
  resolution[1] = info.dpiY;
  return true;
}

// `what` is a set of bits: 1 strokes, 2 fills, and 3 does both. The pen and brush descriptions are
// required only for the bits that are set, and are checked before the DC is touched.
bool CXDriverDisp::Paint(const DrawingTarget* target, const PathPoint* points, size_t count,
                         const BrushDescriptor* penColour, const PenStyle* penStyle, const BrushDescriptor* brush,
                         int what) {
  if (target == nullptr || target->hdc == nullptr || points == nullptr || count == 0) return false;
  if ((what & 1) && (penColour == nullptr || penStyle == nullptr)) return false;
  if ((what & 2) && brush == nullptr) return false;
  HDC hdc = target->hdc;
  // The finished path stays in the DC until the stroke or fill call below uses it up, so pen and
  // brush can still be selected in between.
  ReplayPath(hdc, points, count);
  HPEN pen = nullptr;
  HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
  if (what & 1) {
    pen = CreatePen(penStyle->style, penStyle->width, penColour->colour);
    oldPen = SelectObject(hdc, pen);
  }
  if (what & 2) {
    // The stock DC brush takes its colour from the DC, so no brush has to be created or deleted.
    oldBrush = SelectObject(hdc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(hdc, brush->colour);
  }
  BOOL painted = FALSE;
  if (what == 1) {
    // The leading :: reaches the GDI function; without it the name would find this class's own
    // method.
    painted = ::StrokePath(hdc);
  } else if (what == 2) {
    painted = ::FillPath(hdc);
  } else {
    painted = ::StrokeAndFillPath(hdc);
  }
  // The old objects go back before the created pen is deleted, since a pen still selected into a
  // DC must not be deleted.
  if (oldBrush != nullptr) SelectObject(hdc, oldBrush);
  if (oldPen != nullptr) SelectObject(hdc, oldPen);
  if (pen != nullptr) DeleteObject(pen);
  (void)painted;
  return true;
}

bool CXDriverDisp::StrokePath(const DrawingTarget* target, const PathPoint* points, size_t count,
                              const BrushDescriptor* penColour, const PenStyle* penStyle) {
  return Paint(target, points, count, penColour, penStyle, nullptr, 1);
}

bool CXDriverDisp::StrokeAndFillPath(const DrawingTarget* target, const PathPoint* points, size_t count,
                                     const BrushDescriptor* penColour, const PenStyle* penStyle,
                                     const BrushDescriptor* brush) {
  return Paint(target, points, count, penColour, penStyle, brush, 3);
}

bool CXDriverDisp::FillPath(const DrawingTarget* target, const PathPoint* points, size_t count,
                            const BrushDescriptor* brush) {
  return Paint(target, points, count, nullptr, nullptr, brush, 2);
}

bool CXDriverDisp::DrawImage(const DrawingTarget* target, const RECT* rect, const ImageRef* image, int32_t,
                             uint32_t rop) {
  if (target == nullptr || rect == nullptr || image == nullptr || image->header == nullptr || image->bits == nullptr)
    return false;
  // The whole source image is stretched to the rectangle, whose right and bottom edges are
  // exclusive: left 10 and right 110 give a width of 100.
  const int lines = StretchDIBits(target->hdc, rect->left, rect->top, rect->right - rect->left,
                                  rect->bottom - rect->top, 0, 0, image->header->biWidth, image->header->biHeight,
                                  image->bits, reinterpret_cast<const BITMAPINFO*>(image->header), DIB_RGB_COLORS,
                                  rop);
  return static_cast<UINT>(lines) != GDI_ERROR;
}

}  // namespace Qvpf
