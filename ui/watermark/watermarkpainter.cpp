/*
 * Draws one watermark, either a text with an optional border or a bitmap, once or as tiles over
 * the output. DrawText and DrawBitmap measure in screen pixels, choose an anchor counted from the
 * output's centre with y upwards, then set the transform and fill paths or draw the image; the
 * transform's last step goes from screen to device pixels. The caller sets data, scale, fontFactor
 * and the two colour flags beforehand, and the measures are worked out from them on the spot, not
 * stored. GetExtent and GetPreviewFrame use the same measures without drawing, so a change in Box,
 * Margin or Anchor moves the print and the previews together.
 */
#include "ui/watermark/watermarkpainter.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ui/drawing/bitmap.h"
#include "ui/drawing/gdiinfo.h"
#include "ui/drawing/gdiobjects.h"
#include "ui/drawing/graphics.h"

namespace Qvpf {

namespace {

// Sits just below pi, so the cosine of 90 degrees comes out slightly above zero. With a value just
// above pi it would be slightly negative, and the truncation in RotateBox could lose a pixel: a
// height of 50 might become 49.
constexpr float kPainterPi = 3.1415925f;
constexpr double kReductionLimit = 13791008.0;

// The record's text up to its first NUL, always terminated.
WString RecordText(const WCHAR* text, size_t units) {
  // The scan stops at units, so a field filled to its last character is not read past its end.
  // units must not exceed the array's length.
  size_t n = 0;
  while (n < units && text[n] != 0) ++n;
  return WString(text, n);
}

std::unique_ptr<CBrush> MakeBrush(bool transparent, COLORREF colour) {
  // Transparency is imitated with a pattern: hatch lines in the colour replace the solid fill.
  if (transparent) return std::make_unique<CHatchBrush>(1, colour);
  return std::make_unique<CSolidBrush>(colour);
}

// The border ring's two edges around a bw x bh box: half a margin (h2)
// inside and half a margin outside, rounded.
void BorderEdges(float bw, float bh, float h2, RECT& inner, RECT& outer) {
  // A box 124 wide with h2 = 2 gets an inner edge from 2 to 122. Adding 0.5 before the cast rounds
  // these positive values to the nearest pixel.
  inner = RECT{static_cast<LONG>(h2 + 0.5f), static_cast<LONG>(h2 + 0.5f), static_cast<LONG>(bw - h2 + 0.5f),
               static_cast<LONG>(bh - h2 + 0.5f)};
  outer = RECT{static_cast<LONG>(0.5f - h2), static_cast<LONG>(0.5f - h2), static_cast<LONG>(bw + h2 + 0.5f),
               static_cast<LONG>(bh + h2 + 0.5f)};
}

// A ring: the first edge, reversed, then the second, as rectangles or as
// ellipses.
void AddRing(CPath& path, bool square, const RECT& first, const RECT& second) {
  if (square) path.AddRectangle(first);
  else path.AddEllipse(first);
  // This must run while the path holds the first edge alone. The two edges then run in opposite
  // directions, so filling the path paints the band between them and leaves the middle open for
  // the text.
  path.Reverse();
  if (square) path.AddRectangle(second);
  else path.AddEllipse(second);
}

}  // namespace

// The graphics object is kept by reference and the measuring DC as a plain handle, so both must
// outlive the painter. Neither is released here.
CWatermarkPainter::CWatermarkPainter(CGraphics& graphics, HDC measuringDc, SIZE output, RECT area, RECT margins)
    : m_graphics(graphics),
      m_hdc(measuringDc),
      m_output(output),
      m_area(area),
      m_margins(margins),
      m_screen(std::make_unique<GDIInfo>()) {}

// Defined here because the header only forward-declares GDIInfo, and the unique_ptr needs the
// complete type to delete it.
CWatermarkPainter::~CWatermarkPainter() = default;

// Turns the record's font size from points into screen pixels, after applying fontFactor. At 96
// dpi a height of 48 becomes 48 * 96 / 72 = 64, stored as -64 because GDI reads a negative height
// as the character height without internal leading. A width of 0 stays 0, which lets GDI choose
// the width.
LOGFONTW CWatermarkPainter::ScaledFont() const {
  LOGFONTW font = data.logfont;
  font.lfWidth = -MulDiv(static_cast<int>(static_cast<float>(data.logfont.lfWidth) * fontFactor + 0.5f),
                         m_screen->dpiX, 72);
  font.lfHeight = -MulDiv(static_cast<int>(static_cast<float>(data.logfont.lfHeight) * fontFactor + 0.5f),
                          m_screen->dpiY, 72);
  return font;
}

// The scaled height is negative for a positive font size, and so is the factor, which makes the
// margin positive. A height of -64 gives 3.84 pixels, or 4.48 at weight 700, before scale is
// applied. Bitmaps have no border and get 0.
float CWatermarkPainter::Margin() const {
  if (data.type == kWatermarkBitmap) return 0.0f;
  LOGFONTW font = ScaledFont();
  float factor = font.lfWeight == 700 ? -0.07f : -0.06f;
  return static_cast<float>(font.lfHeight) * factor * scale;
}

SIZE CWatermarkPainter::TextExtent() const {
  SIZE extent{0, 0};
  WString text = RecordText(data.text, 65);
  // Without a DC or a text the extent stays 0 by 0, and Box is then built from the margin alone.
  if (m_hdc == nullptr || text.empty()) return extent;
  LOGFONTW scaled = ScaledFont();
  HFONT font = CreateFontIndirectW(&scaled);
  HGDIOBJ old = font != nullptr ? SelectObject(m_hdc, font) : nullptr;
  RECT rect{0, 0, 0, 0};
  ::DrawTextW(m_hdc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  // The previous font goes back first, because a font must not be deleted while it is selected
  // into a DC.
  if (old != nullptr) SelectObject(m_hdc, old);
  if (font != nullptr) DeleteObject(font);
  extent.cx = rect.right - rect.left;
  extent.cy = rect.bottom - rect.top;
  // Makes room for the slant of italic letters: the factor is the tangent of 15 degrees, so a text
  // 100 high gets 26 pixels wider.
  if (scaled.lfItalic == 1) extent.cx += static_cast<LONG>(static_cast<float>(extent.cy) * 0.2679492f);
  return extent;
}

// The text's box before turning. A square border adds a fifth of the text each way plus the
// margin: 100 by 50 with a margin of 4 gives 124 by 64. A round border takes the text's diagonal,
// so the corners fit inside: 300 by 400 gives a side of 504.
SIZE CWatermarkPainter::Box() const {
  SIZE text = TextExtent();
  float m = Margin();
  float tw = static_cast<float>(text.cx);
  float th = static_cast<float>(text.cy);
  if (data.border == kWatermarkBorderOff) return text;
  if (data.border == kWatermarkBorderSquare) {
    return {static_cast<LONG>(tw * 1.2f + m), static_cast<LONG>(th * 1.2f + m)};
  }
  LONG side = static_cast<LONG>(m + std::sqrt(tw * tw + th * th));
  return {side, side};
}

// Folding works because a box turned by 135, 225 or 315 degrees covers the same width and height
// as at 45. It keeps sine and cosine from going negative, so both terms add up. The angle is taken
// as 0 to 360 degrees. A 100 by 50 box at 90 degrees becomes 50 by 100.
SIZE CWatermarkPainter::RotateBox(SIZE box, int32_t angle) {
  int32_t a = angle;
  if (a > 90 && a < 181) {
    a = 180 - a;
  } else if (a > 270) {
    a = 360 - a;
  } else if (a >= 181 && a <= 270) {
    a = a - 180;
  }
  float r = static_cast<float>(a) / 180.0f * kPainterPi;
  float bw = static_cast<float>(box.cx);
  float bh = static_cast<float>(box.cy);
  return {static_cast<LONG>(bw * std::cos(r) + bh * std::sin(r)), static_cast<LONG>(bw * std::sin(r) + bh * std::cos(r))};
}

SIZE CWatermarkPainter::RotatedBox() const { return RotateBox(Box(), data.angle); }

COLORREF CWatermarkPainter::Colour() const {
  int32_t density = data.density;
  // Mixes the channel with white: density 100 keeps it, 0 gives 255, and a channel of 0 at density
  // 30 becomes 255 * 70 / 100 = 178.
  auto lighten = [density](int32_t c) { return c + (255 - c) * (100 - density) / 100; };
  int32_t r = lighten(GetRValue(data.color));
  int32_t g = lighten(GetGValue(data.color));
  int32_t b = lighten(GetBValue(data.color));
  if (!inColour) {
    int32_t grey = static_cast<int32_t>(0.3f * static_cast<float>(r) + 0.6f * static_cast<float>(g) +
                                        0.1f * static_cast<float>(b));
    r = g = b = grey;
  }
  // A density outside 0 to 100 can push a channel out of the byte range; without the clamp the
  // cast would wrap it to an unrelated shade.
  auto clamp = [](int32_t c) { return static_cast<BYTE>(c < 0 ? 0 : (c > 255 ? 255 : c)); };
  return RGB(clamp(r), clamp(g), clamp(b));
}

// Finds where the centre of a w by h drawing goes, relative to the output's centre with y upwards.
// The offsets are tenths of a millimetre: 100 at 96 dpi is about 37.8 pixels.
WatermarkAnchor CWatermarkPainter::Anchor(int32_t w, int32_t h) const {
  const float oh = static_cast<float>(data.horizontal) * 0.03937008f * static_cast<float>(m_screen->dpiX) / 10.0f;
  const float ov = static_cast<float>(data.vertical) * 0.03937008f * static_cast<float>(m_screen->dpiY) / 10.0f;
  const float h2 = Margin() / 2.0f;
  const float areaW2 = static_cast<float>((m_area.right - m_area.left) / 2);
  const float areaH2 = static_cast<float>((m_area.bottom - m_area.top) / 2);
  const float w2 = static_cast<float>(w / 2);
  const float hh2 = static_cast<float>(h / 2);
  const float bl = static_cast<float>(m_margins.left);
  const float bt = static_cast<float>(m_margins.top);
  const float br = static_cast<float>(m_margins.right);
  const float bb = static_cast<float>(m_margins.bottom);
  // A position outside the 3 by 3 grid uses the offsets alone, measured from the centre.
  if (data.position < 0 || data.position > 8) return {oh, ov};
  WatermarkAnchor anchor;
  // The remainder is the column and the quotient the row, so position 5 is right and middle. In an
  // 800 wide area, a 200 wide box at the left without offset or margins gets x = 100 - 400 = -300.
  // Half a margin moves it further inwards, since the border reaches that far outside the box.
  switch (data.position % 3) {
    case 0: anchor.x = w2 + oh + h2 - areaW2 + bl; break;
    case 1: anchor.x = bl + oh - br; break;
    default: anchor.x = areaW2 - br + oh - w2 - h2; break;
  }
  switch (data.position / 3) {
    case 0: anchor.y = areaH2 - bt + ov - hh2 - h2; break;
    case 1: anchor.y = bb + ov - bt; break;
    default: anchor.y = hh2 + ov + h2 - areaH2 + bb; break;
  }
  return anchor;
}

bool CWatermarkPainter::BitmapSize(const CBitmap& bitmap, SIZE& size) const {
  if (!bitmap.IsLoaded()) return false;
  // A file that gives no resolution counts as 3780 pixels per metre, about 96 dpi. At 96 dpi and
  // 50 percent, a 600 pixel wide bitmap then comes out 300 pixels wide.
  double ppmX = bitmap.XPelsPerMeter() == 0 ? 3780.0 : static_cast<double>(bitmap.XPelsPerMeter());
  double ppmY = bitmap.YPelsPerMeter() == 0 ? 3780.0 : static_cast<double>(bitmap.YPelsPerMeter());
  double s = static_cast<double>(data.scale);
  size.cx = static_cast<LONG>(bitmap.Width() / ppmX * 1000.0 * 0.0393700786 * m_screen->dpiX * s / 100.0 + 0.5);
  size.cy = static_cast<LONG>(bitmap.Height() / ppmY * 1000.0 * 0.0393700786 * m_screen->dpiY * s / 100.0 + 0.5);
  return true;
}

// Rebuilds the whole chain from the identity, so it can be called again for each tile. The drawing
// is centred on the origin first, so that rotation and scale act around its own middle. The flip
// to y upwards makes positive angles turn anticlockwise and matches Anchor; the second flip goes
// back to y downwards. Scaling comes before the move to the anchor, so the anchor itself is not
// scaled.
void CWatermarkPainter::SetTransform(float originX, float originY, float x, float y, float angle) {
  m_graphics.ResetTransform();
  m_graphics.Translate(originX, originY);
  m_graphics.Scale(1.0f, -1.0f);
  float r = angle / 180.0f * kPainterPi;
  XFORM rotation{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0.0f, 0.0f};
  m_graphics.Combine(rotation);
  m_graphics.Scale(scale, scale);
  m_graphics.Translate(x, y);
  m_graphics.Scale(1.0f, -1.0f);
  m_graphics.Translate(static_cast<float>(m_output.cx / 2), static_cast<float>(m_output.cy / 2));
  const int32_t* res = m_graphics.GetOutputResolution();
  m_graphics.Scale(static_cast<float>(res[0]) / static_cast<float>(m_screen->dpiX),
                   static_cast<float>(res[1]) / static_cast<float>(m_screen->dpiY));
}

// Rounds up, so a last partial tile still covers the edge: an output of 1000 with a step of 300
// needs 4 columns. An output without height gives 0 rows but still returns true.
bool CWatermarkPainter::TileCounts(SIZE step, int32_t& columns, int32_t& rows) const {
  columns = rows = 0;
  if (step.cx < 1 || step.cy < 1 || m_output.cx < 1) return false;
  columns = static_cast<int32_t>((m_output.cx + step.cx - 1) / step.cx);
  rows = m_output.cy < 1 ? 0 : static_cast<int32_t>((m_output.cy + step.cy - 1) / step.cy);
  return true;
}

bool CWatermarkPainter::DrawText() {
  WString text = RecordText(data.text, 65);
  // A watermark without text counts as drawn, not as a failure.
  if (text.empty()) return true;
  if (data.repeatOnWholePage != 0) return DrawTextTiled();
  SIZE box = Box();
  // A circle covers the same box at any angle, so it is placed by its unturned box. SetTransform
  // still gets half of the unturned box, because the drawing is laid out in that box before it is
  // turned.
  SIZE place = IsCircle() ? box : RotatedBox();
  WatermarkAnchor anchor = Anchor(place.cx, place.cy);
  SetTransform(static_cast<float>(-(box.cx / 2)), static_cast<float>(-(box.cy / 2)), anchor.x, anchor.y, data.angle);

  SIZE extent = TextExtent();
  float m = Margin();
  float h2 = m / 2.0f;
  float bw = static_cast<float>(box.cx);
  float bh = static_cast<float>(box.cy);
  float tw = static_cast<float>(extent.cx);
  float th = static_cast<float>(extent.cy);
  CFont font(ScaledFont());
  std::unique_ptr<CBrush> brush = MakeBrush(transparent, Colour());
  RECT inner{}, outer{};
  BorderEdges(bw, bh, h2, inner, outer);
  CPath border;
  POINT origin{0, 0};
  if (data.border == kWatermarkBorderSquare) {
    AddRing(border, true, outer, inner);
    origin = {static_cast<LONG>(0.1f * tw + m + 0.5f), static_cast<LONG>(0.1f * th + m + 0.5f)};
  } else if (data.border != kWatermarkBorderOff) {
    AddRing(border, false, outer, inner);
    origin = {static_cast<LONG>((bw - tw) / 2.0f + h2 + 0.5f), static_cast<LONG>((bh - th) / 2.0f + h2 + 0.5f)};
  }
  CPath textPath;
  textPath.AddString(text.c_str(), font, origin);
  if (border.PointCount() > 0) m_graphics.FillPath(*brush, border);
  if (textPath.PointCount() > 0) m_graphics.FillPath(*brush, textPath);
  return true;
}

// The paths and the brush are built once, and only the transform changes from tile to tile. Steps
// are taken from the turned box, so slanted texts do not run into each other.
bool CWatermarkPainter::DrawTextTiled() {
  SIZE box = Box();
  SIZE step = IsCircle() ? box : RotatedBox();
  int32_t columns = 0;
  int32_t rows = 0;
  if (!TileCounts(step, columns, rows)) return false;
  WString text = RecordText(data.text, 65);
  SIZE extent = TextExtent();
  float m = Margin();
  float h2 = m / 2.0f;
  float bw = static_cast<float>(box.cx);
  float bh = static_cast<float>(box.cy);
  float tw = static_cast<float>(extent.cx);
  float th = static_cast<float>(extent.cy);
  CFont font(ScaledFont());
  std::unique_ptr<CBrush> brush = MakeBrush(transparent, Colour());
  RECT inner{}, outer{};
  BorderEdges(bw, bh, h2, inner, outer);
  CPath border;
  POINT origin{0, 0};
  if (data.border == kWatermarkBorderSquare) {
    AddRing(border, true, inner, outer);
    origin = {static_cast<LONG>(0.1f * tw + m), static_cast<LONG>(0.1f * th + m)};
  } else if (data.border != kWatermarkBorderOff) {
    AddRing(border, false, inner, outer);
    origin = {static_cast<LONG>((bw - tw) / 2.0f + h2 + 0.5f), static_cast<LONG>((bh - th) / 2.0f + h2 + 0.5f)};
  }
  CPath textPath;
  textPath.AddString(text.c_str(), font, origin);
  bool any = false;
  // Half a margin moves the grid inwards, so the first tile's border is not cut at the area's
  // edge.
  const int32_t v = static_cast<int32_t>(h2 + 0.5f);
  const int32_t areaW2 = (m_area.right - m_area.left) / 2;
  const int32_t areaH2 = (m_area.bottom - m_area.top) / 2;
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 0; r < rows; ++r) {
      int32_t x = step.cx / 2 - areaW2 + v + c * step.cx;
      int32_t y = areaH2 - r * step.cy - v - step.cy / 2;
      SetTransform(static_cast<float>(-(box.cx / 2)), static_cast<float>(-(box.cy / 2)), static_cast<float>(x),
                   static_cast<float>(y), data.angle);
      // The draw call stands left of the || so that it runs even after an earlier tile has
      // succeeded; swapped, drawing would stop after the first success.
      if (border.PointCount() > 0) any = m_graphics.FillPath(*brush, border) || any;
      if (textPath.PointCount() > 0) any = m_graphics.FillPath(*brush, textPath) || any;
    }
  }
  return any;
}

