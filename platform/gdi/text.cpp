// Text: metrics and extents, TextOutW / ExtTextOutW into a DC's pixels (the
// glyphs' coverage blended with the text colour), DrawTextW with its layout
// flags, and the font families of EnumFontFamiliesExW.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/textcut.h"
#include "platform/winerror.h"

namespace qvplat::gdi {
namespace {

// The vertical scale from logical to device units.
double ScaleY(const DeviceContext& dc) {
  // The extents give the mapping's scale and the length of the transform's second row gives its
  // own. A window height of 100 on a viewport height of 200 with no transform gives 2.0. The sign
  // is dropped, so a flipped axis still yields a positive size, and a zero window extent or a zero
  // row counts as 1.
  const auto& a = dc.attr;
  const double s = a.windowExt.cy != 0 ? std::abs(static_cast<double>(a.viewportExt.cy) / a.windowExt.cy) : 1.0;
  const double w = std::hypot(a.xform[2], a.xform[3]);
  return s * (w > 0 ? w : 1.0);
}

// The DC's font realised at device size.
const RealFont& DeviceFont(const DeviceContext& dc) {
  // lf is a copy, so the font selected in the DC keeps its logical height.
  LOGFONTW lf = SelectedFont(dc);
  const double s = ScaleY(dc);
  // Scaling keeps the sign of lfHeight, which tells character height from cell height: -12 at
  // scale 2 becomes -24.
  if (s != 1.0) lf.lfHeight = static_cast<LONG>(std::lround(lf.lfHeight * s));
  return Realize(lf);
}

// Undoes ScaleY, with halves rounded away from zero: at scale 2 a device 24 is 12 and 25 is 13.
// Widths pass through it as well as heights, since DeviceFont sizes the font by the vertical scale
// alone.
int ToLogical(const DeviceContext& dc, int device) {
  const double s = ScaleY(dc);
  return s == 1.0 ? device : static_cast<int>(std::lround(device / s));
}

// The result is in device pixels. The extra space follows every character, the last one too, which
// matches how DrawRun moves its pen: three characters of 7 with an extra of 1 take 24.
int Width(const RealFont& font, std::u16string_view text, int extra) {
  int w = 0;
  for (char16_t c : text) w += font.Advance(c) + extra;
  return w;
}

// One pixel of a 32-bpp row blended with the colour at coverage `a`:
// (c * a + d * (255 - a) + 127) / 255 for each of its three channels, the
// fourth byte kept. Each pixel is read and written whole, so that the
// channels' sums do not wait on each other's stores.
inline void BlendPixel32(BYTE* p, uint32_t a, uint32_t cb, uint32_t cg, uint32_t cr) {
  // memcpy reads the pixel without any demand on alignment. As a little-endian word it has blue in
  // its low byte, then green, then red.
  uint32_t d;
  std::memcpy(&d, p, 4);
  // Adding 127 before the division rounds to the nearest value. For colour 200 over 100 at
  // coverage 128: 25600 + 12700 + 127 = 38427, and 38427 / 255 is 150.
  const uint32_t b0 = (cb * a + (d & 0xFF) * (255 - a) + 127) / 255;
  const uint32_t g0 = (cg * a + ((d >> 8) & 0xFF) * (255 - a) + 127) / 255;
  const uint32_t r0 = (cr * a + ((d >> 16) & 0xFF) * (255 - a) + 127) / 255;
  d = (d & 0xFF000000u) | (r0 << 16) | (g0 << 8) | b0;
  std::memcpy(p, &d, 4);
}

// The glyph row's columns [first, end) blended into a 32-bpp row, `row`
// at the glyph's first column. A coverage of 0 leaves the pixel as it was
// ((d * 255 + 127) / 255 is d), so nothing is tested per pixel: a branch on
// the coverage mispredicts at every edge of a glyph. Four pixels at a time
// in 16-bit lanes where SSE2 is there, with the same sums: t / 255 is
// (t * 0x8081) >> 23 for every t below 65536, and t is at most 65152.
void BlendRow32(BYTE* row, const BYTE* coverage, int first, int end, uint32_t cb, uint32_t cg, uint32_t cr) {
  int gx = first;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // The colour in the lanes of two pixels, and no coverage for the fourth
  // byte, which keeps it.
  const __m128i colour = _mm_setr_epi16(static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr), 0,
                                        static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr), 0);
  // With coverage masked to 0 in the fourth lane, that byte is computed as d * 255 + 127 over 255,
  // which is d again.
  const __m128i channels = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i half = _mm_set1_epi16(127);
  const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
  // The 16-bit products and sums must be read as unsigned, hence mulhi_epu16 and a logical shift.
  // The high half of the product is a shift by 16 and the 7 more make 23: for 38427 the high half
  // is 19289, and 19289 >> 7 is 150, as in BlendPixel32.
  auto blend = [&](__m128i d, __m128i a) {
    a = _mm_and_si128(a, channels);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(colour, a),
                                                    _mm_mullo_epi16(d, _mm_sub_epi16(full, a))),
                                      half);
    return _mm_srli_epi16(_mm_mulhi_epu16(sum, reciprocal), 7);
  };
  // The loop runs only while four whole pixels remain, so neither the coverage nor the row is
  // touched past `end`. Eleven columns from 0 go as 4 + 4 + 2 + 1.
  for (; gx + 4 <= end; gx += 4) {
    uint32_t four;
    std::memcpy(&four, coverage + gx, 4);
    // a0 a1 a2 a3 -> each coverage in the four lanes of its pixel.
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(four));
    // The first unpack doubles each byte and the second doubles the pairs, giving a0 four times,
    // then a1 four times and so on. The low half of the register then serves pixels 0 and 1, the
    // high half pixels 2 and 3.
    a = _mm_unpacklo_epi8(a, a);
    a = _mm_unpacklo_epi16(a, a);
    BYTE* p = row + static_cast<ptrdiff_t>(gx) * 4;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = blend(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero));
    const __m128i high = blend(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a, zero));
    // Every lane is at most 255 here, so the saturating pack changes nothing and simply drops the
    // high bytes.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, high));
  }
  // Glyphs are narrow: two more pixels at once when they are there.
  if (gx + 2 <= end) {
    uint16_t two;
    std::memcpy(&two, coverage + gx, 2);
    __m128i a = _mm_cvtsi32_si128(two);
    a = _mm_unpacklo_epi8(a, a);
    a = _mm_unpacklo_epi16(a, a);
    BYTE* p = row + static_cast<ptrdiff_t>(gx) * 4;
    // The half-register load and store move exactly eight bytes, so the pixels after these two are
    // not rewritten.
    const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i low = blend(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, zero));
    gx += 2;
  }
