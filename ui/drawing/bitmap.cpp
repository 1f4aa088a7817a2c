/*
 * Checks a BMP file's headers byte by byte, lets GDI load the file, then has GDI convert it to 24
 * bits inside one memory block. Load runs ReadHeaders first, because the width, height and palette
 * found there drive MakeDib, which also needs the HDC of the token's current DC. m_header and
 * m_bits point into m_block, so code that replaces the block must set both again. The density,
 * grey and reduction passes work on that block and test m_loaded, which is set only by a complete
 * conversion.
 */
#include "ui/drawing/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/winfile.h"
#include "platform/winsync.h"
#include "ui/drawing/dc.h"
#include "ui/drawing/gstoken.h"
#include "ui/drawing/xdriver.h"

namespace Qvpf {
namespace {

constexpr int32_t kDefaultPelsPerMeter = 3780;
// The largest case is a 14-byte file header, a 124-byte info header and 256 palette entries of 4
// bytes: 1162 bytes. The three masks need no extra room, since they occur only with a 40-byte
// header and no palette.
constexpr size_t kMostHeaderBytes = 14 + 124 + 256 * 4;

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool ReadBmpHeaders(const uint8_t* bytes, size_t available, uint64_t fileSize, BmpHeaderInfo& info) {
  // With 54 bytes present, the fixed fields read below, the last ending at ih + 35, lie inside the
  // buffer.
  if (bytes == nullptr || available > fileSize || available < 14 + 40) return false;
  if (U16(bytes) != 0x4D42) return false;
  const uint32_t offBits = U32(bytes + 10);
  const uint8_t* ih = bytes + 14;
  const uint32_t headerSize = U32(ih);
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) return false;
  if (available < 14 + static_cast<size_t>(headerSize)) return false;
  const auto width = static_cast<int32_t>(U32(ih + 4));
  const auto height = static_cast<int32_t>(U32(ih + 8));
  const uint16_t bitCount = U16(ih + 14);
  const uint32_t compression = U32(ih + 16);
  const uint32_t colorsUsed = U32(ih + 32);
  // Both sides are read as signed, so a negative height, which marks top-down rows, is refused
  // here along with zero.
  if (width < 1 || width > kBmpMaxSide || height < 1 || height > kBmpMaxSide) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32))) return false;

  uint64_t paletteEnd = 14 + static_cast<uint64_t>(headerSize);
  // Three masks follow a 40-byte header for BI_BITFIELDS.
  if (compression == BI_BITFIELDS && headerSize == 40) paletteEnd += 12;
  std::vector<RGBQUAD> palette;
  if (bitCount <= 8) {
    const uint32_t most = 1u << bitCount;
    // A count of 0 stands for the full table: a 4-bit image then has 16 entries, 64 bytes. A count
    // above the limit is refused before anything is allocated.
    const uint32_t count = colorsUsed != 0 ? colorsUsed : most;
    if (count > most) return false;
    const uint64_t start = paletteEnd;
    paletteEnd += 4ull * count;
    if (paletteEnd > available) return false;
    palette.resize(count);
    std::memcpy(palette.data(), bytes + start, 4ull * count);
  }
  const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
  const uint64_t imageBytes = stride * static_cast<uint64_t>(height);
  // The 24-bit size is checked as well, because a small file can expand a lot: 32768 x 32768 at 1
  // bit is 128 MiB in the file but 3 GiB as a DIB.
  const uint64_t dibBytes = (static_cast<uint64_t>(width) * 24 + 31) / 32 * 4 * static_cast<uint64_t>(height);
  if (imageBytes > kBmpMaxImageBytes || dibBytes > kBmpMaxImageBytes) return false;
  // The sum is taken in 64 bits, so a large offset cannot wrap round and pass.
  if (offBits < paletteEnd || offBits + imageBytes > fileSize) return false;

  // The result is written only after the last check, so a refused file leaves info as it was.
  info.width = width;
  info.height = height;
  info.bitCount = bitCount;
  const auto xPels = static_cast<int32_t>(U32(ih + 24));
  const auto yPels = static_cast<int32_t>(U32(ih + 28));
  info.xPelsPerMeter = xPels != 0 ? xPels : kDefaultPelsPerMeter;
  info.yPelsPerMeter = yPels != 0 ? yPels : kDefaultPelsPerMeter;
  info.palette = std::move(palette);
  return true;
}