// Weighs the bitmap's pixels over all tiles against kReductionLimit. For 500 by 400 over 20 tiles,
// full is 3,000,000. At 100 percent e is 2,433,600, below full, so g0 = 0.866 is returned. At 200
// percent e is 9,734,400, and as the 4,000,000 source pixels are within the limit the result is 1.
double CWatermarkPainter::ReductionFactor(int32_t width, int32_t height, int32_t scalePercent, int32_t tiles) {
  if (width <= 0 || height <= 0 || tiles <= 0) return 1.0;
  const double w0 = width;
  const double h0 = height;
  const double n = tiles;
  const double s = scalePercent;
  double e = (w0 * 0.0039 * 200.0 * s / 100.0) * (h0 * 0.0039 * 200.0 * s / 100.0) * n;
  if (e > kReductionLimit) e = kReductionLimit;
  const double g0 = std::sqrt(15.0 / n);
  // g0 squared times n is 15, so full is 15 times the bitmap's pixels whatever the tile count.
  const double full = w0 * h0 * g0 * g0 * n;
  // This factor brings all tiles together to exactly the limit: 2000 by 1500 over 10 tiles gives
  // the root of 13791008 / 30000000, about 0.68.
  if (full > kReductionLimit) return std::sqrt(kReductionLimit / w0 / h0 / n);
  if (e > full) {
    if (w0 * h0 * n <= kReductionLimit) return 1.0;
    return e == kReductionLimit ? std::sqrt(kReductionLimit / w0 / h0 / n) : g0;
  }
  return g0;
}

