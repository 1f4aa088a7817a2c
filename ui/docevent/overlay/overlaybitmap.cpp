/*
 * Turns a BMP into one movable global block laid out as a packed DIB: info header, colour table,
 * pixels. One template does the parsing for both a disk file and bytes in memory, needing just
 * Read and Seek from its source. Sizes are checked against the source's length before any block is
 * allocated. The table is then read and recoloured, the block is grown, and the pixels follow;
 * images without a table are recoloured pixel by pixel instead. A failure at any step frees the
 * block and answers null.
 */
#include "ui/docevent/overlay/overlaybitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/drawing/bitmap.h"

namespace Qvpf {

namespace {

uint32_t OvU32(const uint8_t* p) {
  // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
  // reach the sign bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t OvU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

class OverlayFile {
 public:
  explicit OverlayFile(const WString& path)
      : handle_(CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OverlayFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Size(uint64_t& size) {
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(handle_, &value) || value.QuadPart < 0) return false;
    size = static_cast<uint64_t>(value.QuadPart);
    return true;
  }
  bool Read(void* buffer, uint32_t bytes) {
    DWORD read = 0;
    // A short read counts as a failure, so a truncated file never leaves part of a buffer
    // unnoticed.
    return ReadFile(handle_, buffer, bytes, &read, nullptr) && read == bytes;
  }
  bool Seek(uint64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<int64_t>(offset);
    return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != FALSE;
  }

 private:
  HANDLE handle_;
};

// The same reads over bytes in memory.
class OverlayBytes {
 public:
  OverlayBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Read(void* buffer, uint32_t bytes) {
    // The subtraction cannot wrap, because Seek refuses offsets past the end and Read moves on
    // only by what fits.
    if (data_ == nullptr || bytes > size_ - at_) return false;
    std::memcpy(buffer, data_ + at_, bytes);
    at_ += bytes;
    return true;
  }
  bool Seek(uint64_t offset) {
    if (offset > size_) return false;
    at_ = static_cast<size_t>(offset);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Holds a global block locked for one scope. The scope must end before the block is reallocated,
// since growing may move it and leave the pointer stale.
class LockedGlobal {
 public:
  explicit LockedGlobal(HGLOBAL block) : block_(block), data_(static_cast<BYTE*>(GlobalLock(block))) {}
  ~LockedGlobal() {
    if (data_ != nullptr) GlobalUnlock(block_);
  }
  BYTE* data() const { return data_; }

 private:
  HGLOBAL block_;
  BYTE* data_;
};

// Applies both passes to one colour. The order matters because each rounds down: (2, 2, 0) at
// density 50 gives 128 when made grey first (342 >> 8 = 1, then 1 + 127), but 127 when lightened
// first to (128, 128, 127). Table entries use the first order, pixels the second.
void LightenAndGrey(BYTE& red, BYTE& green, BYTE& blue, bool mono, int16_t density, bool greyFirst) {
  auto grey = [&] {
    if (mono && !(red == green && green == blue)) red = green = blue = OverlayGrey(red, green, blue);
  };
  if (greyFirst) grey();
  if (density != 100) {
    red = OverlayLighten(red, density);
    green = OverlayLighten(green, density);
    blue = OverlayLighten(blue, density);
  }
  if (!greyFirst) grey();
}

template <typename Source>
HGLOBAL LoadOverlayBitmapInto(Source& file, uint64_t fileSize, bool mono, int16_t density) {
  uint8_t fileHeader[14];
  uint8_t info[40] = {};
  if (!file.Read(fileHeader, 14) || OvU16(fileHeader) != 0x4D42 || !file.Read(info, 12)) return nullptr;
  const uint32_t offBits = OvU32(fileHeader + 10);
  const uint32_t headerSize = OvU32(info);
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  const bool core = headerSize == 12;
  // The short header is widened into the 40-byte form, so the checks below and the drawing code
  // deal with one layout. Its resolution fields stay zero.
  if (core) {
    header.biWidth = OvU16(info + 4);
    header.biHeight = OvU16(info + 6);
    header.biPlanes = OvU16(info + 8);
    header.biBitCount = OvU16(info + 10);
  } else if (headerSize == 40) {
    if (!file.Read(info + 12, 28)) return nullptr;
    std::memcpy(&header, info, 40);
    if (header.biCompression != BI_RGB) return nullptr;
  } else {
    return nullptr;
  }
  const uint16_t bits = header.biBitCount;
  if (header.biWidth < 1 || header.biWidth > kBmpMaxSide || header.biHeight < 1 || header.biHeight > kBmpMaxSide ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return nullptr;

  // A zero count in the file means a full table for up to 8 bits per pixel and none above that.
  // The resolved count is written back to the header, because readers of the block use it to find
  // the pixels.
  uint32_t colours = bits <= 8 ? (1u << bits) : 0;
  if (!core && header.biClrUsed != 0) colours = header.biClrUsed;
  if (colours > 256 || (bits <= 8 && colours > (1u << bits))) return nullptr;
  header.biClrUsed = colours;
  if (core) header.biClrImportant = colours;

  // Rows are rounded up to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
  // so 16 bytes.
  const uint64_t stride = (static_cast<uint64_t>(header.biWidth) * bits + 31) / 32 * 4;
  const uint64_t needed = stride * static_cast<uint64_t>(header.biHeight);
  uint64_t imageBytes = header.biSizeImage != 0 ? header.biSizeImage : needed;
  if (imageBytes < needed || imageBytes > kBmpMaxImageBytes) return nullptr;
  header.biSizeImage = static_cast<DWORD>(imageBytes);

  // Short-header tables have 3-byte entries. A 40-byte header with 256 colours ends its table at
  // 14 + 40 + 1024 = 1078, and pixels may not start before that. The sums are 64-bit, so large
  // offsets cannot wrap past the size check.
  const uint64_t tableEnd = 14 + static_cast<uint64_t>(headerSize) + colours * (core ? 3ull : 4ull);
  const uint64_t pixelsAt = offBits != 0 ? offBits : tableEnd;
  if (pixelsAt < tableEnd || pixelsAt + imageBytes > fileSize) return nullptr;

  const size_t tableBytes = 4 * static_cast<size_t>(colours);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 40 + tableBytes);
  if (block == nullptr) return nullptr;
  bool ok = true;
  {
    LockedGlobal locked(block);
    ok = locked.data() != nullptr;
    if (ok) {
      std::memcpy(locked.data(), &header, 40);
      auto* table = reinterpret_cast<RGBQUAD*>(locked.data() + 40);
      for (uint32_t i = 0; ok && i < colours; ++i) {
        uint8_t entry[4] = {};
        // A 3-byte entry fills the same blue, green and red slots; the table in the block is
        // always made of 4-byte entries.
        ok = file.Read(entry, core ? 3 : 4);
        table[i].rgbBlue = entry[0];
        table[i].rgbGreen = entry[1];
        table[i].rgbRed = entry[2];
        table[i].rgbReserved = 0;
        LightenAndGrey(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, mono, density, true);
      }
    }
  }
  if (ok) {
    // When growing fails the old block is still valid, so its handle is kept for the release at
    // the end.
    HGLOBAL grown = GlobalReAlloc(block, 40 + tableBytes + static_cast<size_t>(imageBytes), GMEM_MOVEABLE);
    if (grown == nullptr) {
      ok = false;
    } else {
      block = grown;
    }
  }
  // With no offset given the source already stands just past the table, where the pixels begin.
  if (ok && offBits != 0) ok = file.Seek(offBits);
  if (ok) {
    LockedGlobal locked(block);
    BYTE* pixels = locked.data() == nullptr ? nullptr : locked.data() + 40 + tableBytes;
    ok = pixels != nullptr;
    for (uint64_t done = 0; ok && done < imageBytes;) {
      const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(kOverlayBitmapReadPiece, imageBytes - done));
      ok = file.Read(pixels + done, piece);
      done += piece;
    }
    // Images with a table were already recoloured through it. For 24-bit rows the padding used
    // here matches the stride: a width of 5 gives 15 + 1 = 16. Triples are stored blue first,
    // hence the reversed indices.
    if (ok && colours == 0 && (density != 100 || mono)) {
      // Rows of 3-byte triples padded by width mod 4 bytes, within the image.
      const uint64_t rowBytes = 3ull * header.biWidth + header.biWidth % 4;
      for (uint64_t row = 0; row < static_cast<uint64_t>(header.biHeight); ++row) {
        if ((row + 1) * rowBytes > imageBytes) break;
        BYTE* p = pixels + row * rowBytes;
        for (int32_t x = 0; x < header.biWidth; ++x, p += 3) LightenAndGrey(p[2], p[1], p[0], mono, density, false);
      }
    }
  }
  if (!ok) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

}  // namespace

// The weights add up to 256, so equal components come back unchanged.
BYTE OverlayGrey(BYTE red, BYTE green, BYTE blue) {
  return static_cast<BYTE>(((red + blue) * 85 + green * 86) >> 8);
}

// Moves the value towards white by the part missing from 100: 100 at density 30 becomes 100 + 155
// * 70 / 100 = 208. Density 0 gives white, and the clamp covers densities outside 0 to 100.
BYTE OverlayLighten(BYTE value, int16_t density) {
  const int lightened = value + (255 - value) * (100 - density) / 100;
  return static_cast<BYTE>(std::clamp(lightened, 0, 255));
}

HGLOBAL LoadOverlayBitmap(const WString& path, bool mono, int16_t density) {
  OverlayFile file(path);
  uint64_t size = 0;
  if (!file.IsOpen() || !file.Size(size)) return nullptr;
  return LoadOverlayBitmapInto(file, size, mono, density);
}

}  // namespace Qvpf

namespace Qvpf {

// Null data makes the first read fail, so the answer is null.
HGLOBAL LoadOverlayBitmapFromBytes(const uint8_t* data, size_t size, bool mono, int16_t density) {
  OverlayBytes bytes(data, size);
  return LoadOverlayBitmapInto(bytes, size, mono, density);
}

}  // namespace Qvpf