#endif
  // With SSE2 at most one pixel is left for this loop; without it the loop does the whole row.
  for (; gx < end; ++gx) BlendPixel32(row + static_cast<ptrdiff_t>(gx) * 4, coverage[gx], cb, cg, cr);
}

// The caller must pass a clip that lies within the target's bounds, as DrawRun does: the 32-bpp
// rows are written directly, with no check of their own.
void BlendGlyph(DeviceContext& dc, const Target& t, const Glyph& g, int penX, int baseline, COLORREF color,
                const RECT& clip) {
  BitmapObject& b = *t.bitmap;
  const DWORD solid = ValueOf(b, color);
  // The glyph's cell clipped once, so that the pixel loop tests nothing but
  // the coverage (a line of text is some thousands of pixels).
  const int x0 = penX + g.left, y0 = baseline - g.top;
  // Columns are counted within the glyph. With x0 = 8, a width of 12 and a clip from 10 to 15,
  // gxFirst is 2 and gxEnd is 7, so columns 2 to 6 land on device pixels 10 to 14.
  const int gxFirst = std::max(0, static_cast<int>(clip.left) - x0);
  const int gxEnd = std::min(g.width, static_cast<int>(clip.right) - x0);
  const int gyFirst = std::max(0, static_cast<int>(clip.top) - y0);
  const int gyEnd = std::min(g.height, static_cast<int>(clip.bottom) - y0);
  // A glyph wholly outside the clip, or one with no pixels, ends here before any row address is
  // formed.
  if (gxFirst >= gxEnd || gyFirst >= gyEnd) return;
  const uint32_t cb = GetBValue(color), cg = GetGValue(color), cr = GetRValue(color);
  for (int gy = gyFirst; gy < gyEnd; ++gy) {
    // The clip and pen are in the DC's device coordinates; the target's origin shifts them to the
    // bitmap's own rows and columns.
    const int by = y0 + gy + t.origin.y;
    const BYTE* coverage = g.coverage.data() + static_cast<size_t>(gy) * g.width;
    if (b.bpp == 32) {
      // The common case, blended in place.
      BYTE* row = b.Row(by) + static_cast<ptrdiff_t>(x0 + t.origin.x) * 4;
      BlendRow32(row, coverage, gxFirst, gxEnd, cb, cg, cr);
      continue;
    }
    for (int gx = gxFirst; gx < gxEnd; ++gx) {
      const int a = coverage[gx];
      if (a == 0) continue;
      const int bx = x0 + gx + t.origin.x;
      // At 16 bits and up, partial coverage is mixed with the pixel that is there. Shallower
      // bitmaps cannot hold the mixed shades, so they take the solid value from half coverage
      // (128) upwards and nothing below it.
      if (b.bpp >= 16 && a < 255) {
        const COLORREF d = ColorOf(b, GetValue(b, bx, by));
        auto mix = [a](int c, int d) { return static_cast<BYTE>((c * a + d * (255 - a) + 127) / 255); };
        SetValue(b, bx, by,
                 ValueOf(b, RGB(mix(GetRValue(color), GetRValue(d)), mix(GetGValue(color), GetGValue(d)),
                                mix(GetBValue(color), GetBValue(d)))));
      } else if (a >= 128) {
        SetValue(b, bx, by, solid);
      }
    }
  }
  (void)dc;
}