bool CWatermarkPainter::DrawBitmap() {
  WString path = RecordText(data.bitmap, 261);
  if (path.empty()) return true;
  CBitmap bitmap(path);
  if (!bitmap.Load()) return false;
  bitmap.ApplyDensity(static_cast<uint16_t>(data.density));
  if (!inColour) bitmap.MakeGrey();
  // At 0 percent the size would be 0 by 0, leaving nothing to place or tile.
  if (data.scale == 0) return false;
  SIZE size{0, 0};
  if (!BitmapSize(bitmap, size)) return false;
  if (data.repeatOnWholePage != 0) return DrawBitmapTiled(bitmap, size);
  WatermarkAnchor anchor = Anchor(size.cx, size.cy);
  // Bitmaps are not turned; the record's angle applies to texts only.
  SetTransform(static_cast<float>(-(size.cx / 2)), static_cast<float>(-(size.cy / 2)), anchor.x, anchor.y, 0.0f);
  RECT rect{0, 0, size.cx, size.cy};
  return m_graphics.DrawImage(bitmap, rect);
}

bool CWatermarkPainter::DrawBitmapTiled(CBitmap& bitmap, SIZE size) {
  int32_t columns = 0;
  int32_t rows = 0;
  if (!TileCounts(size, columns, rows)) return false;
  // The tile size was worked out before this, so fewer source pixels do not change how large each
  // tile appears.
  bitmap.Reduce(ReductionFactor(bitmap.Width(), bitmap.Height(), data.scale, columns * rows));
  const int32_t areaW2 = (m_area.right - m_area.left) / 2;
  const int32_t areaH2 = (m_area.bottom - m_area.top) / 2;
  RECT rect{0, 0, size.cx, size.cy};
  bool any = false;
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 0; r < rows; ++r) {
      int32_t x = size.cx / 2 - areaW2 + c * size.cx;
      int32_t y = areaH2 - r * size.cy - size.cy / 2;
      SetTransform(static_cast<float>(-(size.cx / 2)), static_cast<float>(-(size.cy / 2)), static_cast<float>(x),
                   static_cast<float>(y), 0.0f);
      any = m_graphics.DrawImage(bitmap, rect) || any;
    }
  }
  return any;
}

