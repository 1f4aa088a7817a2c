// The plain records that the drawing layer hands to its output drivers:
// path points in device units, brush and pen descriptions, the drawing
// target and the 24-bit image.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CDeviceModelMgr;

// One recorded point: its type is a GDI path point type (6 move-to, 2
// line-to, 4 Bezier-to, which come in threes); bit 0 closes the figure.
struct PathPoint {
  int32_t x;
  int32_t y;
  uint8_t type;
  uint8_t padding[3];
};
static_assert(sizeof(PathPoint) == 12);

constexpr uint8_t kPathMoveTo = 6;
constexpr uint8_t kPathLineTo = 2;
constexpr uint8_t kPathBezierTo = 4;
constexpr uint8_t kPathClose = 1;

// kind 0 solid, 1 hatch; the hatch style is -1 for a solid brush.
struct BrushDescriptor {
  int32_t kind;
  COLORREF colour;
  int32_t hatchStyle;
};
static_assert(sizeof(BrushDescriptor) == 12);

// style is always 0 (solid); the width is in device units.
struct PenStyle {
  int32_t style;
  int32_t width;
};
static_assert(sizeof(PenStyle) == 8);

struct DrawingTarget {
  CDeviceModelMgr* manager = nullptr;
  DEVMODEW* devmode = nullptr;  // null for the screen
  HDC hdc = nullptr;
};

// A 24-bit DIB: the 40-byte header (followed by one spare colour entry) and
// its bottom-up rows.
struct ImageRef {
  const BITMAPINFOHEADER* header = nullptr;
  const BYTE* bits = nullptr;
};

}  // namespace Qvpf
