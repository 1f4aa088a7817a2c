// Bitmaps: CreateBitmap, CreateCompatibleBitmap (the format of the bitmap
// the DC holds, so a fresh memory DC gives 1 bpp), DIB sections, the DIB
// transfers (SetDIBits, GetDIBits, StretchDIBits, CreateDIBitmap), pixels
// and the blit calls.
#include <cstring>
#include <limits>
#include <utility>

#include "platform/gdi/gdi_internal.h"
#include "platform/winerror.h"

namespace qvplat::gdi {

std::optional<DibFormat> ReadDibHeader(const void* info, size_t available, UINT usage) {
  auto refuse = []() -> std::optional<DibFormat> {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  };
  if (info == nullptr || available < sizeof(DWORD) || usage != DIB_RGB_COLORS) return refuse();
  const BYTE* bytes = static_cast<const BYTE*>(info);
  DWORD headerSize;
  memcpy(&headerSize, bytes, 4);
  DibFormat f;
  DWORD compression = BI_RGB, colorsUsed = 0;
  size_t entrySize = 4;
  LONG width, height;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    if (available < headerSize) return refuse();
    BITMAPCOREHEADER h;
    memcpy(&h, bytes, sizeof(h));
    width = h.bcWidth;
    height = h.bcHeight;
    f.bpp = h.bcBitCount;
    entrySize = 3;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 124) {
    if (available < headerSize) return refuse();
    BITMAPINFOHEADER h;
    memcpy(&h, bytes, sizeof(h));
    width = h.biWidth;
    height = h.biHeight;
    f.bpp = h.biBitCount;
    compression = h.biCompression;
    colorsUsed = h.biClrUsed;
    if (h.biPlanes != 1) return refuse();
  } else {
    return refuse();
  }
  if (f.bpp != 1 && f.bpp != 4 && f.bpp != 8 && f.bpp != 16 && f.bpp != 24 && f.bpp != 32) return refuse();
  if (width <= 0 || height == 0 || height == std::numeric_limits<LONG>::min()) return refuse();
  f.width = width;
  f.bottomUp = height > 0;
  f.height = height > 0 ? height : -height;
  f.stride = StrideOf(f.width, f.bpp);
  if (f.stride == 0 || f.stride * static_cast<uint64_t>(f.height) > kMaxBitmapBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
  size_t tableBytes = 0;
  if (compression == BI_BITFIELDS) {
    // Only the standard masks of 16 (5-5-5) and 32 bpp are drawn.
    if ((f.bpp != 16 && f.bpp != 32) || headerSize < sizeof(BITMAPINFOHEADER)) return refuse();
    const size_t maskAt = headerSize == sizeof(BITMAPINFOHEADER) ? headerSize : 40;
    if (available < maskAt + 12) return refuse();
    DWORD masks[3];
    memcpy(masks, bytes + maskAt, 12);
    const bool standard = f.bpp == 32 ? (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)
                                      : (masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F);
    if (!standard) return refuse();
    if (headerSize == sizeof(BITMAPINFOHEADER)) tableBytes = 12;
  } else if (compression != BI_RGB) {
    return refuse();
  }
  if (f.bpp <= 8) {
    const DWORD most = 1u << f.bpp;
    const DWORD entries = colorsUsed == 0 ? most : colorsUsed;
    if (entries > most) return refuse();
    if (available < headerSize || (available - headerSize) / entrySize < entries) return refuse();
    f.palette.resize(entries);
    for (DWORD i = 0; i < entries; ++i) {
      const BYTE* e = bytes + headerSize + i * entrySize;
      f.palette[i] = RGBQUAD{e[0], e[1], e[2], 0};
    }
    // Indices past a short table show black.
    f.palette.resize(most, RGBQUAD{0, 0, 0, 0});
    tableBytes = entries * entrySize;
  } else if (colorsUsed > 0 && compression == BI_RGB) {
    // An optional table for palette devices; skipped.
    if ((available - headerSize) / 4 < colorsUsed) return refuse();
    tableBytes = static_cast<size_t>(colorsUsed) * 4;
  }
  f.headerBytes = headerSize + tableBytes;
  if (f.headerBytes > available) return refuse();
  return f;
}

std::shared_ptr<BitmapObject> BitmapFromDib(const DibFormat& f, const BYTE* bits) {
  auto b = NewBitmap(f.width, f.height, f.bpp);
  if (!b) return nullptr;
  b->bottomUp = f.bottomUp;
  b->palette = f.palette;
  if (bits != nullptr) memcpy(b->bits, bits, static_cast<size_t>(f.stride) * static_cast<size_t>(f.height));
  return b;
}

namespace {

// The format CreateCompatibleBitmap makes for a DC: the bitmap a memory DC
// holds (1 bpp for a fresh one, keeping a DIB's colour table), else 32 bpp.
std::shared_ptr<BitmapObject> CompatibleBitmap(const DeviceContext& dc, int w, int h) {
  int bpp = 32;
  std::vector<RGBQUAD> palette;
  if (dc.kind == DcKind::Memory) {
    if (auto held = FindAs<BitmapObject>(dc.attr.bitmap)) {
      bpp = held->bpp;
      palette = held->palette;
    }
  }
  auto b = NewBitmap(w, h, bpp);
  if (b && !palette.empty()) b->palette = palette;
  return b;
}

// Copies rows between a bitmap and DIB memory of format `f`, converting
// pixels when the formats differ.
void CopyRows(const BitmapObject& from, BitmapObject& to, int firstRow, int rows) {
  for (int y = firstRow; y < firstRow + rows; ++y) {
    if (y < 0 || y >= from.height || y >= to.height) continue;
    const int w = std::min(from.width, to.width);
    if (from.bpp == to.bpp && (from.bpp > 8 || from.palette.size() == to.palette.size())) {
      memcpy(to.Row(y), from.Row(y), static_cast<size_t>(StrideOf(w, from.bpp)));
      continue;
    }
    for (int x = 0; x < w; ++x) SetValue(to, x, y, ValueOf(to, ColorOf(from, GetValue(from, x, y))));
  }
}

// A bitmap over DIB memory owned by someone else.
std::shared_ptr<BitmapObject> View(const DibFormat& f, BYTE* bits) {
  auto v = std::make_shared<BitmapObject>();
  v->width = f.width;
  v->height = f.height;
  v->bpp = f.bpp;
  v->stride = static_cast<int>(f.stride);
  v->bottomUp = f.bottomUp;
  v->palette = f.palette;
  v->bits = bits;
  return v;
}

}  // namespace

}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  if (nPlanes != 1 || (nBitCount != 1 && nBitCount != 4 && nBitCount != 8 && nBitCount != 16 && nBitCount != 24 &&
                       nBitCount != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = g::NewBitmap(nWidth, nHeight, static_cast<int>(nBitCount));
  if (!b) return nullptr;
  if (nBitCount == 4 || nBitCount == 8) {
    b->palette.assign(1u << nBitCount, RGBQUAD{0, 0, 0, 0});
    b->palette.back() = RGBQUAD{255, 255, 255, 0};
  }
  if (lpBits != nullptr) {
    // The caller's rows are WORD-aligned.
    const size_t rowBytes = ((static_cast<size_t>(nWidth) * nBitCount + 15) / 16) * 2;
    for (int y = 0; y < nHeight; ++y)
      memcpy(b->Row(y), static_cast<const BYTE*>(lpBits) + rowBytes * static_cast<size_t>(y), rowBytes);
  }
  return static_cast<HBITMAP>(g::Insert(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return nullptr;
  std::shared_ptr<g::BitmapObject> b;
  {
    std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
    b = g::CompatibleBitmap(*dc, cx, cy);
  }
  return b ? static_cast<HBITMAP>(g::Insert(b)) : nullptr;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) {
  if (ppvBits != nullptr) *ppvBits = nullptr;
  if (hSection != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto f = g::ReadDibHeader(pbmi, std::numeric_limits<size_t>::max(), usage);
  if (!f) return nullptr;
  auto b = g::BitmapFromDib(*f, nullptr);
  if (!b) return nullptr;
  b->dibSection = true;
  if (ppvBits != nullptr) *ppvBits = b->bits;
  return static_cast<HBITMAP>(g::Insert(b));
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
  auto b = g::FindAs<g::BitmapObject>(hbm);
  auto f = g::ReadDibHeader(lpbmi, std::numeric_limits<size_t>::max(), ColorUse);
  if (!b || !f || lpBits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT lines = std::min<UINT>(cLines, start < static_cast<UINT>(f->height) ? f->height - start : 0);
  // The scan lines are counted from the bottom of a bottom-up DIB.
  auto view = g::View(*f, const_cast<BYTE*>(static_cast<const BYTE*>(lpBits)) -
                              static_cast<ptrdiff_t>(f->bottomUp ? start : 0) * static_cast<ptrdiff_t>(f->stride));
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  const int first = f->bottomUp ? f->height - static_cast<int>(start) - static_cast<int>(lines) : static_cast<int>(start);
  if (!f->bottomUp) view->bits = const_cast<BYTE*>(static_cast<const BYTE*>(lpBits)) -
                                 static_cast<ptrdiff_t>(start) * static_cast<ptrdiff_t>(f->stride);
  g::CopyRows(*view, *b, first, static_cast<int>(lines));
  return static_cast<int>(lines);
}

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
  auto b = g::FindAs<g::BitmapObject>(hbm);
  if (!b || lpbmi == nullptr || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  if (h.biBitCount == 0) {
    // The bitmap's own format asked for.
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(g::StrideOf(b->width, b->bpp) * static_cast<uint64_t>(b->height));
    h.biClrUsed = 0;
    return lpvBits == nullptr ? 1 : 0;
  }
  auto f = g::ReadDibHeader(lpbmi, std::numeric_limits<size_t>::max(), usage);
  if (!f) return 0;
  if (f->bpp <= 8) {
    // The bitmap's colour table goes out with the bits.
    std::vector<RGBQUAD> table = b->bpp == f->bpp ? b->palette : f->palette;
    if (table.empty()) table = f->palette;
    table.resize(1u << f->bpp, RGBQUAD{0, 0, 0, 0});
    memcpy(lpbmi->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    f->palette = table;
  }
  // The size of the rows in the asked format, as a size query needs it.
  if (h.biCompression == BI_RGB) h.biSizeImage = static_cast<DWORD>(f->stride * static_cast<uint64_t>(f->height));
  if (lpvBits == nullptr) return static_cast<int>(std::min<UINT>(cLines, static_cast<UINT>(f->height)));
  const UINT lines = std::min<UINT>(cLines, start < static_cast<UINT>(f->height) ? f->height - start : 0);
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  const int first = f->bottomUp ? f->height - static_cast<int>(start) - static_cast<int>(lines) : static_cast<int>(start);
  BYTE* base = static_cast<BYTE*>(lpvBits) - static_cast<ptrdiff_t>(start) * static_cast<ptrdiff_t>(f->stride);
  auto view = g::View(*f, base);
  g::CopyRows(*b, *view, first, static_cast<int>(lines));
  return static_cast<int>(lines);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits, const BITMAPINFO* pbmi,
                       UINT iUsage) {
  if (pbmih == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
  auto b = g::NewBitmap(pbmih->biWidth, height, pbmih->biBitCount == 1 ? 1 : 32);
  if (!b) return nullptr;
  HBITMAP h = static_cast<HBITMAP>(g::Insert(b));
  if ((flInit & 4) != 0 && pjBits != nullptr) SetDIBits(hdc, h, 0, static_cast<UINT>(height), pjBits, pbmi, iUsage);
  return h;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return 0;
  auto f = g::ReadDibHeader(lpbmi, std::numeric_limits<size_t>::max(), iUsage);
  if (!f || lpBits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  g::NotePrinterCall(*dc, [&] {
    return "StretchDIBits " + std::to_string(xDest) + "," + std::to_string(yDest) + "," + std::to_string(DestWidth) +
           "," + std::to_string(DestHeight) + " " + g::RopName(rop);
  });
  auto view = g::View(*f, const_cast<BYTE*>(static_cast<const BYTE*>(lpBits)));
  RECT rd;
  {
    std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
    const POINT a = g::ToDevice(*dc, xDest, yDest), b = g::ToDevice(*dc, xDest + DestWidth, yDest + DestHeight);
    rd = RECT{a.x, a.y, b.x, b.y};
  }
  // Source coordinates of a bottom-up DIB count from its bottom row.
  const int sy = f->bottomUp ? f->height - ySrc - SrcHeight : ySrc;
  if (dc->printer) {
    if (!g::PrinterStretchDib(dc, rd, *view, xSrc, sy, SrcWidth, SrcHeight, rop)) return 0;
    return SrcHeight < 0 ? -SrcHeight : SrcHeight;
  }
  if (!g::BlitBitmap(dc, rd.left, rd.top, rd.right - rd.left, rd.bottom - rd.top, view, xSrc, sy, SrcWidth, SrcHeight,
                     rop))
    return 0;
  return SrcHeight < 0 ? -SrcHeight : SrcHeight;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return g::BlitDc(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop, false);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  return g::BlitDc(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop, true);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  return g::BlitDc(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop, false);
}

int SetStretchBltMode(HDC hdc, int mode) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc || mode < 1 || mode > 4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return std::exchange(dc->attr.stretchMode, mode);
}

int GetStretchBltMode(HDC hdc) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DcPtr dc = g::FindDc(hdc);
  return dc ? dc->attr.stretchMode : 0;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return CLR_INVALID;
  g::Target t = g::TargetOf(*dc);
  const POINT p = g::ToDevice(*dc, x, y);
  if (!t.bitmap || p.x < t.bounds.left || p.x >= t.bounds.right || p.y < t.bounds.top || p.y >= t.bounds.bottom)
    return CLR_INVALID;
  return g::ColorOf(*t.bitmap, g::GetValue(*t.bitmap, p.x + t.origin.x, p.y + t.origin.y));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return CLR_INVALID;
  g::Target t = g::TargetOf(*dc);
  const POINT p = g::ToDevice(*dc, x, y);
  if (!t.bitmap || p.x < t.bounds.left || p.x >= t.bounds.right || p.y < t.bounds.top || p.y >= t.bounds.bottom)
    return CLR_INVALID;
  const DWORD v = g::ValueOf(*t.bitmap, color);
  g::SetValue(*t.bitmap, p.x + t.origin.x, p.y + t.origin.y, v);
  return g::ColorOf(*t.bitmap, v);
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
  LOGBRUSH lb{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(hbm)};
  return CreateBrushIndirect(&lb);
}
