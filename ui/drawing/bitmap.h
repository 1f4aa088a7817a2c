// The drawing layer's image: a BMP file converted to a 24-bit bottom-up DIB
// (a 40-byte header, 4 zero bytes, the rows), with the watermark's passes:
// lightening by density, grey, and nearest-neighbour reduction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/drawing/drawingtypes.h"
#include "ui/drawing/gdiobjects.h"

namespace Qvpf {

// What the file's headers say, checked.
struct BmpHeaderInfo {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  std::vector<RGBQUAD> palette;
};

// The largest width or height taken, and the largest pixel block.
constexpr int32_t kBmpMaxSide = 32768;
constexpr uint64_t kBmpMaxImageBytes = 256ull << 20;

// Reads and checks the file header, the info header (40, 108 or 124 bytes)
// and the palette from the first `available` bytes of a file of
// `fileSize` bytes: "BM"; width and height from 1 to kBmpMaxSide; 1, 4, 8,
// 16, 24 or 32 bits (BI_RGB, or BI_BITFIELDS for 16 and 32); a palette no
// longer than the bit count allows, inside the file and before the pixels;
// the pixel block (computed in 64 bits) at most kBmpMaxImageBytes, in
// both its own format and 24 bits, and inside the file.
bool ReadBmpHeaders(const uint8_t* bytes, size_t available, uint64_t fileSize, BmpHeaderInfo& info);

class CBitmap : public CGDIObject {
 public:
  explicit CBitmap(WString path);
  ~CBitmap() override;

  bool Load();
  bool ApplyDensity(uint16_t density);
  bool MakeGrey();
  bool Reduce(double factor);

  bool IsLoaded() const { return m_loaded; }
  ImageRef Image() const { return ImageRef{m_header, m_bits}; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  int32_t XPelsPerMeter() const { return m_xPelsPerMeter; }
  int32_t YPelsPerMeter() const { return m_yPelsPerMeter; }
  uint16_t PaletteCount() const { return static_cast<uint16_t>(m_palette.size()); }

  static size_t Stride(int32_t width) { return (3 * static_cast<size_t>(width) + 3) / 4 * 4; }

 private:
  bool ReadHeaders();
  bool MakeDib(HDC hdc);

  bool m_loaded = false;
  HBITMAP m_bitmap = nullptr;
  WString m_path;
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::vector<RGBQUAD> m_palette;
  BITMAPINFOHEADER* m_header = nullptr;
  BYTE* m_bits = nullptr;
  std::vector<uint8_t> m_block;
  int32_t m_xPelsPerMeter = 0;
  int32_t m_yPelsPerMeter = 0;
};

}  // namespace Qvpf
