/*
 * Paints paths and bitmaps by converting their logical coordinates to device units and handing
 * them to an output driver. Construction starts the thread's token and destruction stops it, so
 * paths, fonts, pens and brushes have to be constructed while this object lives. A paint call
 * refuses to run without a usable resolution, converts a copy of the coordinates through the
 * target HDC, and passes pen or brush on as a plain description.
 */
#include "ui/drawing/graphics.h"

#include "ui/drawing/bitmap.h"
#include "ui/drawing/dc.h"
#include "ui/drawing/gdiobjects.h"
#include "ui/drawing/gstoken.h"
#include "ui/drawing/xdriver.h"

namespace Qvpf {

CGraphics::CGraphics(CDC& dc) {
  CGSToken::Instance().Start(&dc);
  m_driver = dc.CreateXDriver();
  m_target.manager = dc.Manager();
  m_target.devmode = dc.Devmode();
  m_target.hdc = dc.Hdc();
  // A failed query leaves 0 for both axes, which makes HasUsableOutput false and so stops later
  // painting.
  if (m_driver != nullptr && !m_driver->GetResolution(&m_target, m_resolution)) m_resolution[0] = m_resolution[1] = 0;
}

CGraphics::~CGraphics() {
  if (m_driver != nullptr) m_driver->IsReady();
  CGSToken::Instance().Stop();
  m_points.clear();
  m_driver.reset();
}

bool CGraphics::Combine(const XFORM& matrix) {
  XFORM combined;
  // The newest step acts last: after Scale(2, 2) and Translate(10, 0), x = 5 goes to 10 and then
  // to 20, where the opposite order would give 30.
  if (!CombineTransform(&combined, &transform, &matrix)) return false;
  transform = combined;
  return true;
}

void CGraphics::ResetTransform() { transform = XFORM{1, 0, 0, 1, 0, 0}; }

bool CGraphics::Scale(float sx, float sy) {
  if (sx == 0 || sy == 0) return false;
  return Combine(XFORM{sx, 0, 0, sy, 0, 0});
}

bool CGraphics::Translate(float dx, float dy) { return Combine(XFORM{1, 0, 0, 1, dx, dy}); }

bool CGraphics::TransformToDevice(POINT* points, int count) {
  HDC hdc = m_target.hdc;
  // GDI accepts a world transform only in advanced graphics mode, and LPtoDP then applies it
  // together with the DC's own mapping.
  SetGraphicsMode(hdc, GM_ADVANCED);
  XFORM saved{1, 0, 0, 1, 0, 0};
  GetWorldTransform(hdc, &saved);
  SetWorldTransform(hdc, &transform);
  const BOOL converted = LPtoDP(hdc, points, count);
  // The saved transform goes back first, because GDI refuses to leave advanced mode while the
  // world transform is not the identity.
  SetWorldTransform(hdc, &saved);
  SetGraphicsMode(hdc, GM_COMPATIBLE);
  return converted != FALSE;
}

bool CGraphics::TransformPoints(const std::vector<PathPoint>& points) {
  // Works on a copy, so the path keeps its logical points and can be painted again under another
  // transform; the point types pass through unchanged.
  m_points = points;
  if (m_points.empty()) return true;
  std::vector<POINT> xy(m_points.size());
  for (size_t i = 0; i < m_points.size(); ++i) xy[i] = POINT{m_points[i].x, m_points[i].y};
  if (!TransformToDevice(xy.data(), static_cast<int>(xy.size()))) return false;
  for (size_t i = 0; i < m_points.size(); ++i) {
    m_points[i].x = xy[i].x;
    m_points[i].y = xy[i].y;
  }
  return true;
}

bool CGraphics::StrokePath(const CPen& pen, const CPath& path) {
  if (!HasUsableOutput()) return false;
  if (!TransformPoints(path.Points())) return false;
  if (pen.kind == 1) {
    CHatchBrush(pen.hatchStyle, pen.colour).Describe(m_strokeBrush);
  } else {
    CSolidBrush(pen.colour).Describe(m_strokeBrush);
  }
  m_penStyle = PenStyle{0, pen.width};
  return m_driver->StrokePath(&m_target, m_points.data(), m_points.size(), &m_strokeBrush, &m_penStyle);
}

bool CGraphics::FillPath(const CBrush& brush, const CPath& path) {
  if (!HasUsableOutput()) return false;
  brush.Describe(m_fillBrush);
  if (!TransformPoints(path.Points())) return false;
  return m_driver->FillPath(&m_target, m_points.data(), m_points.size(), &m_fillBrush);
}

bool CGraphics::DrawImage(const CBitmap& bitmap, const RECT& rect) {
  if (!bitmap.IsLoaded()) return false;
  if (!HasUsableOutput()) return false;
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  if (!TransformToDevice(corners, 2)) return false;
  const RECT device{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  const ImageRef image = bitmap.Image();
  return m_driver->DrawImage(&m_target, &device, &image, 0, SRCCOPY);
}

}  // namespace Qvpf
