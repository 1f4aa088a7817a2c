/*
 * Turns texts of the printer description into checked integers, and converts between paper units,
 * page pixels, picture pixels and stored offsets. No function keeps state; results come back by
 * value or through reference parameters, and the parsers write those only once the whole input is
 * accepted. A drag uses two matching tables, OffsetFromAnchor for the distance and AnchorPoint for
 * the marker. Both look the position name up through PositionCell, so a change to one table needs
 * the same change in the other.
 */
#include "ui/watermark/preview/wmpreviewgeometry.h"

#include <cmath>
#include <cstdio>

namespace Qvpf {
namespace {

// Checked after each digit, so n * 10 + 9 starts from at most 2^40 and cannot overflow 64 bits.
constexpr int64_t kNumberLimit = int64_t{1} << 40;

// The column (0 left, 1 centre, 2 right) and row (0 top, 1 middle, 2
// bottom) of a position name; false for a name outside the nine.
bool PositionCell(const std::string& position, int& column, int& row) {
  // The order matters, since the index encodes the cell: "RightTop" is 2, so column 2, row 0;
  // "Left" is 3, so column 0, row 1.
  static const char* const kNames[9] = {"LeftTop", "Top",    "RightTop",   "Left",       "Center",
                                        "Right",   "LeftBottom", "Bottom", "RightBottom"};
  for (int i = 0; i < 9; ++i) {
    if (position == kNames[i]) {
      column = i % 3;
      row = i / 3;
      return true;
    }
  }
  return false;
}

}  // namespace

int64_t MicronsToPagePixels(int64_t microns, int32_t dpi) {
  // For example, 210000 at 600 dpi gives 4960.63, and adding 0.5 before truncation makes it 4961.
  return static_cast<int64_t>(static_cast<double>(microns) * kPreviewInchPerMillimetre * dpi / 1000.0 + 0.5);
}

bool ParsePreviewNumber(const std::string& text, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Rejects an empty text and a lone sign alike.
  if (i == text.size()) return false;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
    if (n > kNumberLimit) return false;
  }
  value = negative ? -n : n;
  return true;
}

bool ParsePaperDimension(const std::vector<std::string>& values, int64_t& width, int64_t& height) {
  int64_t w = 0, h = 0;
  if (values.size() < 2 || !ParsePreviewNumber(values[0], w) || !ParsePreviewNumber(values[1], h)) return false;
  if (w < 1 || h < 1 || w > kPreviewMaxPaperMicrons || h > kPreviewMaxPaperMicrons) return false;
  width = w;
  height = h;
  return true;
}

bool ParseImageableArea(const std::vector<std::string>& values, PreviewRect& area) {
  int64_t n[4];
  if (values.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!ParsePreviewNumber(values[i], n[i])) return false;
  // Only reorders the list: 290000, 5000, 205000, 4000 becomes left 4000, top 5000, right 205000,
  // bottom 290000. Whether the edges make sense is left to IsImageableAreaOnPaper.
  area = PreviewRect{n[3], n[1], n[2], n[0]};
  return true;
}

bool IsImageableAreaOnPaper(const PreviewRect& area, int64_t width, int64_t height) {
  return area.left >= 0 && area.top >= 0 && area.right <= width && area.bottom <= height && area.left < area.right &&
         area.top < area.bottom;
}

bool ParseOriginPair(const std::string& text, int64_t& x, int64_t& y) {
  const size_t open = text.find('(');
  // Each search starts at the previous find, so the three marks must come in order. A missing mark
  // restarts at 0 only to keep the index valid; the next test then refuses the text.
  const size_t comma = text.find(',', open == std::string::npos ? 0 : open);
  const size_t close = text.find(')', comma == std::string::npos ? 0 : comma);
  if (open == std::string::npos || comma == std::string::npos || close == std::string::npos) return false;
  int64_t ox = 0, oy = 0;
  if (!ParsePreviewNumber(text.substr(open + 1, comma - open - 1), ox) ||
      !ParsePreviewNumber(text.substr(comma + 1, close - comma - 1), oy))
    return false;
  // Multiplying first keeps the precision: 100 units give 25400 / 12 = 2116.
  x = ox * 254 / 12;
  y = oy * 254 / 12;
  return true;
}

