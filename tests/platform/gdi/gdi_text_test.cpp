// Fonts and text: the pinned metrics of the dialog font, extents, DrawTextW's
// layout flags, drawn glyphs and the font families.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace prntest