// Draws one run of text with its top-left corner at a device point.
void DrawRun(DeviceContext& dc, const Target& t, int x, int top, std::u16string_view text, const RECT& clip,
             int underlineIndex = -1, bool prefixOnly = false) {
  const RealFont& font = DeviceFont(dc);
  const int baseline = top + font.ascent;
  const COLORREF color = dc.attr.textColor;
  int pen = x;
  // Cutting the clip to the target's bounds here is what lets BlendGlyph write without testing
  // each pixel.
  const RECT area = {std::max(clip.left, t.bounds.left), std::max(clip.top, t.bounds.top),
                     std::min(clip.right, t.bounds.right), std::min(clip.bottom, t.bounds.bottom)};
  // The underline sits half the descent below the baseline, and at least one pixel: a descent of 6
  // puts it 3 below, a descent of 1 still 1 below.
  const int lineY = baseline + std::max(1, font.descent / 2);
  LOGBRUSH line{BS_SOLID, color, 0};
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = font.GlyphOf(text[i]);
    // A character without a glyph draws nothing but still takes an average width, so the text
    // after it keeps its place.
    const int advance = g != nullptr ? g->advance : font.aveCharWidth;
    if (g != nullptr && !prefixOnly) BlendGlyph(dc, t, *g, pen, baseline, color, area);
    // Each character draws its own piece of underline, as wide as its advance. That serves both a
    // single prefixed character and a font underlined throughout.
    if (static_cast<int>(i) == underlineIndex || font.underline) {
      RECT u{std::max(pen, area.left), std::max(lineY, area.top), std::min(pen + advance, area.right),
             std::min(lineY + 1, area.bottom)};
      if (u.right > u.left && u.bottom > u.top) FillDeviceRect(dc, u, line, nullptr, 0xF0);
    }
    pen += advance + dc.attr.charExtra;
  }
  if (font.strikeOut && !prefixOnly) {
    // The strike goes a third of the ascent above the baseline: 4 pixels up for an ascent of 12.
    // It is drawn once for the run, from its start to the final pen position.
    const int y = baseline - font.ascent / 3;
    RECT s{std::max(x, area.left), std::max(y, area.top), std::min(pen, area.right), std::min(y + 1, area.bottom)};
    if (s.right > s.left && s.bottom > s.top) FillDeviceRect(dc, s, line, nullptr, 0xF0);
  }
}

// Stands for no clipping: DrawRun still cuts it down to the target's bounds. The limits are far
// below the int range, so offsets subtracted from them do not overflow.
constexpr RECT kNoClip{-(1 << 26), -(1 << 26), 1 << 26, 1 << 26};

}  // namespace

int ScreenTextHeight(HGDIOBJ font) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  auto object = FindAs<FontObject>(font);
  // A handle that is not a font is measured as the system font; the result is 0 only when that is
  // missing too. No DC is involved, so the height is not scaled.
  if (!object) object = FindAs<FontObject>(Stock(SYSTEM_FONT));
  if (!object) return 0;
  return Realize(object->font).Height();
}

// x and y are device pixels. The text is measured first because centred and right-aligned text
// need the width to find their left edge.
BOOL RasterTextOut(const DcPtr& dcp, int x, int y, std::u16string_view text) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  DeviceContext& dc = *dcp;
  const RealFont& font = DeviceFont(dc);
  const int width = Width(font, text, dc.attr.charExtra);
  const UINT align = dc.attr.textAlign;
  // With TA_UPDATECP the given point is ignored and the text starts at the current position.
  if (align & TA_UPDATECP) {
    const POINT p = ToDevice(dc, dc.attr.position.x, dc.attr.position.y);
    x = p.x;
    y = p.y;
  }
  int left = x, top = y;
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. The full pattern
  // must therefore be compared first; testing the single bit first would take centred text for
  // right-aligned.
  if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
  else if (align & TA_RIGHT) left = x - width;
  if ((align & TA_BASELINE) == TA_BASELINE) top = y - font.ascent;
  else if (align & TA_BOTTOM) top = y - font.Height();
  // The position advances in logical units, and before the bitmap check, so it moves even when
  // there is nothing to draw into.
  if (align & TA_UPDATECP) dc.attr.position.x += ToLogical(dc, width);
  Target t = TargetOf(dc);
  if (!t.bitmap) return TRUE;
  if (dc.attr.bkMode == OPAQUE) {
    LOGBRUSH bk{BS_SOLID, dc.attr.bkColor, 0};
    // The background covers just the text's own cell and has to be painted before the glyphs.
    FillDeviceRect(dc, RECT{left, top, left + width, top + font.Height()}, bk, nullptr, 0xF0);
  }
  DrawRun(dc, t, left, top, text, kNoClip);
  return TRUE;
}

// A font family and the full names of its faces.
struct FontFamily {
  std::u16string name;
  // Never empty for the families built here: OneFaceEach and ParseScreenFonts both put in the
  // family's own name when there is nothing else. EnumFontFamiliesExW relies on that when it reads
  // the first face.
  std::vector<std::u16string> faces;
};

// The font families EnumFontFamiliesExW reports on a screen DC (set by the
// test hook).
std::vector<FontFamily>& FamilyTable() {
  // Built on first use and never destroyed, so it can be reached in static initialisation and at
  // exit, whatever the order between files.
  static std::vector<FontFamily>* table = new std::vector<FontFamily>;
  return *table;
}

// Kept apart from the table so that a list set to empty differs from no list set: the first
// reports no families, the second falls through to the environment and the defaults.
bool& FamiliesSet() {
  static bool set = false;
  return set;
}

std::vector<FontFamily> OneFaceEach(const std::vector<std::u16string>& names) {
  std::vector<FontFamily> families;
  for (const std::u16string& name : names) families.push_back({name, {name}});
  return families;
}

const std::vector<FontFamily>& DefaultFamilies() {
  static const std::vector<FontFamily> kFamilies =
      OneFaceEach({u"Arial", u"Courier New", u"MS Sans Serif", u"MS Shell Dlg", u"Segoe UI", u"Tahoma",
                   u"Times New Roman", u"Verdana"});
  return kFamilies;
}

