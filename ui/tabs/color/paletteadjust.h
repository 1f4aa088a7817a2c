// The recolouring of a preview picture's colour table by lightness,
// contrast and saturation, and the check of the picture resource it is
// applied to.
//
// The colour matrix is held in 16.16 fixed point: with g = 1 + 0.003 C,
// m = 1 + 0.005 S for a negative S and 1 + 0.01 S otherwise, and offset =
// 0.5 L + 255 (1 - g), each channel is the offset plus the luminance-
// weighted mix (0.3, 0.59, 0.11) of the input, scaled by g and moved away
// from grey by m. The arithmetic is 64-bit, as a coefficient times a
// widened channel does not fit 32 bits, and every result is kept within 0
// to 255.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wingdi.h"

namespace Qvpf {

struct ColourAdjustment {
  int32_t lightness = 0;
  int32_t contrast = 0;
  int32_t saturation = 0;
};

struct ColourMatrix {
  int64_t coefficient[3][3] = {};  // [output red, green, blue][input red, green, blue], 16.16
  int64_t offset = 0;              // 16.16
};

// The matrix of the values, each clamped to -100 ... 100.
ColourMatrix MakeColourMatrix(const ColourAdjustment& adjustment);
// One colour through the matrix.
void ApplyColourMatrix(const ColourMatrix& matrix, RGBQUAD& colour);
// The grey of a colour: ((blue + red) x 85 + green x 86) >> 8.
BYTE GreyOf(const RGBQUAD& colour);

// Entries `first` to `last` of `table` (`count` entries; a range past its
// end is cut): through the matrix unless all three values are 0, then, for
// monochrome output, each channel replaced by the entry's grey.
void AdjustPaletteRange(RGBQUAD* table, size_t count, size_t first, size_t last, const ColourAdjustment& adjustment,
                        bool monochrome);

// The header and colour table of a preview picture and the place of its
// pixels inside the resource.
inline constexpr size_t kPreviewColours = 256;
inline constexpr size_t kPreviewTableBytes = sizeof(BITMAPINFOHEADER) + kPreviewColours * sizeof(RGBQUAD);  // 1,064

struct PreviewDib {
  BITMAPINFOHEADER header{};
  RGBQUAD colours[kPreviewColours]{};
  const BYTE* bits = nullptr;
  size_t bitsSize = 0;
};

enum class PreviewDibKind {
  Adjustable,  // a 256-colour palette picture, read into the record
  Other,       // any other picture: loaded as it is
  Broken,      // a palette picture whose header, table or pixels the resource does not hold
};

// Reads a packed DIB resource of `size` bytes. A palette picture is one
// with a 40-byte header, 8 bits a pixel or fewer, no compression, and 256
// colours used (or 0 with 8 bits a pixel); it is Broken when its table or
// the pixel rows its header gives run past the resource.
PreviewDibKind ReadPreviewDib(const void* data, size_t size, PreviewDib& dib);

}  // namespace Qvpf
