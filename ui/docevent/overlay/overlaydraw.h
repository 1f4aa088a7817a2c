// Drawing of the page overlays on a Unidrv printer's device context: a text
// (header and footer items, a text watermark) or a bitmap, placed in the
// renderer's page frame or repeated over it, and the Unidrv watermark reader
// that turns the watermark settings into one such drawing. For a repeated
// overlay the renderer is told each copy's offset (OverlayOffsetEscape).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/docevent/overlay/overlaygeometry.h"
#include "ui/docevent/core/rendererblock.h"

namespace Qvpf {

class IDeviceModelMgr;

// The renderer escape that tells the offset of an overlay copy: int32 dx,
// int32 dy in device units, no output.
inline constexpr uint32_t kOverlayOffsetEscape = 0x5004;

// Where a text overlay goes, once its text is measured: the transform, the
// number of copies, the text's place inside its box and the border.
struct OverlayTextPlan {
  OverlayTransform transform;
  uint32_t count = 0;
  OverlayPoint local;  // the text's top-left corner inside the box
  OverlaySize box;
  int border = 0;  // 0 none, 1 rectangle, 2 circle
  int pen = 0;     // border pen width
  uint16_t place = 0;
  bool useRectA = false;
};

// One copy of a planned text overlay.
struct OverlayTextCopy {
  bool sendOffset = false;  // OverlayOffsetEscape with `offset` first
  POINT offset{0, 0};
  POINT text{0, 0};  // TextOutW position
  int borderPoints = 0;  // 0, 2 (ellipse corners) or 4 (polygon)
  POINT border[4] = {};
};

// Plans a text of `textWidth` x `textHeight` (already widened for italics)
// drawn with `font` in `frame`; the window origin moves the whole overlay.
OverlayTextPlan PlanOverlayText(const OverlayDrawContext& context, OverlaySize frame, float textWidth,
                                float textHeight, const LOGFONTW& font, int border, uint16_t place, bool useRectA,
                                POINT windowOrigin);

// Copy `index` of a plan (index below plan.count).
OverlayTextCopy OverlayTextCopyAt(const OverlayTextPlan& plan, uint32_t index);

// Draws `text` with `font` and `colour` at `place` (0 repeats it over the
// frame), with a `border` (0 none, 1 rectangle, 2 circle), in rectA
// (useRectA) or rectB of `reply`. Escapes go through `escape`, or through
// ExtEscape on `hdc` when it is null; their results are not used. Always
// true.
bool DrawOverlayText(const OverlayDrawContext& context, HDC hdc, const PageOverlayReply& reply, int resolution,
                     uint16_t place, const LOGFONTW& font, const WString& text, COLORREF colour, int border,
                     bool useRectA, const RendererEscape* escape = nullptr);

// The destination size of a bitmap of `width` x `height` pixels with the
// header's pixels per metre (3,780 when not positive), at `scale` percent
// and `resolution` dots per inch.
SIZE OverlayBitmapDestination(int32_t width, int32_t height, int32_t xPelsPerMeter, int32_t yPelsPerMeter, int scale,
                              int resolution);

// Draws the BMP file `path` at `place` (0 tiles it over the frame, telling
// the renderer each tile's offset). SRCAND when `transparent`, else SRCCOPY.
// A file that cannot be used draws nothing and answers true; false without
// a device context, when the state cannot be saved, or when a tile's offset
// escape fails.
bool DrawOverlayBitmap(const OverlayDrawContext& context, HDC hdc, const PageOverlayReply& reply, int resolution,
                       uint16_t place, const WString& path, bool transparent, int scale, bool useRectA,
                       bool mono, int16_t density, const RendererEscape* escape = nullptr);

// The place code of a "wmPosition" option (0 for any other value) and the
// border of a "wmBorder" option ("Off" 0, "Circle" 2, any other 1).
uint16_t WatermarkPlaceCode(const std::string& option);
int WatermarkBorderCode(const std::string& option);

// The Unidrv watermark reader: draws the chosen watermark (text or bitmap)
// with the watermark settings of `manager` on `hdc`. False when the
// settings cannot be read or the drawing fails.
bool DrawUnidrvWatermark(IDeviceModelMgr* manager, const DEVMODEW* devmode, HDC hdc, const PageOverlayReply& reply,
                         const RendererEscape* escape = nullptr);

}  // namespace Qvpf
