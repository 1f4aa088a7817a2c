// Fonts and text: the pinned metrics of the dialog font, extents, DrawTextW's
// layout flags, drawn glyphs and the font families.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gditest.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

LOGFONTW DialogFont(int points = 8, const char16_t* face = u"MS Shell Dlg") {
  LOGFONTW lf{};
  lf.lfHeight = -(points * 96 + 36) / 72;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  for (int i = 0; face[i] != 0; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

class GdiTextTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    baseline_ = qvplat::test::GdiObjectCount();
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateBitmap(200, 60, 1, 32, nullptr);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    LOGFONTW lf = DialogFont();
    font_ = CreateFontIndirectW(&lf);
    oldFont_ = SelectObject(dc_, font_);
  }
  void TearDown() override {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline_);
    PlatformTest::TearDown();
  }
  int Calc(const std::u16string& text, UINT format, RECT* r) {
    return DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), r, format | DT_CALCRECT);
  }
  size_t baseline_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr, oldFont_ = nullptr;
};

TEST_F(GdiTextTest, EightPointDialogFontMeasuresSixByThirteen) {
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  EXPECT_EQ(tm.tmAveCharWidth, 6);
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  RECT r{0, 0, 300, 0};
  EXPECT_EQ(Calc(u"Paper Size:", DT_SINGLELINE | DT_LEFT, &r), 13);
  EXPECT_EQ(r.bottom, 13);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Paper Size:", 11, &size));
  EXPECT_EQ(r.right, size.cx);
  EXPECT_EQ(size.cy, 13);
  // Advances add up: no kerning.
  SIZE a{}, b{};
  GetTextExtentPoint32W(dc_, u"AV", 2, &a);
  GetTextExtentPoint32W(dc_, u"A", 1, &b);
  SIZE v{};
  GetTextExtentPoint32W(dc_, u"V", 1, &v);
  EXPECT_EQ(a.cx, b.cx + v.cx);
  // The default font of a DC reports 16 x 7.
  HDC plain = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(GetTextMetricsW(plain, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAveCharWidth, 7);
  DeleteDC(plain);
}

// More fonts than a thread keeps at hand, asked for in turns: each measures
// as it did alone. A face name that fills its field without an end is read
// no further than the field.
TEST_F(GdiTextTest, FontsTakingTurnsMeasureAsEachDoesAlone) {
  std::vector<LOGFONTW> requests = {DialogFont(8), DialogFont(10), DialogFont(14, u"Arial"), DialogFont(9, u"Courier New"),
                                    DialogFont(12), DialogFont(8, u"Times New Roman")};
  requests[4].lfWeight = FW_BOLD;
  LOGFONTW unended = DialogFont(11);
  for (WCHAR& c : unended.lfFaceName) c = u'G';
  requests.push_back(unended);
  std::vector<HFONT> fonts;
  std::vector<SIZE> alone;
  for (const LOGFONTW& lf : requests) {
    fonts.push_back(CreateFontIndirectW(&lf));
    ASSERT_NE(fonts.back(), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fonts.back());
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Paper Size:", 11, &size));
    alone.push_back(size);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  EXPECT_NE(alone[0].cy, alone[2].cy);
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < fonts.size(); ++i) {
      const size_t at = (i * 5 + round) % fonts.size();
      HGDIOBJ old = SelectObject(dc_, fonts[at]);
      SIZE size{};
      ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Paper Size:", 11, &size));
      EXPECT_EQ(size.cx, alone[at].cx) << at;
      EXPECT_EQ(size.cy, alone[at].cy) << at;
      SelectObject(dc_, old);
    }
  }
  for (HFONT font : fonts) DeleteObject(font);
}

TEST_F(GdiTextTest, AControlsLineHeightWithoutADcIsTheWindowDcsTextMetrics) {
  // The controls' layouts ask for their font's line height without making
  // a DC: it must be what GetTextMetricsW gives in a window's DC with the
  // font selected, the system font for no font or a handle of another kind.
  HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  LOGFONTW big = DialogFont(14, u"Arial");
  big.lfWeight = FW_BOLD;
  HFONT bigFont = CreateFontIndirectW(&big);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  for (HGDIOBJ font : {static_cast<HGDIOBJ>(nullptr), static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(bigFont),
                       static_cast<HGDIOBJ>(brush)}) {
    HDC dc = GetDC(window);
    HGDIOBJ old = font != nullptr && GetObjectType(font) == OBJ_FONT ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(window, dc);
    EXPECT_EQ(qvplat::gdi::ScreenTextHeight(font), tm.tmHeight) << font;
  }
  DeleteObject(brush);
  DeleteObject(bigFont);
  DestroyWindow(window);
}

