/*
 * Recolours the colour table of a preview picture and checks the packed DIB that holds it.
 * ReadPreviewDib copies header and table into a PreviewDib and points at the pixels, so the table
 * can be changed while the resource stays as it was. AdjustPaletteRange then builds one matrix for
 * the whole range with MakeColourMatrix and, for monochrome output, runs GreyOf over the entries
 * already adjusted. ApplyColourMatrix does the same arithmetic for a single colour, so the shifts
 * and the rounding in both places must be changed together.
 */
#include "ui/tabs/color/paletteadjust.h"

#include <algorithm>
#include <cstring>

namespace Qvpf {
namespace {

constexpr double kFixedOne = 65536.0;

// The cast drops the fraction toward zero: 0.3 becomes 19660, not 19661.
int64_t Fixed(double value) { return static_cast<int64_t>(value * kFixedOne); }

int32_t Clamp100(int32_t value) { return std::clamp(value, -100, 100); }

BYTE ClampChannel(int64_t value) { return static_cast<BYTE>(std::clamp<int64_t>(value, 0, 255)); }

}  // namespace

ColourMatrix MakeColourMatrix(const ColourAdjustment& adjustment) {
  const double lightness = Clamp100(adjustment.lightness);
  const double contrast = Clamp100(adjustment.contrast);
  const double saturation = Clamp100(adjustment.saturation);
  const double g = 1 + 0.003 * contrast;
  // Saturation runs from m = 0.5 at -100 to m = 2 at 100, so the lowest setting halves the
  // distance from grey and does not remove the colour.
  const double m = saturation < 0 ? 1 + 0.005 * saturation : 1 + 0.01 * saturation;
  const double weights[3] = {0.3, 0.59, 0.11};
  ColourMatrix matrix;
  for (int out = 0; out < 3; ++out)
    for (int in = 0; in < 3; ++in) {
      const double own = in == out ? 1.0 : 0.0;
      // Each row adds up to g, because the (own - weight) terms cancel out. A grey input is
      // therefore untouched by saturation, apart from rounding.
      matrix.coefficient[out][in] = Fixed(weights[in] * g + (own - weights[in]) * m);
    }
  // The 255 * (1 - g) part holds white in place while contrast changes: at contrast 100, g is 1.3
  // and 255 becomes 331.5 - 76.5 = 255. Lightness adds at most 50 levels either way.
  matrix.offset = Fixed(0.5 * lightness + 255 * (1 - g));
  return matrix;
}

void ApplyColourMatrix(const ColourMatrix& matrix, RGBQUAD& colour) {
  const int64_t widened[3] = {int64_t{colour.rgbRed} * 257, int64_t{colour.rgbGreen} * 257,
                              int64_t{colour.rgbBlue} * 257};
  // The integer part of the offset, truncated toward zero.
  const int64_t offset = matrix.offset / 65536;
  BYTE result[3] = {};
  for (int out = 0; out < 3; ++out) {
    int64_t sum = 0;
    for (int in = 0; in < 3; ++in) sum += (matrix.coefficient[out][in] >> 2) * widened[in];
    // The shift by 22 undoes 14 fraction bits (16 less the 2 dropped) and the 8 bits of widening.
    // With a coefficient of 1.0, channel 200 gives 16384 * 51400 >> 22 = 200. The sum can be
    // negative, as strong saturation makes the off-diagonal coefficients negative, hence the
    // clamp.
    result[out] = ClampChannel(offset + (sum >> 22));
  }
  colour.rgbRed = result[0];
  colour.rgbGreen = result[1];
  colour.rgbBlue = result[2];
}

BYTE GreyOf(const RGBQUAD& colour) {
  // The weights 85, 85 and 86 add up to 256, so an equal-channel colour returns its own value;
  // pure red gives 255 * 85 >> 8 = 84.
  const uint32_t grey = ((uint32_t{colour.rgbBlue} + colour.rgbRed) * 85 + uint32_t{colour.rgbGreen} * 86) >> 8;
  return static_cast<BYTE>(std::min<uint32_t>(grey, 255));
}

void AdjustPaletteRange(RGBQUAD* table, size_t count, size_t first, size_t last, const ColourAdjustment& adjustment,
                        bool monochrome) {
  if (table == nullptr || count == 0 || first > last || first >= count) return;
  // The test above has ruled out a count of 0, so count - 1 cannot wrap.
  last = std::min(last, count - 1);
  if (adjustment.lightness != 0 || adjustment.contrast != 0 || adjustment.saturation != 0) {
    // ApplyColourMatrix's sums, with the coefficient and the widening of a
    // channel (x 257) multiplied once for the range rather than per entry:
    // (k >> 2) x (c x 257) is ((k >> 2) x 257) x c.
    const ColourMatrix matrix = MakeColourMatrix(adjustment);
    int64_t k[3][3];
    for (int out = 0; out < 3; ++out)
      for (int in = 0; in < 3; ++in) k[out][in] = (matrix.coefficient[out][in] >> 2) * 257;
    const int64_t offset = matrix.offset / 65536;
    for (size_t i = first; i <= last; ++i) {
      RGBQUAD& colour = table[i];
      // All three inputs are read before the first write, since the green and blue rows need the
      // old red.
      const int64_t r = colour.rgbRed, g = colour.rgbGreen, b = colour.rgbBlue;
      colour.rgbRed = ClampChannel(offset + ((k[0][0] * r + k[0][1] * g + k[0][2] * b) >> 22));
      colour.rgbGreen = ClampChannel(offset + ((k[1][0] * r + k[1][1] * g + k[1][2] * b) >> 22));
      colour.rgbBlue = ClampChannel(offset + ((k[2][0] * r + k[2][1] * g + k[2][2] * b) >> 22));
    }
  }
  if (!monochrome) return;
  // Every channel takes the grey; an entry already grey keeps its value.
  for (size_t i = first; i <= last; ++i) {
    const BYTE grey = GreyOf(table[i]);
    table[i].rgbRed = table[i].rgbGreen = table[i].rgbBlue = grey;
  }
}

PreviewDibKind ReadPreviewDib(const void* data, size_t size, PreviewDib& dib) {
  // Cleared first, so a result of Other or Broken leaves an empty record with no pixel pointer.
  dib = PreviewDib{};
  if (data == nullptr || size < sizeof(BITMAPINFOHEADER)) return PreviewDibKind::Other;
  const auto* bytes = static_cast<const BYTE*>(data);
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bytes, sizeof header);
  if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biCompression != 0 || header.biBitCount == 0 ||
      header.biBitCount > 8)
    return PreviewDibKind::Other;
  const bool palette = header.biClrUsed == kPreviewColours || (header.biClrUsed == 0 && header.biBitCount == 8);
  if (!palette) return PreviewDibKind::Other;
  // The size test must come before the subtraction below, which would wrap for a resource shorter
  // than header and table.
  if (size < kPreviewTableBytes || header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1)
    return PreviewDibKind::Broken;
  const uint64_t width = static_cast<uint64_t>(header.biWidth);
  const int64_t signedHeight = header.biHeight;
  // A negative height is accepted and counts by its magnitude. It is widened to 64 bits before the
  // negation, which the lowest 32-bit value would overflow.
  const uint64_t rows = static_cast<uint64_t>(signedHeight < 0 ? -signedHeight : signedHeight);
  // Rows are padded to 4 bytes: 5 pixels of 8 bits are 40 bits, and (40 + 31) / 32 * 4 gives 8
  // bytes.
  const uint64_t stride = (width * header.biBitCount + 31) / 32 * 4;
  const uint64_t needed = stride * rows;
  if (needed > size - kPreviewTableBytes) return PreviewDibKind::Broken;
  dib.header = header;
  std::memcpy(dib.colours, bytes + sizeof header, sizeof dib.colours);
  // This points into the caller's data, which must outlive the record.
  dib.bits = bytes + kPreviewTableBytes;
  dib.bitsSize = static_cast<size_t>(needed);
  return PreviewDibKind::Adjustable;
}

}  // namespace Qvpf
