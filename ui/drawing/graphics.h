// The drawing context: starts the thread's token for its device-context
// wrapper, owns the output driver the wrapper makes, and paints paths and
// images through it under its own world transform (logical screen pixels
// to device units).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/drawing/drawingtypes.h"

namespace Qvpf {

class CBitmap;
class CBrush;
class CDC;
class CPath;
class CPen;
class IXDriver;

class CGraphics {
 public:
  explicit CGraphics(CDC& dc);
  ~CGraphics();
  CGraphics(const CGraphics&) = delete;
  CGraphics& operator=(const CGraphics&) = delete;

  bool StrokePath(const CPen& pen, const CPath& path);
  bool FillPath(const CBrush& brush, const CPath& path);
  bool DrawImage(const CBitmap& bitmap, const RECT& rect);

  // Combine the transform with a scaling or a translation (applied after
  // it). A zero scaling factor is refused and leaves the transform.
  bool Scale(float sx, float sy);
  bool Translate(float dx, float dy);
  // The transform then `matrix` (CombineTransform's order).
  bool Combine(const XFORM& matrix);
  void ResetTransform();

  // What the driver reported, and whether it is a resolution to draw at:
  // a driver exists and both values are above 0. Painting without one
  // draws nothing and answers false.
  const int32_t* GetOutputResolution() const { return m_resolution; }
  bool HasUsableOutput() const { return m_driver != nullptr && m_resolution[0] > 0 && m_resolution[1] > 0; }
  IXDriver* Driver() const { return m_driver.get(); }

  XFORM transform{1, 0, 0, 1, 0, 0};

 private:
  // The path's points in the buffer, converted by the transform.
  bool TransformPoints(const std::vector<PathPoint>& points);
  bool TransformToDevice(POINT* points, int count);

  std::unique_ptr<IXDriver> m_driver;
  DrawingTarget m_target;
  BrushDescriptor m_strokeBrush{};
  PenStyle m_penStyle{};
  std::vector<PathPoint> m_points;
  BrushDescriptor m_fillBrush{};
  int32_t m_resolution[2] = {0, 0};
};

}  // namespace Qvpf