TEST_F(GdiTextTest, DrawTextLaysOutLinesWordsEllipsesAndPrefixes) {
  RECT r{0, 0, 60, 0};
  const int two = Calc(u"one two three four", DT_WORDBREAK, &r);
  EXPECT_GT(two, 13);
  EXPECT_EQ(two % 13, 0);
  EXPECT_LE(r.right, 60);
  RECT lines{0, 0, 500, 0};
  EXPECT_EQ(Calc(u"a\nb\r\nc", 0, &lines), 39);
  RECT single{0, 0, 500, 0};
  EXPECT_EQ(Calc(u"a\nb", DT_SINGLELINE, &single), 13);
  // The prefix mark is not measured; "&&" is one ampersand.
  RECT withPrefix{0, 0, 500, 0}, plain{0, 0, 500, 0}, noPrefix{0, 0, 500, 0};
  Calc(u"&Save", DT_SINGLELINE, &withPrefix);
  Calc(u"Save", DT_SINGLELINE, &plain);
  Calc(u"&Save", DT_SINGLELINE | DT_NOPREFIX, &noPrefix);
  EXPECT_EQ(withPrefix.right, plain.right);
  EXPECT_GT(noPrefix.right, plain.right);
  // An end ellipsis keeps the line inside the box.
  RECT narrow{0, 0, 40, 13};
  Calc(u"A long line of text", DT_SINGLELINE | DT_END_ELLIPSIS, &narrow);
  EXPECT_LE(narrow.right, 40);
  // Vertical centring returns the offset of the text's bottom.
  RECT box{0, 0, 100, 33};
  EXPECT_EQ(DrawTextW(dc_, u"x", 1, &box, DT_SINGLELINE | DT_VCENTER), 23);
  EXPECT_EQ(DrawTextW(dc_, u"x", -1, nullptr, 0), 0);
}

TEST_F(GdiTextTest, TextIsDrawnInTheTextColourInsideItsBox) {
  RECT all{0, 0, 200, 60};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc_, RGB(0, 0, 0));
  SetBkMode(dc_, TRANSPARENT);
  RECT box{10, 10, 40, 23};
  DrawTextW(dc_, u"MMMMMMMMMM", -1, &box, DT_SINGLELINE);
  int dark = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const COLORREF c = GetPixel(dc_, x, y);
      if (c == RGB(255, 255, 255)) continue;
      const bool inBox = x >= 10 && x < 40 && y >= 10 && y < 23;
      (inBox ? dark : outside)++;
    }
  EXPECT_GT(dark, 30);
  EXPECT_EQ(outside, 0);  // clipped to the box
  // OPAQUE fills the text's cell with the background colour.
  SetBkMode(dc_, OPAQUE);
  SetBkColor(dc_, RGB(0, 255, 0));
  TextOutW(dc_, 100, 30, u"i", 1);
  EXPECT_EQ(GetPixel(dc_, 100, 30), RGB(0, 255, 0));
}

// A DIB section of `bpp` bits over a pattern that differs in every channel
// (and in the fourth byte of a 32-bit pixel), top-down.
HBITMAP PatternSection(int width, int height, int bpp, BYTE** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
  bi.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &memory, nullptr, 0);
  *bits = static_cast<BYTE*>(memory);
  if (section == nullptr) return nullptr;
  const int stride = (width * bpp / 8 + 3) & ~3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = *bits + y * stride + x * bpp / 8;
      p[0] = static_cast<BYTE>(x * 37 + y * 11);
      p[1] = static_cast<BYTE>(x * 5 + y * 71);
      p[2] = static_cast<BYTE>(255 - x * 13 - y);
      if (bpp == 32) p[3] = static_cast<BYTE>(x + y * 3);
    }
  return section;
}