bool CWatermarkPainter::GetExtent(RECT* extent) {
  if (extent == nullptr) return false;
  SIZE size{0, 0};
  if (data.type == kWatermarkBitmap) {
    CBitmap bitmap(RecordText(data.bitmap, 261));
    if (!bitmap.Load() || !BitmapSize(bitmap, size)) return false;
  } else {
    size = IsCircle() ? Box() : RotatedBox();
  }
  *extent = {0, 0, size.cx, size.cy};
  return true;
}

// There is a frame only for a single watermark moved by at least one offset. The anchor is turned
// into top-left coordinates with y downwards: in an 800 wide output, x = -300 and w = 200 give 400
// - 300 - 100 = 0. Half the margin is then added on each side for the border.
bool CWatermarkPainter::GetPreviewFrame(RECT* frame) {
  if (frame == nullptr || (data.horizontal == 0 && data.vertical == 0) || data.repeatOnWholePage != 0) return false;
  RECT extent{};
  if (!GetExtent(&extent)) return false;
  const int32_t w = extent.right;
  const int32_t h = extent.bottom;
  WatermarkAnchor anchor = Anchor(w, h);
  const float e = static_cast<float>(static_cast<int32_t>(Margin() * 0.5f + 0.5f));
  const float cx = static_cast<float>(m_output.cx / 2) + anchor.x - static_cast<float>(w / 2);
  const float cy = static_cast<float>(m_output.cy / 2) - anchor.y - static_cast<float>(h / 2);
  *frame = {static_cast<LONG>(cx - e), static_cast<LONG>(cy - e), static_cast<LONG>(static_cast<float>(w) + cx + e),
            static_cast<LONG>(static_cast<float>(h) + cy + e)};
  return true;
}