// QV_SCREEN_FONTS: "FAMILY;FAMILY=FACE,FACE;...". Empty names are left out;
// a family without faces has one face of its own name.
std::vector<FontFamily> ParseScreenFonts(std::string_view text) {
  std::vector<FontFamily> families;
  auto split = [](std::string_view list, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // An empty piece is skipped, so doubled or trailing separators do no harm. When no separator
    // is left, end is the list's size and start moves past it, which ends the loop.
    while (start <= list.size()) {
      const size_t end = std::min(list.find(separator, start), list.size());
      if (end > start) parts.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return parts;
  };
  for (std::string_view entry : split(text, ';')) {
    const size_t equals = entry.find('=');
    // Without '=' the position is npos and substr takes the whole entry. "A;B=C,D;=E" gives A with
    // the face A, B with the faces C and D, and nothing for the last entry, whose name is empty.
    FontFamily family{FromUtf8(entry.substr(0, equals)), {}};
    if (family.name.empty()) continue;
    if (equals != std::string_view::npos)
      for (std::string_view face : split(entry.substr(equals + 1), ',')) family.faces.push_back(FromUtf8(face));
    if (family.faces.empty()) family.faces.push_back(family.name);
    families.push_back(std::move(family));
  }
  return families;
}

// The test hook comes first, then the environment, then the built-in list. The variable is read
// again at each call, and a value that yields no family counts as unset.
std::vector<FontFamily> ScreenFamilies() {
  if (FamiliesSet()) return FamilyTable();
  if (const char* env = std::getenv("QV_SCREEN_FONTS"); env != nullptr && *env != 0) {
    std::vector<FontFamily> families = ParseScreenFonts(env);
    if (!families.empty()) return families;
  }
  return DefaultFamilies();
}

// Copies at most `capacity - 1` code units and the terminator, never
// splitting a surrogate pair.
void CopyName(const std::u16string& name, WCHAR* out, size_t capacity) {
  // The capacity must be at least 1, to leave room for the terminator. A 32-unit field holds at
  // most 31 units of the name.
  const size_t n = WholeCharacterCut(name, capacity - 1);
  std::copy(name.begin(), name.begin() + static_cast<ptrdiff_t>(n), out);
  out[n] = 0;
}

// Its initialiser runs at program start only to register the reset; the flag's value is not used.
// The reset clears both the table and the flag, which brings back the environment or default
// families.
[[maybe_unused]] const bool kTextReset = [] {
  RegisterReset([] {
    FamilyTable().clear();
    FamiliesSet() = false;
  });
  return true;
}();

}  // namespace qvplat::gdi

namespace qvplat::test {

void SetFontFamilies(const std::vector<std::u16string>& families) {
  // The table is filled before the flag is raised, and an empty list is a valid setting.
  qvplat::gdi::FamilyTable() = qvplat::gdi::OneFaceEach(families);
  qvplat::gdi::FamiliesSet() = true;
}

}  // namespace qvplat::test

namespace g = qvplat::gdi;

namespace {

// Runs the body with the lock held and the DC looked up, so the bodies need neither step. `failed`
// is what the caller gets for an unknown DC; its type fixes the type of the whole result.
template <class T, class F>
T WithDcText(HDC hdc, T failed, F&& body) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return failed;
  return body(*dc);
}

}  // namespace

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
  return WithDcText(hdc, FALSE, [&](g::DeviceContext& dc) -> BOOL {
    if (lptm == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const g::RealFont& f = g::DeviceFont(dc);
    // The metrics are gathered in a local and copied out at the end, with the fields not set here
    // left at zero.
    TEXTMETRICW tm{};
    tm.tmAscent = g::ToLogical(dc, f.ascent);
    tm.tmDescent = g::ToLogical(dc, f.descent);
    // The height is the sum of the rounded parts, so the three fields agree. At scale 2 an ascent
    // of 19 and a descent of 5 give 10 + 3 = 13, where halving 24 would give 12.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = g::ToLogical(dc, f.internalLeading);
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = g::ToLogical(dc, f.aveCharWidth);
    tm.tmMaxCharWidth = g::ToLogical(dc, f.maxCharWidth);
    tm.tmWeight = f.weight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = GetDeviceCaps(hdc, LOGPIXELSY);
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f.italic ? 255 : 0;
    tm.tmUnderlined = f.underline ? 255 : 0;
    tm.tmStruckOut = f.strikeOut ? 255 : 0;
    tm.tmPitchAndFamily = static_cast<BYTE>(f.pitchAndFamily | 0x06);  // TMPF_VECTOR | TMPF_TRUETYPE
    tm.tmCharSet = f.charSet;
    *lptm = tm;
    return TRUE;
  });
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                           LPSIZE lpSize) {
  return WithDcText(hdc, FALSE, [&](g::DeviceContext& dc) -> BOOL {
    if (cchString < 0 || (cchString > 0 && lpszString == nullptr) || lpSize == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const g::RealFont& f = g::DeviceFont(dc);
    int w = 0, fit = 0;
    for (int i = 0; i < cchString; ++i) {
      // The width adds up in device pixels and each running total is converted afresh, so rounding
      // errors do not pile up along the string.
      w += f.Advance(lpszString[i]) + dc.attr.charExtra;
      const int logical = g::ToLogical(dc, w);
      if (lpnDx != nullptr) lpnDx[i] = logical;
      // The limit is in logical units and a negative one means none. With characters 7 wide and a
      // limit of 20, the totals 7, 14 and 21 leave fit at 2. The loop goes on past the limit
      // because lpnDx and lpSize cover the whole string.
      if (nMaxExtent < 0 || logical <= nMaxExtent) fit = i + 1;
    }
    if (lpnFit != nullptr) *lpnFit = fit;
    *lpSize = SIZE{g::ToLogical(dc, w), g::ToLogical(dc, f.Height())};
    return TRUE;
  });
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  // The extent of -1 lifts the limit, and the null pointers skip the per-character results.
  return GetTextExtentExPointW(hdc, lpString, c, -1, nullptr, nullptr, psizl);
}

BOOL GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
  return WithDcText(hdc, FALSE, [&](g::DeviceContext& dc) -> BOOL {
    // The bound of 0xFFFF keeps the cast to char16_t from wrapping. The buffer needs room for
    // iLast - iFirst + 1 values.
    if (lpBuffer == nullptr || iLast < iFirst || iLast > 0xFFFF) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const g::RealFont& f = g::DeviceFont(dc);
    // These are the characters' own advances; the DC's extra spacing is not added.
    for (UINT c = iFirst; c <= iLast; ++c) lpBuffer[c - iFirst] = g::ToLogical(dc, f.Advance(static_cast<char16_t>(c)));
    return TRUE;
  });
}

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
  return WithDcText(hdc, 0, [&](g::DeviceContext& dc) -> int {
    const std::u16string face = g::DeviceFont(dc).faceName;
    // A null buffer asks for the size needed, terminator included.
    if (lpName == nullptr) return static_cast<int>(face.size()) + 1;
    if (c <= 0) return 0;
    // The count includes the terminator: with c = 5 the name "Tahoma" is stored as "Taho" and 5 is
    // returned.
    const int n = std::min(c - 1, static_cast<int>(face.size()));
    std::copy(face.begin(), face.begin() + n, lpName);
    lpName[n] = 0;
    return n + 1;
  });
}