// The 32-bit blend (several pixels at a time) gives each channel what the
// 24-bit pixel-by-pixel blend gives, keeps the fourth byte, and stays in a
// box that cuts glyphs at odd columns.
TEST_F(GdiTextTest, TextBlendsAlikeInThirtyTwoAndTwentyFourBits) {
  constexpr int kWidth = 150, kHeight = 20;
  BYTE* bits32 = nullptr;
  BYTE* bits24 = nullptr;
  HBITMAP wide = PatternSection(kWidth, kHeight, 32, &bits32);
  HBITMAP narrow = PatternSection(kWidth, kHeight, 24, &bits24);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(narrow, nullptr);
  const std::vector<BYTE> before32(bits32, bits32 + kWidth * kHeight * 4);
  const int stride24 = (kWidth * 3 + 3) & ~3;
  for (HBITMAP target : {wide, narrow}) {
    SelectObject(dc_, target);
    SetTextColor(dc_, RGB(200, 30, 90));
    SetBkMode(dc_, TRANSPARENT);
    RECT box{3, 2, 141, 17};
    DrawTextW(dc_, u"Mixed-size Wq@ji% 0123 &&", -1, &box, DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc_, bitmap_);
  int changed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const BYTE* p32 = bits32 + (y * kWidth + x) * 4;
      const BYTE* p24 = bits24 + y * stride24 + x * 3;
      const BYTE* old = before32.data() + (y * kWidth + x) * 4;
      ASSERT_EQ(p32[0], p24[0]) << x << "," << y;
      ASSERT_EQ(p32[1], p24[1]) << x << "," << y;
      ASSERT_EQ(p32[2], p24[2]) << x << "," << y;
      ASSERT_EQ(p32[3], old[3]) << x << "," << y;
      const bool same = std::equal(p32, p32 + 3, old);
      if (!same) ++changed;
      if (x < 3 || x >= 141 || y < 2 || y >= 17) {
        ASSERT_TRUE(same) << x << "," << y;
      }
    }
  EXPECT_GT(changed, 200);
  DeleteObject(wide);
  DeleteObject(narrow);
}

int CollectFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
  reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(lf->lfFaceName);
  return 1;
}

TEST_F(GdiTextTest, FontFamiliesComeFromTheTable) {
  std::vector<std::u16string> seen;
  LOGFONTW any{};
  any.lfCharSet = DEFAULT_CHARSET;
  EXPECT_EQ(EnumFontFamiliesExW(dc_, &any, &CollectFamily, reinterpret_cast<LPARAM>(&seen), 0), 1);
  EXPECT_NE(std::find(seen.begin(), seen.end(), u"Arial"), seen.end());
  qvplat::test::SetFontFamilies({u"Only Face"});
  seen.clear();
  EnumFontFamiliesW(dc_, nullptr, &CollectFamily, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, std::vector<std::u16string>{u"Only Face"});
  seen.clear();
  EnumFontFamiliesW(dc_, u"Arial", &CollectFamily, reinterpret_cast<LPARAM>(&seen));
  EXPECT_TRUE(seen.empty());
}

int CollectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
  const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
  reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(std::u16string(lf->lfFaceName) + u"|" +
                                                                    full->elfFullName);
  return 1;
}

TEST_F(GdiTextTest, ScreenFontsFromTheEnvironmentListTheirFaces) {
  // A family name of 40 characters whose 32nd code unit starts a surrogate
  // pair: the face name is cut before the pair, never inside it.
  std::string longName(30, 'L');
  longName += "\xF0\x9F\x98\x80xxxxxxxx";  // U+1F600 at code units 30 and 31
  const std::string table = "Arial=Arial,Arial Bold Italic;;=Nameless;Tahoma;" + longName;
  setenv("QV_SCREEN_FONTS", table.c_str(), 1);
  std::vector<std::u16string> seen;
  EnumFontFamiliesW(dc_, nullptr, &CollectFace, reinterpret_cast<LPARAM>(&seen));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], u"Arial|Arial");
  EXPECT_EQ(seen[1], u"Tahoma|Tahoma");
  EXPECT_EQ(seen[2].substr(0, 31), std::u16string(30, u'L') + u"|");
  seen.clear();
  EnumFontFamiliesW(dc_, u"arial", &CollectFace, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Arial|Arial", u"Arial|Arial Bold Italic"}));
  // The test hook wins over the environment.
  qvplat::test::SetFontFamilies({u"Hooked"});
  seen.clear();
  EnumFontFamiliesW(dc_, nullptr, &CollectFace, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, std::vector<std::u16string>{u"Hooked|Hooked"});
  unsetenv("QV_SCREEN_FONTS");
}

}  // namespace
}  // namespace prntest