// The colour is stored in data because Colour() reads it there, so density and grey still apply.
// It stays in data after the call.
void CWatermarkPainter::DrawEmphasisText(float x, float y, COLORREF colour) {
  data.color = colour;
  SIZE box = Box();
  SetTransform(static_cast<float>(-(box.cx / 2)), static_cast<float>(-(box.cy / 2)), x, y, data.angle);
  SIZE extent = TextExtent();
  float m = Margin();
  float h2 = m / 2.0f;
  float bw = static_cast<float>(box.cx);
  float bh = static_cast<float>(box.cy);
  float tw = static_cast<float>(extent.cx);
  float th = static_cast<float>(extent.cy);
  CFont font(ScaledFont());
  COLORREF shown = Colour();
  std::unique_ptr<CBrush> brush = MakeBrush(transparent, shown);
  CPen pen;
  pen.kind = transparent ? 1 : 0;
  pen.colour = shown;
  pen.hatchStyle = transparent ? 1 : -1;
  const int32_t* res = m_graphics.GetOutputResolution();
  // Pen widths are in device pixels, so the margin is converted: 4 pixels at 96 dpi become 25 at
  // 600 dpi.
  pen.width = static_cast<int32_t>(static_cast<float>(res[1]) * m / static_cast<float>(m_screen->dpiY) + 0.5f);
  RECT whole{0, 0, box.cx, box.cy};
  POINT origin{0, 0};
  if (data.border == kWatermarkBorderSquare) {
    CPath frame;
    frame.AddRectangle(whole);
    m_graphics.StrokePath(pen, frame);
    origin = {static_cast<LONG>(0.1f * tw + m + 0.5f), static_cast<LONG>(0.1f * th + m + 0.5f)};
  } else if (data.border != kWatermarkBorderOff) {
    CPath frame;
    frame.AddEllipse(whole);
    m_graphics.StrokePath(pen, frame);
    origin = {static_cast<LONG>((bw - tw) / 2.0f + h2 + 0.5f), static_cast<LONG>((bh - th) / 2.0f + h2 + 0.5f)};
  }
  CPath textPath;
  WString text = RecordText(data.text, 65);
  textPath.AddString(text.c_str(), font, origin);
  if (textPath.PointCount() > 0) m_graphics.FillPath(*brush, textPath);
}

