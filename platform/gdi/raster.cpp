// Raster: bitmaps (device-dependent ones and DIB sections), the pixels of a
// DC, BitBlt / StretchBlt / PatBlt with every ROP3 from its truth table, and
// colour to mono and mono to colour conversion.
//
// Conversion rules: a colour source blitted into a mono destination gives 1
// where the pixel equals the source DC's background colour and 0 elsewhere;
// a mono source into a colour destination gives the destination DC's text
// colour for 0 and its background colour for 1.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/winerror.h"

namespace qvplat::gdi {
namespace {

constexpr BYTE kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

int Distance(COLORREF a, COLORREF b) {
  const int dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b), db = GetBValue(a) - GetBValue(b);
  return dr * dr + dg * dg + db * db;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

DWORD ValueMask(const BitmapObject& b) {
  return b.bpp >= 24 ? 0xFFFFFFFFu : b.bpp == 16 ? 0x7FFFu : (1u << b.bpp) - 1;
}

// The colour of a brush at a device pixel (the brush origin applied).
COLORREF BrushColorAt(const DeviceContext& dc, const LOGBRUSH& brush, const BrushObject* object, int x, int y) {
  if (brush.lbStyle == BS_HATCHED && brush.lbHatch <= HS_DIAGCROSS) {
    const int px = ((x - dc.attr.brushOrg.x) % 8 + 8) % 8, py = ((y - dc.attr.brushOrg.y) % 8 + 8) % 8;
    return (kHatches[brush.lbHatch][py] & (0x80 >> px)) ? brush.lbColor : dc.attr.bkColor;
  }
  if (brush.lbStyle == BS_PATTERN && object != nullptr && object->pattern) {
    const BitmapObject& p = *object->pattern;
    const int px = ((x - dc.attr.brushOrg.x) % p.width + p.width) % p.width;
    const int py = ((y - dc.attr.brushOrg.y) % p.height + p.height) % p.height;
    const DWORD v = GetValue(p, px, py);
    if (p.bpp == 1) return v ? dc.attr.bkColor : dc.attr.textColor;
    return ColorOf(p, v);
  }
  return brush.lbColor;
}

}  // namespace

DWORD GetValue(const BitmapObject& b, int x, int y) {
  const BYTE* row = b.Row(y);
  switch (b.bpp) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8:
      return row[x];
    case 16:
      return static_cast<DWORD>(row[2 * x] | (row[2 * x + 1] << 8)) & 0x7FFF;
    case 24:
      return static_cast<DWORD>(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
    default: {
      DWORD v;
      memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
}

void SetValue(BitmapObject& b, int x, int y, DWORD v) {
  BYTE* row = b.Row(y);
  switch (b.bpp) {
    case 1: {
      const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = (v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4:
      row[x >> 1] = (x & 1) ? static_cast<BYTE>((row[x >> 1] & 0xF0) | (v & 0x0F))
                            : static_cast<BYTE>((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    case 8:
      row[x] = static_cast<BYTE>(v);
      break;
    case 16:
      row[2 * x] = static_cast<BYTE>(v);
      row[2 * x + 1] = static_cast<BYTE>((v >> 8) & 0x7F);
      break;
    case 24:
      row[3 * x] = static_cast<BYTE>(v);
      row[3 * x + 1] = static_cast<BYTE>(v >> 8);
      row[3 * x + 2] = static_cast<BYTE>(v >> 16);
      break;
    default:
      memcpy(row + 4 * x, &v, 4);
  }
}

COLORREF ColorOf(const BitmapObject& b, DWORD value) {
  if (b.bpp <= 8) {
    if (value < b.palette.size()) {
      const RGBQUAD& q = b.palette[value];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    return b.bpp == 1 && value ? RGB(255, 255, 255) : RGB(0, 0, 0);
  }
  if (b.bpp == 16) {
    auto five = [](DWORD c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
    return RGB(five((value >> 10) & 31), five((value >> 5) & 31), five(value & 31));
  }
  return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

DWORD ValueOf(const BitmapObject& b, COLORREF color) {
  color &= 0x00FFFFFF;
  if (b.bpp <= 8) {
    if (b.palette.empty()) return b.bpp == 1 && (GetRValue(color) + GetGValue(color) + GetBValue(color)) >= 384;
    DWORD best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < b.palette.size(); ++i) {
      const RGBQUAD& q = b.palette[i];
      const int d = Distance(color, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<DWORD>(i);
        if (d == 0) break;
      }
    }
    return best;
  }
  if (b.bpp == 16)
    return (static_cast<DWORD>(GetRValue(color) >> 3) << 10) | (static_cast<DWORD>(GetGValue(color) >> 3) << 5) |
           (GetBValue(color) >> 3);
  return (static_cast<DWORD>(GetRValue(color)) << 16) | (static_cast<DWORD>(GetGValue(color)) << 8) | GetBValue(color);
}

// Window DCs find their surface in user's table (windowdc.cpp).
Target WindowTarget(const DeviceContext& dc);

Target TargetOf(const DeviceContext& dc) {
  Target t;
  if (dc.kind == DcKind::Memory) {
    t.bitmap = FindAs<BitmapObject>(dc.attr.bitmap);
    if (t.bitmap) t.bounds = RECT{0, 0, t.bitmap->width, t.bitmap->height};
  } else if (dc.kind == DcKind::Window) {
    t = WindowTarget(dc);
  }
  if (t.bitmap && dc.attr.clip) t.bounds = Intersect(t.bounds, *dc.attr.clip);
  return t;
}

void FillDeviceRect(DeviceContext& dc, RECT r, const LOGBRUSH& brush, const BrushObject* object, BYTE rop) {
  FillDeviceRect(dc, TargetOf(dc), r, brush, object, rop);
}

void FillDeviceRect(DeviceContext& dc, const Target& t, RECT r, const LOGBRUSH& brush, const BrushObject* object,
                    BYTE rop) {
  if (!t.bitmap) return;
  r = Intersect(r, t.bounds);
  BitmapObject& b = *t.bitmap;
  const DWORD mask = ValueMask(b);
  const bool solid = brush.lbStyle == BS_SOLID;
  const DWORD solidValue = ValueOf(b, brush.lbColor);
  if (!solid && rop == 0xF0 && b.bpp == 32 && r.right > r.left) {
    // A hatch or a pattern copied into 32-bpp pixels: a row of it repeats
    // every period (the hatch's 8 pixels, the pattern's width), so its
    // values are worked out once for a period of each row and repeated.
    int period = 1;
    if (brush.lbStyle == BS_HATCHED && brush.lbHatch <= HS_DIAGCROSS) period = 8;
    else if (brush.lbStyle == BS_PATTERN && object != nullptr && object->pattern) period = object->pattern->width;
    // The rows repeat too (the hatch's 8, the pattern's height): each of
    // the rectangle's first rows up to that period is worked out, the rest
    // copied from the row a period above.
    int rowPeriod = 1;
    if (brush.lbStyle == BS_HATCHED && brush.lbHatch <= HS_DIAGCROSS) rowPeriod = 8;
    else if (brush.lbStyle == BS_PATTERN && object != nullptr && object->pattern) rowPeriod = object->pattern->height;
    const int count = std::min<int>(period, r.right - r.left);
    const size_t rowBytes = static_cast<size_t>(r.right - r.left) * 4;
    std::vector<DWORD> values(static_cast<size_t>(count));
    for (int y = r.top; y < r.bottom; ++y) {
      DWORD* row = reinterpret_cast<DWORD*>(b.Row(y + t.origin.y)) + t.origin.x;
      if (y - r.top >= rowPeriod) {
        memcpy(row + r.left, reinterpret_cast<const DWORD*>(b.Row(y - rowPeriod + t.origin.y)) + t.origin.x + r.left,
               rowBytes);
        continue;
      }
      for (int k = 0; k < count; ++k) values[k] = ValueOf(b, BrushColorAt(dc, brush, object, r.left + k, y)) & mask;
      for (int x = r.left; x < r.right; x += count)
        memcpy(row + x, values.data(), static_cast<size_t>(std::min(count, r.right - x)) * 4);
    }
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    const int by = y + t.origin.y;
    if (solid && rop == 0xF0 && b.bpp == 32) {
      auto* row = reinterpret_cast<DWORD*>(b.Row(by));
      if (r.right > r.left) FillPixels32(row + r.left + t.origin.x, static_cast<size_t>(r.right - r.left), solidValue);
      continue;
    }
    for (int x = r.left; x < r.right; ++x) {
      const int bx = x + t.origin.x;
      const DWORD p = solid ? solidValue : ValueOf(b, BrushColorAt(dc, brush, object, x, y));
      const DWORD d = GetValue(b, bx, by);
      SetValue(b, bx, by, Rop3(rop, p, 0, d) & mask);
    }
  }
}

void PlotPixel(DeviceContext& dc, const Target& t, int x, int y, COLORREF color) {
  if (x < t.bounds.left || x >= t.bounds.right || y < t.bounds.top || y >= t.bounds.bottom) return;
  BitmapObject& b = *t.bitmap;
  const int bx = x + t.origin.x, by = y + t.origin.y;
  const DWORD p = ValueOf(b, color);
  const DWORD d = GetValue(b, bx, by);
  // ROP2 code r (1..16): bit P<<1 | D of r - 1 is the result for pen P and
  // destination D; as a ROP3 it holds for either source bit.
  const int r2 = std::clamp(dc.attr.rop2, 1, 16) - 1;
  const BYTE rop3 = static_cast<BYTE>(((r2 & 1) ? 0x05 : 0) | ((r2 & 2) ? 0x0A : 0) | ((r2 & 4) ? 0x50 : 0) |
                                      ((r2 & 8) ? 0xA0 : 0));
  SetValue(b, bx, by, Rop3(rop3, p, 0, d) & ValueMask(b));
}

namespace {

// Four 32-bpp pixels at once (the compiler's vector extension).
using PixelQuad = DWORD __attribute__((vector_size(16)));

// One row of a raster operation without a pattern between 32-bpp pixels.
// Rows that do not overlap take four pixels at a time; overlapping ones go
// pixel by pixel from the left, as they always did.
// `apply` is the operation on words of pixels (a PixelQuad or a DWORD).
template <class Apply>
int RopQuads32(const Apply& apply, BYTE* to, const BYTE* from, int count, DWORD mask) {
  int x = 0;
  // Two quads a step: less of the loop's own work per pixel.
  for (; x + 8 <= count; x += 8, to += 32, from += 32) {
    PixelQuad s0, s1, d0, d1;
    memcpy(&s0, from, 16);
    memcpy(&s1, from + 16, 16);
    memcpy(&d0, to, 16);
    memcpy(&d1, to + 16, 16);
    const PixelQuad r0 = apply(s0, d0) & mask;
    const PixelQuad r1 = apply(s1, d1) & mask;
    memcpy(to, &r0, 16);
    memcpy(to + 16, &r1, 16);
  }
  for (; x + 4 <= count; x += 4, to += 16, from += 16) {
    PixelQuad sv, dv;
    memcpy(&sv, from, 16);
    memcpy(&dv, to, 16);
    const PixelQuad r = apply(sv, dv) & mask;
    memcpy(to, &r, 16);
  }
  return x;
}

void RopRow32(const Rop3Function& function, BYTE code, BYTE* to, const BYTE* from, int count, DWORD mask) {
  int x = 0;
  const auto a = reinterpret_cast<uintptr_t>(to), b = reinterpret_cast<uintptr_t>(from);
  const uintptr_t bytes = static_cast<uintptr_t>(count) * 4;
  if (a + bytes <= b || b + bytes <= a) {
    // The codes that put pictures and their masks together, spelt out (the
    // truth table's four terms cost three times as much); the rest through
    // the table.
    switch (code) {
      case 0x88: x = RopQuads32([](PixelQuad s, PixelQuad d) { return s & d; }, to, from, count, mask); break;  // SRCAND
      case 0xEE: x = RopQuads32([](PixelQuad s, PixelQuad d) { return s | d; }, to, from, count, mask); break;  // SRCPAINT
      case 0xBB: x = RopQuads32([](PixelQuad s, PixelQuad d) { return ~s | d; }, to, from, count, mask); break;  // MERGEPAINT
      case 0x66: x = RopQuads32([](PixelQuad s, PixelQuad d) { return s ^ d; }, to, from, count, mask); break;  // SRCINVERT
      case 0x33: x = RopQuads32([](PixelQuad s, PixelQuad) { return ~s; }, to, from, count, mask); break;  // NOTSRCCOPY
      default:
        x = RopQuads32([&function](PixelQuad s, PixelQuad d) { return function.Apply(s, d); }, to, from, count, mask);
    }
    to += static_cast<ptrdiff_t>(x) * 4;
    from += static_cast<ptrdiff_t>(x) * 4;
  }
  for (; x < count; ++x, to += 4, from += 4) {
    DWORD sv, dv;
    memcpy(&sv, from, 4);
    memcpy(&dv, to, 4);
    const DWORD r = function.Apply(sv, dv) & mask;
    memcpy(to, &r, 4);
  }
}

bool RopUsesSource(BYTE rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
bool RopUsesPattern(BYTE rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }

// Copies or combines a source rectangle into a destination one (both in
// their DCs' device coordinates); the sizes may differ (stretching).
BOOL Blit(const DcPtr& dst, int xd, int yd, int wd, int hd, const DcPtr& src, int xs, int ys, int ws, int hs, DWORD rop,
          bool halftone) {
  const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
  const bool useSource = RopUsesSource(code);
  if (useSource && !src) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  Target td = TargetOf(*dst);
  if (!td.bitmap) return TRUE;  // nothing to draw on
  Target ts;
  if (useSource) {
    ts = TargetOf(*src);
    if (!ts.bitmap) return TRUE;
  }
  std::optional<LOGBRUSH> brush = SelectedBrush(*dst);
  auto brushObject = FindAs<BrushObject>(dst->attr.brush);
  const bool usePattern = RopUsesPattern(code);

  // Mirroring: negative sizes flip the copy.
  const bool flipX = (wd < 0) != (ws < 0), flipY = (hd < 0) != (hs < 0);
  if (wd < 0) {
    xd += wd + 1;
    wd = -wd;
  }
  if (hd < 0) {
    yd += hd + 1;
    hd = -hd;
  }
  if (ws < 0) {
    xs += ws + 1;
    ws = -ws;
  }
  if (hs < 0) {
    ys += hs + 1;
    hs = -hs;
  }
  if (wd == 0 || hd == 0 || (useSource && (ws == 0 || hs == 0))) return TRUE;

  BitmapObject& d = *td.bitmap;
  const RECT area = Intersect(RECT{xd, yd, xd + wd, yd + hd}, td.bounds);
  const DWORD mask = ValueMask(d);
  const bool same = !useSource || (ws == wd && hs == hd && !flipX && !flipY);
  BitmapObject* s = useSource ? ts.bitmap.get() : nullptr;
  // The fast path: a plain copy between bitmaps of one format.
  const bool plainCopy = useSource && same && s->bpp == d.bpp && code == 0xCC && d.bpp >= 8 &&
                         (d.bpp > 8 || (s->palette.size() == d.palette.size() &&
                                        memcmp(s->palette.data(), d.palette.data(), d.palette.size() * 4) == 0));
  // The rows of a copy between bitmaps of one size, kept to the source's
  // own pixels: destination and source of row y, and the pixel count;
  // false for a row outside the source.
  auto rowsOf = [&](int y, int bytes, BYTE*& to, const BYTE*& from, int& count) {
    const int sy = ys + (y - yd) + ts.origin.y;
    const int sx0 = xs + (area.left - xd) + ts.origin.x;
    const int lo = std::max<int>(area.left, area.left - sx0);
    const int hi = std::min<int>(area.right, area.left + (s->width - sx0));
    if (sy < 0 || sy >= s->height || lo >= hi) return false;
    to = d.Row(y + td.origin.y) + static_cast<ptrdiff_t>(lo + td.origin.x) * bytes;
    from = s->Row(sy) + static_cast<ptrdiff_t>(sx0 + (lo - area.left)) * bytes;
    count = hi - lo;
    return true;
  };
  if (plainCopy) {
    const int bytes = d.bpp / 8;
    for (int y = area.top; y < area.bottom; ++y) {
      BYTE* to = nullptr;
      const BYTE* from = nullptr;
      int count = 0;
      if (rowsOf(y, bytes, to, from, count)) memmove(to, from, static_cast<size_t>(count) * bytes);
    }
    return TRUE;
  }
  // The second fast path: a raster operation without a pattern between
  // 32-bpp bitmaps of one size (the masks of the pictures), word by word.
  const Rop3Function function(code);
  if (useSource && same && !usePattern && s->bpp == 32 && d.bpp == 32) {
    for (int y = area.top; y < area.bottom; ++y) {
      BYTE* to = nullptr;
      const BYTE* from = nullptr;
      int count = 0;
      if (rowsOf(y, 4, to, from, count)) RopRow32(function, code, to, from, count, mask);
    }
    return TRUE;
  }
  // The conversion of a source value into the destination's format.
  const bool monoToColor = useSource && s->bpp == 1 && d.bpp != 1;
  const bool colorToMono = useSource && s->bpp != 1 && d.bpp == 1;
  const bool samePalette = useSource && s->bpp == d.bpp &&
                           (d.bpp > 8 || (s->palette.size() == d.palette.size() &&
                                          std::equal(s->palette.begin(), s->palette.end(), d.palette.begin(),
                                                     [](const RGBQUAD& a, const RGBQUAD& b) {
                                                       return memcmp(&a, &b, 3) == 0;
                                                     })));
  const DWORD textValue = ValueOf(d, dst->attr.textColor), bkValue = ValueOf(d, dst->attr.bkColor);
  const COLORREF srcBk = useSource ? (src->attr.bkColor & 0x00FFFFFF) : 0;
  const DWORD patSolid = brush && brush->lbStyle == BS_SOLID ? ValueOf(d, brush->lbColor) : 0;

  // The third fast path: a raster operation without a pattern between a
  // mono bitmap and a 32-bpp one of one size, either way (the pictures'
  // masks), a row at a time with the conversions of the pixel loop below.
  if (useSource && same && !usePattern && ((s->bpp == 1 && d.bpp == 32) || (s->bpp == 32 && d.bpp == 1))) {
    const int sx0 = xs + (area.left - xd) + ts.origin.x;
    const int lo = std::max<int>(area.left, area.left - sx0);
    const int hi = std::min<int>(area.right, area.left + (s->width - sx0));
    if (lo >= hi) return TRUE;
    std::vector<DWORD> converted(s->bpp == 1 ? static_cast<size_t>(hi - lo) : 0);
    // The source's background as a 32-bpp value, for the mono side.
    const DWORD srcBkValue = ValueOf(*s, srcBk);
    // The mono side's four pixels for each four bits (the first the high
    // bit): the destination's text colour for 0, its background for 1.
    DWORD nibbles[16][4];
    for (int n = 0; n < 16; ++n)
      for (int i = 0; i < 4; ++i) nibbles[n][i] = (n & (8 >> i)) ? bkValue : textValue;
    for (int y = area.top; y < area.bottom; ++y) {
      const int sy = ys + (y - yd) + ts.origin.y;
      if (sy < 0 || sy >= s->height) continue;
      const BYTE* from = s->Row(sy);
      BYTE* to = d.Row(y + td.origin.y);
      int sx = sx0 + (lo - area.left);
      if (s->bpp == 1) {
        // Four source bits at a time through the table of their sixteen
        // patterns from the first whole byte, without a branch on a bit
        // (they follow the picture's edges) before it and after the last.
        const DWORD differ = bkValue ^ textValue;
        auto one = [&](DWORD& value) {
          const DWORD bit = (from[sx >> 3] >> (7 - (sx & 7))) & 1;
          value = textValue ^ (differ & (0u - bit));
          ++sx;
        };
        DWORD* value = converted.data();
        DWORD* const end = value + converted.size();
        for (; value < end && (sx & 7) != 0; ++value) one(*value);
        for (; end - value >= 8; value += 8, sx += 8) {
          const BYTE bits = from[sx >> 3];
          memcpy(value, nibbles[bits >> 4], 16);
          memcpy(value + 4, nibbles[bits & 15], 16);
        }
        for (; value < end; ++value) one(*value);
        RopRow32(function, code, to + static_cast<ptrdiff_t>(lo + td.origin.x) * 4,
                 reinterpret_cast<const BYTE*>(converted.data()), hi - lo, mask);
        continue;
      }
      // Eight pixels a byte: the operation works bit for bit, so a byte of
      // source bits goes through it at once and only its pixels change.
      for (int x = lo; x < hi;) {
        const int bx = x + td.origin.x;
        const int first = bx & 7;
        const int n = std::min(8 - first, hi - x);
        unsigned bits = 0;
        for (int i = 0; i < n; ++i, ++sx) {
          DWORD raw;
          memcpy(&raw, from + static_cast<ptrdiff_t>(sx) * 4, 4);
          bits = (bits << 1) | static_cast<unsigned>((raw & 0x00FFFFFF) == srcBkValue);
        }
        // The pixels first ... first + n - 1 of the byte, from its high bit.
        const int after = 8 - first - n;
        bits <<= after;
        const unsigned touched = (0xFFu >> first) & (0xFFu << after);
        BYTE& byte = to[bx >> 3];
        const DWORD result = function.Apply(DWORD{bits}, DWORD{byte});
        byte = static_cast<BYTE>((byte & ~touched) | (result & touched));
        x += n;
      }
    }
    return TRUE;
  }

  auto sourceColor = [&](int sx, int sy) -> COLORREF { return ColorOf(*s, GetValue(*s, sx, sy)); };
  auto convert = [&](COLORREF c, DWORD raw) -> DWORD {
    if (samePalette) return raw;
    if (monoToColor) return raw ? bkValue : textValue;
    if (colorToMono) return (c & 0x00FFFFFF) == srcBk ? 1 : 0;
    return ValueOf(d, c);
  };
  // The fourth fast path: a stretched (or mirrored) raster operation without
  // a pattern into a 32-bpp bitmap, nearest neighbour (the pictures scaled
  // to the screen's DPI and their masks). Each target pixel takes the same
  // source pixel as in the loop below; a row of converted source values is
  // made once for each source row it samples and combined word by word.
  // The source and the target must not share memory: the loop below reads
  // pixels it may already have written.
  const bool averages = halftone && (ws > wd || hs > hd) && d.bpp != 1;
  if (useSource && !same && !usePattern && !averages && d.bpp == 32 && area.right > area.left) {
    const auto* sBegin = s->bits;
    const auto* sEnd = s->bits + static_cast<ptrdiff_t>(s->stride) * s->height;
    const auto* dBegin = d.bits;
    const auto* dEnd = d.bits + static_cast<ptrdiff_t>(d.stride) * d.height;
    if (sEnd <= dBegin || dEnd <= sBegin) {
      // The source column of every target column; the ones inside the
      // source are one run, since the column moves one way.
      const int columns = area.right - area.left;
      std::vector<int> sourceX(static_cast<size_t>(columns));
      int lo = columns, hi = 0;
      for (int i = 0; i < columns; ++i) {
        const int x = area.left + i;
        const int ox = flipX ? wd - 1 - (x - xd) : x - xd;
        const int sx = xs + ox * ws / wd + ts.origin.x;
        sourceX[static_cast<size_t>(i)] = sx;
        if (sx >= 0 && sx < s->width) {
          lo = std::min(lo, i);
          hi = std::max(hi, i + 1);
        }
      }
      if (lo >= hi) return TRUE;
      std::vector<DWORD> converted(static_cast<size_t>(hi - lo));
      int convertedRow = -1;
      // A source of 1 to 8 bpp: the converted value of each of its values.
      std::vector<DWORD> indexed(s->bpp <= 8 ? size_t{1} << s->bpp : 0);
      for (DWORD v = 0; v < indexed.size(); ++v) indexed[v] = convert(monoToColor ? 0 : ColorOf(*s, v), v);
      for (int y = area.top; y < area.bottom; ++y) {
        const int oy = flipY ? hd - 1 - (y - yd) : y - yd;
        const int sy = ys + oy * hs / hd + ts.origin.y;
        if (sy < 0 || sy >= s->height) continue;
        if (sy != convertedRow) {
          const BYTE* from = s->Row(sy);
          DWORD* to = converted.data();
          if (s->bpp == 32) {
            // The source's words as they are: a 32-bpp destination takes
            // them unconverted.
            const auto* words = reinterpret_cast<const DWORD*>(from);
            const int* column = sourceX.data() + lo;
            for (int n = hi - lo; n > 0; --n) *to++ = words[*column++];
          } else if (s->bpp == 24) {
            // Through COLORREF and back into 32 bpp: the same three bytes.
            for (int i = lo; i < hi; ++i, ++to) {
              const BYTE* pixel = from + static_cast<ptrdiff_t>(sourceX[i]) * 3;
              *to = static_cast<DWORD>(pixel[0] | (pixel[1] << 8) | (pixel[2] << 16));
            }
          } else if (s->bpp <= 8) {
            for (int i = lo; i < hi; ++i, ++to) *to = indexed[GetValue(*s, sourceX[i], sy)];
          } else {
            for (int i = lo; i < hi; ++i, ++to) {
              const DWORD raw = GetValue(*s, sourceX[i], sy);
              *to = convert(ColorOf(*s, raw), raw);
            }
          }
          convertedRow = sy;
        }
        RopRow32(function, code, d.Row(y + td.origin.y) + static_cast<ptrdiff_t>(area.left + lo + td.origin.x) * 4,
                 reinterpret_cast<const BYTE*>(converted.data()), hi - lo, mask);
      }
      return TRUE;
    }
  }
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      DWORD sv = 0;
      if (useSource) {
        const int ox = flipX ? wd - 1 - (x - xd) : x - xd;
        const int oy = flipY ? hd - 1 - (y - yd) : y - yd;
        if (averages) {
          // A box filter: the mean of the source pixels under the target's.
          const int sx0 = xs + ox * ws / wd, sx1 = std::max(sx0 + 1, xs + (ox + 1) * ws / wd);
          const int sy0 = ys + oy * hs / hd, sy1 = std::max(sy0 + 1, ys + (oy + 1) * hs / hd);
          unsigned r = 0, g = 0, b = 0, n = 0;
          for (int yy = sy0; yy < sy1; ++yy)
            for (int xx = sx0; xx < sx1; ++xx) {
              const int px = xx + ts.origin.x, py = yy + ts.origin.y;
              if (px < 0 || py < 0 || px >= s->width || py >= s->height) continue;
              COLORREF c = sourceColor(px, py);
              if (s->bpp == 1) c = GetValue(*s, px, py) ? dst->attr.bkColor : dst->attr.textColor;
              r += GetRValue(c), g += GetGValue(c), b += GetBValue(c), ++n;
            }
          if (n == 0) continue;
          sv = ValueOf(d, RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n));
        } else {
          const int sx = xs + ox * ws / wd + ts.origin.x, sy = ys + oy * hs / hd + ts.origin.y;
          if (sx < 0 || sy < 0 || sx >= s->width || sy >= s->height) continue;
          const DWORD raw = GetValue(*s, sx, sy);
          sv = convert(samePalette || monoToColor ? 0 : ColorOf(*s, raw), raw);
        }
      }
      DWORD pv = 0;
      if (usePattern && brush) {
        pv = brush->lbStyle == BS_SOLID ? patSolid
                                        : ValueOf(d, BrushColorAt(*dst, *brush, brushObject.get(), x, y));
      }
      const int bx = x + td.origin.x, by = y + td.origin.y;
      const DWORD dv = GetValue(d, bx, by);
      SetValue(d, bx, by, function.Apply(pv, sv, dv) & mask);
    }
  }
  return TRUE;
}

}  // namespace

BOOL BlitDc(HDC hdcDest, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, int cx1, int cy1, DWORD rop,
            bool stretch) {
  DcPtr dst = FindDc(hdcDest);
  if (!dst) return FALSE;
  DcPtr src = hdcSrc != nullptr ? FindDc(hdcSrc) : nullptr;
  if (hdcSrc != nullptr && !src) return FALSE;
  RECT rd, rs{};
  {
    std::lock_guard<qvplat::HolderMutex> guard(Lock());
    const POINT a = ToDevice(*dst, x, y), b = ToDevice(*dst, x + cx, y + cy);
    rd = RECT{a.x, a.y, b.x, b.y};
    if (src) {
      const POINT c = ToDevice(*src, x1, y1), e = ToDevice(*src, x1 + (stretch ? cx1 : cx), y1 + (stretch ? cy1 : cy));
      rs = RECT{c.x, c.y, e.x, e.y};
    }
  }
  const bool halftone = dst->attr.stretchMode == 4;  // HALFTONE
  return Blit(dst, rd.left, rd.top, rd.right - rd.left, rd.bottom - rd.top, src, rs.left, rs.top, rs.right - rs.left,
              rs.bottom - rs.top, rop, halftone);
}

BOOL BlitBitmap(const DcPtr& dst, int xd, int yd, int wd, int hd, const std::shared_ptr<BitmapObject>& bitmap, int xs,
                int ys, int ws, int hs, DWORD rop) {
  // A temporary memory DC around the bitmap (StretchDIBits).
  auto src = std::make_shared<DeviceContext>(DcKind::Memory);
  src->attr.bkColor = dst->attr.bkColor;
  auto holder = std::make_shared<BitmapObject>();
  holder->width = bitmap->width;
  holder->height = bitmap->height;
  holder->bpp = bitmap->bpp;
  holder->stride = bitmap->stride;
  holder->bottomUp = bitmap->bottomUp;
  holder->palette = bitmap->palette;
  holder->bits = bitmap->bits;
  HGDIOBJ h = Insert(holder);
  src->attr.bitmap = h;
  const BOOL ok = Blit(dst, xd, yd, wd, hd, src, xs, ys, ws, hs, rop, dst->attr.stretchMode == 4);
  Remove(h);
  return ok;
}

}  // namespace qvplat::gdi