UINT SetTextAlign(HDC hdc, UINT align) {
  return WithDcText(hdc, GDI_ERROR, [&](g::DeviceContext& dc) {
    g::NotePrinterCall(dc, [&] { return "SetTextAlign " + std::to_string(align); });
    // Stores the new alignment and returns the one it replaces, so that a caller can put it back.
    return std::exchange(dc.attr.textAlign, align);
  });
}
UINT GetTextAlign(HDC hdc) {
  return WithDcText(hdc, GDI_ERROR, [](g::DeviceContext& dc) { return dc.attr.textAlign; });
}
int SetTextCharacterExtra(HDC hdc, int extra) {
  // Zero and small negative numbers are valid spacings, so failure needs a value of its own, the
  // lowest int.
  return WithDcText(hdc, static_cast<int>(0x80000000), [&](g::DeviceContext& dc) { return std::exchange(dc.attr.charExtra, extra); });
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx) {
  g::DcPtr dcp = g::FindDc(hdc);
  if (!dcp) return FALSE;
  if (c > 0 && lpString == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string_view text(lpString != nullptr ? lpString : u"", c);
  g::NotePrinterCall(*dcp, [&] { return g::TextCallLine("ExtTextOutW", x, y, text); });
  if (dcp->printer) {
    POINT at;
    {
      std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
      at = g::ToDevice(*dcp, x, y);
    }
    // The guard's scope is over before the driver is called. An empty string has nothing to send
    // and succeeds.
    return text.empty() ? TRUE : g::PrinterTextOut(dcp, at.x, at.y, text);
  }
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DeviceContext& dc = *dcp;
  if (g::PathOpen(dc)) {
    g::PathText(dc, x, y, text);
    return TRUE;
  }
  RECT box{};
  if (lprect != nullptr) box = g::RectToDevice(dc, lprect->left, lprect->top, lprect->right, lprect->bottom);
  g::Target t = g::TargetOf(dc);
  if (!t.bitmap) return TRUE;
  // The box is painted before the text, and also when there is no text: a call with an empty
  // string and ETO_OPAQUE is a plain fill.
  if (lprect != nullptr && (options & ETO_OPAQUE)) {
    LOGBRUSH bk{BS_SOLID, dc.attr.bkColor, 0};
    g::FillDeviceRect(dc, box, bk, nullptr, 0xF0);
  }
  if (text.empty()) return TRUE;
  if (lpDx == nullptr) {
    if (lprect == nullptr || !(options & ETO_CLIPPED)) {
      // Without an opaque box the DC's own background mode applies.
      if (lprect != nullptr && (options & ETO_OPAQUE)) {
        const int mode = dc.attr.bkMode;
        // The box has already supplied the background, and RasterTextOut would paint the text's
        // cell over it, possibly beyond its edges. The mode must be restored before leaving.
        // RasterTextOut locks again under the guard held here, so this relies on a lock that the
        // same thread may take twice.
        dc.attr.bkMode = TRANSPARENT;
        g::RasterTextOut(dcp, g::ToDevice(dc, x, y).x, g::ToDevice(dc, x, y).y, text);
        dc.attr.bkMode = mode;
        return TRUE;
      }
      return g::RasterTextOut(dcp, g::ToDevice(dc, x, y).x, g::ToDevice(dc, x, y).y, text);
    }
  }
  // Explicit advances or a clip box: glyph by glyph.
  const g::RealFont& font = g::DeviceFont(dc);
  const POINT at = g::ToDevice(dc, x, y);
  int top = at.y;
  if ((dc.attr.textAlign & TA_BASELINE) == TA_BASELINE) top -= font.ascent;
  else if (dc.attr.textAlign & TA_BOTTOM) top -= font.Height();
  // Without ETO_CLIPPED the rectangle does not limit the glyphs, even when one is given.
  const RECT clip = lprect != nullptr && (options & ETO_CLIPPED) ? box : g::kNoClip;
  int pen = at.x;
  for (UINT i = 0; i < c; ++i) {
    // The pen is moved here and not by DrawRun, which sees one character at a time.
    g::DrawRun(dc, t, pen, top, text.substr(i, 1), clip);
    // Explicit advances are logical and scaled one by one: 7 at scale 1.5 is 10.5, rounded to 11.
    // The font's own advances are already in device pixels.
    pen += lpDx != nullptr ? static_cast<int>(std::lround(lpDx[i] * g::ScaleY(dc))) : font.Advance(text[i]);
  }
  return TRUE;
}

namespace {

struct Line {
  std::u16string text;
  // Counted in the text after the marks are taken out; -1 when there is none.
  int underline = -1;  // index of the prefixed character
};

// Removes the prefix marks of a line: "&&" is "&", "&x" underlines x.
Line StripPrefix(std::u16string_view s, bool keep) {
  // "&File && E&xit" becomes "File & Exit". Each mark sets the index anew, so the last one wins:
  // here 8, the x. A single '&' at the very end is dropped, and with `keep` every '&' stays as it
  // is.
  Line l;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!keep && s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') {
        l.text += u'&';
        ++i;
        continue;
      }
      if (i + 1 < s.size()) {
        l.underline = static_cast<int>(l.text.size());
        continue;
      }
      continue;
    }
    l.text += s[i];
  }
  return l;
}