bool CWatermarkPainter::DrawPreviewEmphasis() {
  // At full size there is nothing to emphasise, and the caller learns that nothing was drawn.
  if (scale == 1.0f) return false;
  if (data.type == kWatermarkBitmap) {
    WString path = RecordText(data.bitmap, 261);
    if (path.empty()) return true;
    CBitmap bitmap(path);
    if (!bitmap.Load()) return false;
    bitmap.ApplyDensity(static_cast<uint16_t>(data.density));
    if (!inColour) bitmap.MakeGrey();
    SIZE size{0, 0};
    if (!BitmapSize(bitmap, size)) return false;
    SetTransform(static_cast<float>(-(size.cx / 2)), static_cast<float>(-(size.cy / 2)), 0.0f, 0.0f, 0.0f);
    RECT rect{0, 0, size.cx, size.cy};
    m_graphics.DrawImage(bitmap, rect);
    return true;
  }
  if (RecordText(data.text, 65).empty()) return true;
  // Margin() already contains scale, and SetTransform does not scale the anchor, so dividing gives
  // the unscaled margin as the shadow's distance.
  const float d = Margin() / scale;
  // The light grey copy, moved right and down, goes first so that the blue text covers it. A
  // COLORREF holds blue in its high byte, so 0xFF0000 is blue.
  DrawEmphasisText(d, -d, 0xC8C8C8);
  DrawEmphasisText(0.0f, 0.0f, 0xFF0000);
  return true;
}

}  // namespace Qvpf
