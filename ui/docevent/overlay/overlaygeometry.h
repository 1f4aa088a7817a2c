// Geometry of the page overlays that the plug-in draws itself on a Unidrv
// printer's device context: the page frames of the renderer's page-overlay
// answer, the transform of a placed or repeated (grid) overlay, and the
// watermark's offset from the imageable area.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"
#include "platform/wingdi.h"

namespace Qvpf {

class IDeviceModelMgr;

// The renderer's answer to the page-overlay query (44 bytes, little-endian).
struct PageOverlayReply {
  int32_t extraPageWatermark = 0;
  int32_t pageWatermark = 0;
  int32_t headerFooter = 0;
  float rectA[4] = {0, 0, 0, 0};  // left, top, right, bottom (device units)
  float rectB[4] = {0, 0, 0, 0};
};
static_assert(sizeof(PageOverlayReply) == 44, "the page-overlay answer is 44 bytes");

// What an overlay drawing needs of its document event. Kind 1 is header and
// footer text, kind 0 a watermark (only a watermark takes the offset of
// "wmHorizontal" and "wmVertical").
struct OverlayDrawContext {
  IDeviceModelMgr* manager = nullptr;
  const DEVMODEW* devmode = nullptr;
  int32_t kind = 1;
};

struct OverlaySize {
  float width = 0;
  float height = 0;
};

struct OverlayPoint {
  float x = 0;
  float y = 0;
};

struct OverlayTransform {
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;  // rotation
  float dx = 0, dy = 0;                      // origin
  float stepX = 0, stepY = 0;                // grid pitch
  uint16_t columns = 0, rows = 0;            // both 0 for a placed overlay
};

// At most this many copies of a repeated overlay.
inline constexpr uint32_t kMaxOverlayCopies = 0x7FFFFFF;

// Width and height of rectA (useRectA) or rectB. A frame whose edges are not
// finite numbers has the size (0, 0), so nothing is drawn in it.
OverlaySize GetFrameSize(const PageOverlayReply& reply, bool useRectA);

// The transform of an overlay of `box` size turned by `angleDegrees` and
// framed by `border` (0 none, 1 rectangle, 2 circle) at `place` (0 repeats
// it over the frame). Answers the number of copies: 1 for a placed overlay;
// for a repeated one the grid's cells, 0 when the frame or the overlay has
// no extent.
uint32_t BuildOverlayTransform(const OverlayDrawContext& context, OverlaySize frame, OverlaySize box,
                               int angleDegrees, int border, uint16_t place, OverlayTransform& out);

// Maps a local point of copy `index`; -1 (and `out` unchanged) when the index
// lies beyond the grid.
int MapOverlayPoint(const OverlayTransform& transform, OverlayPoint local, uint32_t index, OverlayPoint& out);

// The watermark's offset: "wmHorizontal" and "wmVertical" scaled from the
// paper's imageable area to the frame. False when a value cannot be read or
// the area leaves no extent to scale by.
bool GetWatermarkOffset(const OverlayDrawContext& context, OverlaySize frame, OverlayPoint& out);

// The arithmetic of GetWatermarkOffset on the four "ImageableArea" numbers.
bool ScaleWatermarkOffset(int a, int b, int c, int d, bool landscape, int horizontal, int vertical,
                          OverlaySize frame, OverlayPoint& out);

}  // namespace Qvpf
