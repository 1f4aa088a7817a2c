// Lays out and draws one watermark (a text, a time stamp or a bitmap)
// through a drawing context: font, colour and density, angle, position,
// border, tiling over the page and the bitmap's size. The print-time
// watermark and the previews share it; the previews also use its measuring
// operations and the preview emphasis.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/watermark/watermarkinfo.h"

namespace Qvpf {

class CBitmap;
class CGraphics;
class GDIInfo;

struct WatermarkAnchor {
  float x = 0;
  float y = 0;
};

class CWatermarkPainter {
 public:
  CWatermarkPainter(CGraphics& graphics, HDC measuringDc, SIZE output, RECT area, RECT margins);
  virtual ~CWatermarkPainter();
  CWatermarkPainter(const CWatermarkPainter&) = delete;
  CWatermarkPainter& operator=(const CWatermarkPainter&) = delete;

  bool DrawText();
  bool DrawBitmap();
  bool GetExtent(RECT* extent);
  bool GetPreviewFrame(RECT* frame);
  bool DrawPreviewEmphasis();

  // The measures the drawing is laid out with (screen pixels).
  LOGFONTW ScaledFont() const;
  float Margin() const;
  SIZE TextExtent() const;
  SIZE Box() const;
  SIZE RotatedBox() const;
  COLORREF Colour() const;
  WatermarkAnchor Anchor(int32_t width, int32_t height) const;
  bool BitmapSize(const CBitmap& bitmap, SIZE& size) const;
  void SetTransform(float originX, float originY, float x, float y, float angle);
  // The tiles' step: false when it is below one pixel either way.
  bool TileCounts(SIZE step, int32_t& columns, int32_t& rows) const;

  // The box of (w, h) turned by the angle folded to 0..90 degrees.
  static SIZE RotateBox(SIZE box, int32_t angle);
  // The factor a tiled bitmap is reduced by.
  static double ReductionFactor(int32_t width, int32_t height, int32_t scalePercent, int32_t tiles);

  WatermarkData data{};
  bool inColour = true;
  bool transparent = false;
  float scale = 1.0f;
  float fontFactor = 1.0f;

 private:
  bool IsCircle() const { return data.border != kWatermarkBorderOff && data.border != kWatermarkBorderSquare; }
  bool DrawTextTiled();
  bool DrawBitmapTiled(CBitmap& bitmap, SIZE size);
  // One text drawing of the preview emphasis at (x, y) in `colour`.
  void DrawEmphasisText(float x, float y, COLORREF colour);

  CGraphics& m_graphics;
  HDC m_hdc;
  SIZE m_output;
  RECT m_area;
  RECT m_margins;
  std::unique_ptr<GDIInfo> m_screen;
};

}  // namespace Qvpf