CBitmap::CBitmap(WString path) : m_path(std::move(path)) {}

CBitmap::~CBitmap() {
  if (m_bitmap != nullptr) DeleteObject(m_bitmap);
}

bool CBitmap::ReadHeaders() {
  HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(m_path.c_str()), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  std::vector<uint8_t> head;
  DWORD read = 0;
  bool ok = GetFileSizeEx(file, &size) != FALSE && size.QuadPart >= 0;
  if (ok) {
    head.resize(static_cast<size_t>(std::min<int64_t>(size.QuadPart, kMostHeaderBytes)));
    ok = ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr) != FALSE;
  }
  CloseHandle(file);
  BmpHeaderInfo info;
  // The count of bytes really read is passed, not the buffer's size, so a short read cannot make
  // zero filler count as header data.
  if (!ok || !ReadBmpHeaders(head.data(), read, static_cast<uint64_t>(size.QuadPart), info)) return false;
  m_width = info.width;
  m_height = info.height;
  m_xPelsPerMeter = info.xPelsPerMeter;
  m_yPelsPerMeter = info.yPelsPerMeter;
  m_palette = std::move(info.palette);
  return true;
}

// Asks GDI twice for the pixels: first without a buffer, for the size, then into m_block. The
// members m_header, m_bits and m_loaded change only after the second call has delivered all rows.
bool CBitmap::MakeDib(HDC hdc) {
  HPALETTE palette = nullptr, previous = nullptr;
  if (!m_palette.empty()) {
    // A LOGPALETTE is a 4-byte head followed by 4 bytes for each entry.
    std::vector<uint8_t> logical(4 + 4 * m_palette.size());
    auto* lp = reinterpret_cast<LOGPALETTE*>(logical.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(m_palette.size());
    for (size_t i = 0; i < m_palette.size(); ++i) {
      PALETTEENTRY& e = lp->palPalEntry[i];
      e.peRed = m_palette[i].rgbRed;
      e.peGreen = m_palette[i].rgbGreen;
      e.peBlue = m_palette[i].rgbBlue;
      e.peFlags = 0;
    }
    palette = CreatePalette(lp);
    if (palette != nullptr) {
      previous = SelectPalette(hdc, palette, FALSE);
      RealizePalette(hdc);
    }
  }
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = m_width;
  header.biHeight = m_height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // The size query runs on a copy, so whatever GDI writes into it leaves the header built above
  // unchanged.
  BITMAPINFO query{};
  query.bmiHeader = header;
  GetDIBits(hdc, m_bitmap, 0, static_cast<UINT>(m_height), nullptr, &query, DIB_RGB_COLORS);
  const uint64_t needed = static_cast<uint64_t>(Stride(m_width)) * static_cast<uint64_t>(m_height);
  uint64_t imageSize = query.bmiHeader.biSizeImage;
  if (imageSize == 0) imageSize = needed;
  bool made = false;
  // GDI's own size is accepted only if it holds all rows at the stride that the passes use, and
  // stays within the limit.
  if (imageSize >= needed && imageSize <= kBmpMaxImageBytes) {
    try {
      // 40 header bytes and one zeroed colour entry come before the rows. An allocation failure is
      // caught here so that the palette below is still put back and deleted.
      m_block.assign(44 + static_cast<size_t>(imageSize), 0);
      header.biSizeImage = static_cast<DWORD>(imageSize);
      std::memcpy(m_block.data(), &header, sizeof header);
      const int rows = GetDIBits(hdc, m_bitmap, 0, static_cast<UINT>(m_height), m_block.data() + 44,
                                 reinterpret_cast<BITMAPINFO*>(m_block.data()), DIB_RGB_COLORS);
      made = rows == m_height;
    } catch (const std::bad_alloc&) {
      made = false;
    }
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    if (!made) std::vector<uint8_t>().swap(m_block);
  }
  // The old palette goes back into the DC first, because a palette should not be deleted while it
  // is selected.
  if (palette != nullptr) {
    SelectPalette(hdc, previous, FALSE);
    DeleteObject(palette);
  }
  if (!made) return false;
  m_header = reinterpret_cast<BITMAPINFOHEADER*>(m_block.data());
  m_bits = m_block.data() + 44;
  m_loaded = true;
  return true;
}

// True means that the file was loaded, not that a DIB exists: without a current DC, or when
// MakeDib fails, IsLoaded() stays false and the passes have nothing to work on.
bool CBitmap::Load() {
  if (!ReadHeaders()) return false;
  m_bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(m_path.c_str()), IMAGE_BITMAP, 0, 0,
                                             LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (m_bitmap == nullptr) return false;
  CDC* dc = CGSToken::Instance().Current();
  if (dc != nullptr) MakeDib(dc->Hdc());
  return true;
}

bool CBitmap::ApplyDensity(uint16_t density) {
  if (!m_loaded) return false;
  const size_t stride = Stride(m_width);
  for (int32_t y = 0; y < m_height; ++y) {
    BYTE* row = m_bits + static_cast<size_t>(y) * stride;
    // Only the 3 * width colour bytes are changed; the padding at the row's end is left alone.
    for (size_t k = 0; k < 3 * static_cast<size_t>(m_width); ++k) {
      const int v = row[k];
      // Moves each byte towards white by the part that density leaves out: 55 at density 30
      // becomes 55 + 200 * 70 / 100 = 195. Density 100 changes nothing and 0 gives white; above
      // 100 the value falls, and the clamp stops it at 0.
      const int lighter = v + (255 - v) * (100 - static_cast<int>(density)) / 100;
      row[k] = static_cast<BYTE>(std::clamp(lighter, 0, 255));
    }
  }
  return true;
}

bool CBitmap::MakeGrey() {
  if (!m_loaded) return false;
  const size_t stride = Stride(m_width);
  for (int32_t y = 0; y < m_height; ++y) {
    BYTE* row = m_bits + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < m_width; ++x) {
      BYTE* p = row + 3 * static_cast<size_t>(x);
      // The bytes lie in the order blue, green, red, so p[2] takes the red weight. Pure red gives
      // 76.5, cut to 76. The image stays at 24 bits.
      const auto g = static_cast<BYTE>(std::trunc(0.3 * p[2] + 0.6 * p[1] + 0.1 * p[0]));
      p[0] = p[1] = p[2] = g;
    }
  }
  return true;
}