bool PlacePaperPicture(int64_t clientWidth, int64_t clientHeight, int64_t shortSide, int64_t longSide, bool landscape,
                       PreviewRect& picture) {
  if (shortSide < 1 || longSide < 1) return false;
  int64_t left = 0, top = 0, width = 0, height = 0;
  // The long side fills the client less 10 pixels and the short side follows. Portrait 210 x 297
  // paper in a 220 x 307 client gives height 297, width 210, left 5.
  if (!landscape) {
    top = 5;
    height = clientHeight - 10;
    width = shortSide * height / longSide;
    left = (clientWidth - width) / 2;
  } else {
    left = 5;
    width = clientWidth - 10;
    height = shortSide * width / longSide;
    top = (clientHeight - height) / 2;
  }
  if (width < 1 || height < 1) return false;
  picture = PreviewRect{left, top, left + width, top + height};
  return true;
}

int64_t ScaleTruncated(int64_t value, int64_t part, int64_t whole) {
  if (whole == 0) return 0;
  return static_cast<int64_t>(static_cast<double>(value) * static_cast<double>(part) / static_cast<double>(whole));
}

void OffsetFromAnchor(const std::string& position, int64_t e, int64_t f, int64_t ew, int64_t eh, int64_t iw,
                      int64_t ih, const PreviewMargins& m, int64_t& horizontal, int64_t& vertical) {
  horizontal = e;
  vertical = f;
  int column = 0, row = 0;
  if (!PositionCell(position, column, row)) return;
  // Column 0 is the watermark's left edge, e - ew / 2, minus the anchor, m.left - iw / 2. With iw
  // 4800, ew 1000 and m.left 100, a centre at -1800 touches the margin and yields 0.
  switch (column) {
    case 0: horizontal = e + iw / 2 - ew / 2 - m.left; break;
    case 1: horizontal = e + m.right - m.left; break;
    default: horizontal = e + ew / 2 + m.right - iw / 2; break;
  }
  // Here y grows upwards, so the top anchor lies at ih / 2 - m.top and the signs are the reverse
  // of the page rows in AnchorPoint.
  switch (row) {
    case 0: vertical = f + m.top + eh / 2 - ih / 2; break;
    case 1: vertical = f + m.top - m.bottom; break;
    default: vertical = f + ih / 2 - m.bottom - eh / 2; break;
  }
}

void AnchorPoint(const std::string& position, int64_t w, int64_t h, const PreviewRect& area,
                 const PreviewMargins& m, int64_t& x, int64_t& y) {
  const int64_t insetRight = w - area.right;
  const int64_t insetBottom = h - area.bottom;
  int column = 2, row = 2;  // any other name: the right bottom corner
  // The result can be ignored because PositionCell leaves both outputs untouched when the name is
  // unknown, so the preset corner stays.
  PositionCell(position, column, row);
  switch (column) {
    case 0: x = area.left + m.left + 1; break;
    case 1: x = w / 2 + m.left - m.right; break;
    default: x = w - insetRight - m.right - 1; break;
  }
  switch (row) {
    case 0: y = area.top + m.top + 1; break;
    case 1: y = h / 2 + m.top - m.bottom; break;
    default: y = h - insetBottom - m.bottom - 1; break;
  }
}

float PagePixelsToMillimetres(int64_t pixels, int32_t dpi) {
  if (dpi <= 0) return 0.0f;
  return static_cast<float>(pixels) / 0.03937008f / static_cast<float>(dpi);
}

int32_t StoredOffset(float millimetres) {
  const double rounded = std::round(static_cast<double>(millimetres));
  // Whole millimetres are rounded before the factor 10, so 12.4 is stored as 120 and -12.5 as
  // -130. The limits below must come before the cast, which is undefined for a double outside the
  // integer's range.
  const double stored = rounded * 10.0;
  // The setting is a 32-bit integer; a value beyond it is no place on paper.
  if (stored > 2147483647.0) return 2147483647;
  if (stored < -2147483647.0) return -2147483647;
  return static_cast<int32_t>(stored);
}

WString OffsetText(float millimetres, const std::string& units) {
  char text[64];
  // Any unit other than "Inches" stays in millimetres; 25.4 shows as "1.0" for "Inches" and as
  // "25" for "Millimeter".
  const float shown = units == "Inches" ? millimetres * 0.03937008f : millimetres;
  if (units == "Millimeter") std::snprintf(text, sizeof text, "%.0f", static_cast<double>(shown));
  else std::snprintf(text, sizeof text, "%.1f", static_cast<double>(shown));
  // The item takes at most 19 characters, as its buffer of 20 held.
  WString wide;
  for (size_t i = 0; text[i] != 0 && i < 19; ++i) wide.push_back(static_cast<WCHAR>(text[i]));
  return wide;
}

}  // namespace Qvpf