std::u16string ExpandTabs(std::u16string_view s, const g::RealFont& f, UINT format) {
  std::u16string out;
  // A stop is 8 spaces wide, or as many as the second byte of the format says under DT_TABSTOP.
  // The lower bound of 1 on the space's width keeps the loop below moving.
  const int stop = ((format & DT_TABSTOP) ? ((format >> 8) & 0xFF) : 8) * std::max(1, f.Advance(u' '));
  int w = 0;
  for (char16_t c : s) {
    if (c == u'\t') {
      // The next stop is strictly after the current width, so a tab on a stop moves a full one on.
      // Whole spaces fill the gap and may pass the stop a little: with spaces of 4 and stops of
      // 32, a tab at 10 adds 6 spaces and ends at 34.
      const int next = (w / stop + 1) * stop;
      while (w < next) {
        out += u' ';
        w += std::max(1, f.Advance(u' '));
      }
      continue;
    }
    out += c;
    w += f.Advance(c);
  }
  return out;
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  g::DcPtr dcp = g::FindDc(hdc);
  if (!dcp) return 0;
  if (lprc == nullptr || (lpchText == nullptr && cchText != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative count means a terminated string. A null pointer can get this far only with a count
  // of 0, so length() never sees one.
  const size_t length = cchText < 0 ? std::char_traits<char16_t>::length(lpchText) : static_cast<size_t>(cchText);
  std::u16string_view text(lpchText != nullptr ? lpchText : u"", length);
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DeviceContext& dc = *dcp;
  const g::RealFont& font = g::DeviceFont(dc);
  const int extra = dc.attr.charExtra;
  // The layout is done in device pixels from here on; results go back to logical units only when
  // they are returned.
  const RECT box = g::RectToDevice(dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
  const int boxWidth = box.right - box.left;
  const int lineHeight = font.Height() + ((format & DT_EXTERNALLEADING) ? font.externalLeading : 0);

  // Split into lines, then break words.
  std::vector<std::u16string> raw;
  if (format & DT_SINGLELINE) {
    raw.emplace_back(text);
  } else {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' || text[i] == u'\n') {
        raw.emplace_back(text.substr(start, i - start));
        // A CR and LF together end one line, not two.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
      }
    }
    // What follows the last break is always added, so there is at least one line, and a text
    // ending in a break has an empty last line that counts in the height.
    raw.emplace_back(text.substr(std::min(start, text.size())));
  }
  const bool keepPrefix = (format & DT_NOPREFIX) != 0;
  std::vector<Line> lines;
  for (const std::u16string& r : raw) {
    Line l = StripPrefix((format & DT_EXPANDTABS) ? ExpandTabs(r, font, format) : r, keepPrefix);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(std::move(l));
      continue;
    }
    // Greedy breaking at spaces; a word wider than the box keeps a line of its own.
    size_t start = 0;
    // With characters 10 wide and a box of 50, "aa bbbb cc" first runs to five characters, falls
    // back to the space at 2 and yields "aa". The next round starts at 3 and yields "bbbb", the
    // last one "cc".
    while (true) {
      size_t end = start, lastBreak = std::u16string::npos;
      int w = 0;
      while (end < l.text.size()) {
        const int next = w + font.Advance(l.text[end]) + extra;
        // The first character is taken even when it is too wide, so every round moves forward and
        // the loop ends.
        if (next > boxWidth && end > start) break;
        if (l.text[end] == u' ') lastBreak = end;
        w = next;
        ++end;
      }
      // The run stopped short of the end, so it goes back to the last space it passed. A space at
      // the very start does not count, as breaking there would give an empty line.
      if (end < l.text.size() && lastBreak != std::u16string::npos && lastBreak > start) end = lastBreak;
      else if (end < l.text.size()) {
        // No space to break at: the whole word stays on this line.
        while (end < l.text.size() && l.text[end] != u' ') ++end;
      }
      Line part;
      part.text = l.text.substr(start, end - start);
      // The underline index refers to the unbroken line. Only the part that contains the character
      // keeps it, counted from that part's own start.
      if (l.underline >= static_cast<int>(start) && l.underline < static_cast<int>(end))
        part.underline = l.underline - static_cast<int>(start);
      while (!part.text.empty() && part.text.back() == u' ') part.text.pop_back();
      lines.push_back(std::move(part));
      while (end < l.text.size() && l.text[end] == u' ') ++end;
      // Spaces at the break belong to neither line. An empty line still passes once through the
      // loop and so keeps its place in the height.
      if (end >= l.text.size()) break;
      start = end;
    }
  }
  // Ellipses for lines wider than the box.
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    const int dots = g::Width(font, u"...", extra);
    for (Line& l : lines) {
      if (g::Width(font, l.text, extra) <= boxWidth) continue;
      if (format & DT_PATH_ELLIPSIS) {
        // Keep the end of a path: "...\name".
        std::u16string tail = l.text;
        const size_t slash = tail.find_last_of(u"\\/");
        const std::u16string name = slash == std::u16string::npos ? tail : tail.substr(slash);
        // Only the folders in front are shortened, from their right end: "C:\docs\readme.txt" may
        // become "C:\d...\readme.txt". The name after the last separator is never cut, even when
        // it alone is wider than the box.
        std::u16string head = tail.substr(0, tail.size() - name.size());
        while (!head.empty() && g::Width(font, head, extra) + dots + g::Width(font, name, extra) > boxWidth) head.pop_back();
        l.text = head + u"..." + name;
      } else {
        while (!l.text.empty() && g::Width(font, l.text, extra) + dots > boxWidth) l.text.pop_back();
        // DT_END_ELLIPSIS and DT_WORD_ELLIPSIS are handled alike, cutting between any two
        // characters.
        l.text += u"...";
      }
      // The last three units of an end-shortened line are the dots, and a character that was cut
      // away must not leave its underline on them.
      if (l.underline >= static_cast<int>(l.text.size()) - 3) l.underline = -1;
    }
  }
  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, g::Width(font, l.text, extra));
  const int textHeight = lineHeight * static_cast<int>(lines.size());

  if (format & DT_CALCRECT) {
    const POINT origin = g::ToDevice(dc, lprc->left, lprc->top);
    // The measured rectangle takes the widest line after breaking and shortening, not the width of
    // the box passed in.
    POINT far{origin.x + ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) ? std::max(widest, 0) : widest),
              origin.y + textHeight};
    // Back to logical units.
    const double sx = dc.attr.viewportExt.cx != 0 ? static_cast<double>(dc.attr.windowExt.cx) / dc.attr.viewportExt.cx : 1;
    const double sy = dc.attr.viewportExt.cy != 0 ? static_cast<double>(dc.attr.windowExt.cy) / dc.attr.viewportExt.cy : 1;
    lprc->right = lprc->left + static_cast<LONG>(std::lround((far.x - origin.x) * sx));
    lprc->bottom = lprc->top + static_cast<LONG>(std::lround((far.y - origin.y) * sy));
    // Only the right and bottom edges were changed, and nothing is drawn.
    return g::ToLogical(dc, textHeight);
  }

  int y = box.top;
  // Vertical placement applies to single-line text only. A box 40 high and a line of 16 put the
  // top 12 below the box's; a line taller than the box starts above it.
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = box.top + (box.bottom - box.top - textHeight) / 2;
  else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) y = box.bottom - textHeight;
  g::Target t = g::TargetOf(dc);
  const RECT clip = (format & DT_NOCLIP) ? g::kNoClip : box;
  if (g::PathOpen(dc)) {
    // Inside a path bracket the lines become their glyph outlines, each at
    // the place it would be drawn (the box does not clip a path).
    const UINT align = std::exchange(dc.attr.textAlign, 0u);
    for (const Line& l : lines) {
      const int w = g::Width(font, l.text, extra);
      int x = box.left;
      if (format & DT_CENTER) x = box.left + (boxWidth - w) / 2;
      else if (format & DT_RIGHT) x = box.right - w;
      // PathText takes a logical point, so the line's device offset within the box is converted
      // back and added to the logical corner.
      g::PathText(dc, lprc->left + g::ToLogical(dc, x - box.left), lprc->top + g::ToLogical(dc, y - box.top), l.text);
      y += lineHeight;
    }
    dc.attr.textAlign = align;
  } else if (t.bitmap) {
    for (const Line& l : lines) {
      const int w = g::Width(font, l.text, extra);
      int x = box.left;
      if (format & DT_CENTER) x = box.left + (boxWidth - w) / 2;
      else if (format & DT_RIGHT) x = box.right - w;
      if (dc.attr.bkMode == OPAQUE) {
        LOGBRUSH bk{BS_SOLID, dc.attr.bkColor, 0};
        // The fill has no clip of its own here, so the line's cell is cut to the clip by hand. It
        // is as tall as the font, without any external leading.
        const RECT r{std::max(x, clip.left), std::max(y, clip.top), std::min(x + w, clip.right),
                     std::min(y + font.Height(), clip.bottom)};
        if (r.right > r.left && r.bottom > r.top) g::FillDeviceRect(dc, r, bk, nullptr, 0xF0);
      }
      // DT_HIDEPREFIX drops the underline and keeps the text; DT_PREFIXONLY leaves the glyphs out
      // and keeps the underline.
      g::DrawRun(dc, t, x, y, l.text, clip, (format & DT_HIDEPREFIX) ? -1 : l.underline, (format & DT_PREFIXONLY) != 0);
      y += lineHeight;
    }
  } else if (dc.printer) {
    for (const Line& l : lines) {
      g::PrinterTextOut(dcp, box.left, y, l.text);
      y += lineHeight;
    }
  }
  // After the loops y is below the last line, so for a centred or bottom line this is its offset
  // plus its height: a line of 16 centred in 40 gives 12 + 16 = 28.
  const int result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))
                         ? (y - box.top)
                         : textHeight;
  return g::ToLogical(dc, result);
}

int EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc || lpProc == nullptr) return 0;
  std::vector<g::FontFamily> families;
  DWORD type = TRUETYPE_FONTTYPE;
  qvplat::PrinterDriverProvider* provider = qvplat::RegisteredPrinterDriverProvider();
  if (dc->printer && provider != nullptr) {
    families = g::OneFaceEach(provider->DeviceFonts(dc->printer->pdev));
    type = DEVICE_FONTTYPE;
  }
  // A printer whose driver names no fonts is given the screen's families, and the type goes back
  // to match.
  if (families.empty()) {
    families = g::ScreenFamilies();
    type = TRUETYPE_FONTTYPE;
  }
  // The face name up to its end, or the whole field when it has none.
  std::u16string wanted;
  if (lpLogfont != nullptr)
    wanted.assign(std::begin(lpLogfont->lfFaceName),
                  std::find(std::begin(lpLogfont->lfFaceName), std::end(lpLogfont->lfFaceName), u'\0'));
  // Stays 1 when no family matches and the callback is never called.
  int result = 1;
  for (const g::FontFamily& family : families) {
    // An empty name matches every family; otherwise the whole names are compared without regard to
    // case.
    if (!wanted.empty() && g::Lower(wanted) != g::Lower(family.name)) continue;
    // Without a family name each family is reported once (by its first
    // face); with one, every face of that family.
    const size_t faces = wanted.empty() ? 1 : family.faces.size();
    for (size_t i = 0; i < faces && result != 0; ++i) {
      // Cleared afresh for each face, which also supplies the terminators of the style and script
      // strings, as the copies below leave them out.
      ENUMLOGFONTEXW elf{};
      elf.elfLogFont.lfHeight = 16;
      elf.elfLogFont.lfWeight = FW_NORMAL;
      elf.elfLogFont.lfCharSet = lpLogfont != nullptr ? lpLogfont->lfCharSet : DEFAULT_CHARSET;
      // The callback is told a definite character set, never the wildcard it may have been asked
      // with.
      if (elf.elfLogFont.lfCharSet == DEFAULT_CHARSET) elf.elfLogFont.lfCharSet = ANSI_CHARSET;
      g::CopyName(family.name, elf.elfLogFont.lfFaceName, LF_FACESIZE);
      g::CopyName(family.faces[i], elf.elfFullName, LF_FULLFACESIZE);
      const std::u16string style = u"Regular";
      std::copy(style.begin(), style.end(), elf.elfStyle);
      const std::u16string script = u"Western";
      std::copy(script.begin(), script.end(), elf.elfScript);
      // ntmFlags stay 0: no face is an OpenType PostScript font.
      NEWTEXTMETRICEXW ntm{};
      const g::RealFont& f = g::Realize(elf.elfLogFont);
      ntm.ntmTm.tmHeight = f.Height();
      ntm.ntmTm.tmAscent = f.ascent;
      ntm.ntmTm.tmDescent = f.descent;
      ntm.ntmTm.tmAveCharWidth = f.aveCharWidth;
      ntm.ntmTm.tmMaxCharWidth = f.maxCharWidth;
      ntm.ntmTm.tmWeight = FW_NORMAL;
      ntm.ntmTm.tmCharSet = elf.elfLogFont.lfCharSet;
      ntm.ntmTm.tmPitchAndFamily = f.pitchAndFamily;
      // The structures are passed by their first members, so a callback may cast the pointers back
      // to the extended types. No lock is taken in this function around the call. A return of 0
      // stops both loops and becomes the result.
      result = lpProc(&elf.elfLogFont, &ntm.ntmTm, type, lParam);
    }
    if (result == 0) break;
  }
  return result;
}

int EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // At most LF_FACESIZE - 1 units are copied, so the zeroed structure always ends the name. A null
  // name leaves it empty, which lists each family once.
  for (int i = 0; lpLogfont != nullptr && lpLogfont[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = lpLogfont[i];
  return EnumFontFamiliesExW(hdc, &lf, lpProc, lParam, 0);
}
