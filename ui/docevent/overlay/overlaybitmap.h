// The loader of a bitmap watermark drawn on a Unidrv printer's page: a BMP
// file read sequentially into a movable global memory block that holds a
// 40-byte info header, the colour table and the pixels, with the watermark's
// grey and density passes applied.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

// Pieces in which the pixels are read.
inline constexpr uint32_t kOverlayBitmapReadPiece = 32768;

// Loads `path` (12- or 40-byte header; colour table of at most 256 entries;
// the pixel block within the file and at most the drawing layer's bound).
// Answers the block (GlobalFree frees it) or null when the file cannot be
// used. With `mono`, coloured entries or pixels become grey; `density`
// (percent) lightens them, 100 leaving them unchanged.
HGLOBAL LoadOverlayBitmap(const WString& path, bool mono, int16_t density);

// The same over a file's bytes in memory (for checks of the reader).
HGLOBAL LoadOverlayBitmapFromBytes(const uint8_t* data, size_t size, bool mono, int16_t density);

// The grey of a colour and the density's lightening of one component.
BYTE OverlayGrey(BYTE red, BYTE green, BYTE blue);
BYTE OverlayLighten(BYTE value, int16_t density);

}  // namespace Qvpf