// Without a DIB this reports success, unlike the other two passes.
bool CBitmap::Reduce(double factor) {
  if (!m_loaded) return true;
  // The negated test also catches NaN, so an unusable factor means full size and never reaches the
  // divisions below.
  if (factor > 1 || !(factor > 0)) factor = 1;
  // Rounds to nearest but keeps at least one pixel: 5 rows at 0.5 give 3.
  const int32_t newHeight = std::max(1, static_cast<int32_t>(std::trunc(m_height * factor + 0.5)));
  const int32_t newWidth = std::max(1, static_cast<int32_t>(std::trunc(m_width * factor + 0.5)));
  const size_t oldStride = Stride(m_width), newStride = Stride(newWidth);
  std::vector<uint8_t> block(44 + static_cast<size_t>(newHeight) * newStride, 0);
  std::memcpy(block.data(), m_block.data(), 44);
  BYTE* bits = block.data() + 44;
  for (int32_t i = 0; i < newHeight; ++i) {
    // Maps a new row back to an old one: at 0.5 the rows 0, 1 and 2 take the old rows 0, 2 and 4.
    // The check after it keeps the read inside the old image.
    const auto source = static_cast<int64_t>(std::trunc(i / factor + 0.5));
    if (source >= m_height) break;
    const BYTE* from = m_bits + static_cast<size_t>(source) * oldStride;
    BYTE* to = bits + static_cast<size_t>(i) * newStride;
    for (int32_t j = 0; j < newWidth; ++j) {
      const auto column = static_cast<int64_t>(std::trunc(j / factor + 0.5));
      if (column >= m_width) break;
      std::memcpy(to + 3 * static_cast<size_t>(j), from + 3 * static_cast<size_t>(column), 3);
    }
  }
  // The old block is freed here, so an ImageRef taken before the call no longer points to valid
  // memory.
  m_block = std::move(block);
  m_width = newWidth;
  m_height = newHeight;
  m_header = reinterpret_cast<BITMAPINFOHEADER*>(m_block.data());
  m_bits = m_block.data() + 44;
  m_header->biWidth = newWidth;
  m_header->biHeight = newHeight;
  m_header->biSizeImage = static_cast<DWORD>(static_cast<size_t>(newHeight) * newStride);
  return true;
}

}  // namespace Qvpf
