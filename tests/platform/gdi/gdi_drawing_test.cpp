// What the drawing layer needs of GDI beyond the window system: DrawTextW
// recorded in a path, pens drawing in their colour under each ROP2, and
// MulDiv.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "tests/support/platform_fixture.h"

namespace {

// Checks drawing results by reading back pixels, path points and return values. The fixture gives
// its tests a memory DC with a 32 x 32, 32-bit DIB section selected and filled with white, so an
// untouched pixel reads RGB(255, 255, 255) and expected ROP results follow from a white
// destination. Tests that select a pen or font put the previous object back before deleting
// theirs, and TearDown does the same with the surface. The MulDiv table at the end needs no DC and
// runs without the fixture.
class GdiDrawingTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, 32, 32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(surface, nullptr);
    // Must follow the assertion: bits stays null if the section was not created, and the fatal
    // assertion returns from SetUp first.
    std::memset(bits, 0xFF, 32 * 32 * 4);
    old = SelectObject(dc, surface);
  }
  void TearDown() override {
    // A bitmap has to leave the DC before it is deleted, so the original one goes back in first.
    // The base class is torn down last, mirroring SetUp.
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
    PlatformTest::TearDown();
  }
  HDC dc = nullptr;
  HBITMAP surface = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(GdiDrawingTest, PenLinesTakeThePenColourUnderTheRop2) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HGDIOBJ previous = SelectObject(dc, pen);
  const struct {
    int rop2;
    COLORREF expected;
  } cases[] = {{R2_COPYPEN, RGB(0, 0, 255)}, {R2_BLACK, RGB(0, 0, 0)}, {R2_NOT, RGB(0, 0, 0)},
               {R2_XORPEN, RGB(255, 255, 0)}, {R2_NOP, RGB(255, 255, 255)}, {R2_WHITE, RGB(255, 255, 255)}};
  // Each case draws on its own row (1, 3, ... 11), so it always combines with white and not with
  // an earlier line. For example, blue XOR white gives RGB(255, 255, 0).
  int y = 1;
  for (const auto& c : cases) {
    SetROP2(dc, c.rop2);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, 20, y);
    EXPECT_EQ(GetPixel(dc, 5, y), c.expected) << c.rop2;
    y += 2;
  }
  // A stroked path too.
  SetROP2(dc, R2_COPYPEN);
  // Between BeginPath and EndPath the line is only recorded; StrokePath then draws it with the
  // selected pen. Row 20 lies below the rows used above.
  BeginPath(dc);
  MoveToEx(dc, 0, 20, nullptr);
  LineTo(dc, 30, 20);
  EndPath(dc);
  ASSERT_TRUE(StrokePath(dc));
  EXPECT_EQ(GetPixel(dc, 10, 20), RGB(0, 0, 255));
  SelectObject(dc, previous);
  DeleteObject(pen);
}

TEST_F(GdiDrawingTest, DrawTextInAPathRecordsGlyphOutlinesWhereTheyWouldBeDrawn) {
  LOGFONTW font{};
  font.lfHeight = -16;
  std::memcpy(font.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ previous = SelectObject(dc, handle);
  RECT box{2, 4, 30, 200};
  // DT_CALCRECT rewrites the rectangle it is given, so it gets a copy and box keeps its full width
  // for the recorded call.
  RECT measured = box;
  const int calc = DrawTextW(dc, reinterpret_cast<LPCWSTR>(u"ab cd"), 5, &measured, DT_CALCRECT | DT_WORDBREAK);
  ASSERT_TRUE(BeginPath(dc));
  const int drawn = DrawTextW(dc, reinterpret_cast<LPCWSTR>(u"ab cd"), 5, &box, DT_WORDBREAK);
  ASSERT_TRUE(EndPath(dc));
  EXPECT_EQ(drawn, calc);
  // With a size of 0, GetPath stores nothing and returns the number of points, which sizes both
  // arrays for the second call.
  const int count = GetPath(dc, nullptr, nullptr, 0);
  ASSERT_GT(count, 8);
  std::vector<POINT> points(static_cast<size_t>(count));
  std::vector<BYTE> types(static_cast<size_t>(count));
  ASSERT_EQ(GetPath(dc, points.data(), types.data(), count), count);
  EXPECT_EQ(types[0], PT_MOVETO);
  // The starting extremes lie far outside the box, so the first point replaces them.
  LONG top = 1 << 20, bottom = -(1 << 20), left = 1 << 20;
  for (const POINT& p : points) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
    left = std::min(left, p.x);
  }
  EXPECT_GE(left, 2);
  EXPECT_GE(top, 4);
  // DrawTextW returns the text height measured from the top of the box, here 4, so the outlines
  // must end by 4 + drawn.
  EXPECT_LE(bottom, 4 + drawn);
  // Nothing was painted: a path records only.
  EXPECT_EQ(GetPixel(dc, 6, 10), RGB(255, 255, 255));
  SelectObject(dc, previous);
  DeleteObject(handle);
}

TEST_F(GdiDrawingTest, BmpFilesOfEveryHeaderSizeLoadAndReadBackAs24Bits) {
  // A 12-byte core header: 2 x 2, 24 bits, rows of 8 bytes.
  std::vector<unsigned char> core(14 + 12 + 16, 0);
  // Multi-byte fields are little-endian and the values fit in the low byte. The pixel offset at
  // byte 10 is 26: the 14-byte file header plus the 12-byte core header.
  core[0] = 'B';
  core[1] = 'M';
  core[10] = 26;
  core[14] = 12;
  core[18] = 2;
  core[20] = 2;
  core[22] = 1;
  core[24] = 24;
  core[26] = 0x10;  // bottom-left pixel blue 0x10
  const std::string corePath = Root() + "/core.bmp";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before LoadImageW opens it.
  std::ofstream(corePath, std::ios::binary).write(reinterpret_cast<const char*>(core.data()),
                                                  static_cast<std::streamsize>(core.size()));
  const std::pair<std::string, int> files[] = {{corePath, 2},
                                               {prntest::SourceRoot() + "/tests/ui/fixtures/mark_pal8_v5.bmp", 7},
                                               {prntest::SourceRoot() + "/tests/ui/fixtures/mark_rgb24_v4.bmp", 9},
                                               {prntest::SourceRoot() + "/tests/ui/fixtures/mark_mono.bmp", 13}};
  for (const auto& [path, width] : files) {
    SCOPED_TRACE(path);
    const std::u16string name = qvplat::WindowsPath(path);
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(name.c_str()), IMAGE_BITMAP,
                                                     0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(bitmap, nullptr) << GetLastError();
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, width, 0, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, width);
    info.bmiHeader.biHeight = bm.bmHeight;
    // With a null buffer GetDIBits only fills in the header. The biSizeImage it sets is what sizes
    // rows for the real read below.
    ASSERT_NE(GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr, &info, DIB_RGB_COLORS), 0);
    // Rows are padded to 4 bytes: width 7 takes 21 bytes and becomes 24, width 9 takes 27 and
    // becomes 28.
    const size_t stride = (3 * static_cast<size_t>(width) + 3) / 4 * 4;
    EXPECT_EQ(info.bmiHeader.biSizeImage, stride * bm.bmHeight);
    std::vector<unsigned char> rows(info.bmiHeader.biSizeImage);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), rows.data(), &info, DIB_RGB_COLORS),
              bm.bmHeight);
    // The positive biHeight asks for bottom-up rows, so byte 0 is the blue of the bottom-left
    // pixel written above.
    if (width == 2) {
      EXPECT_EQ(rows[0], 0x10);
    }
    DeleteObject(bitmap);
  }
}

TEST_F(GdiDrawingTest, StretchDibitsAndCombinesWithSrcand) {
  // 40 bytes of header, 4 for the single colour entry in BITMAPINFO, unused at 24 bits, then one
  // 3-byte pixel padded to a 4-byte row. Hence the bits start at 44.
  std::vector<unsigned char> block(44 + 4, 0);
  BITMAPINFOHEADER header{40, 1, 1, 1, 24, BI_RGB, 4, 0, 0, 0, 0};
  std::memcpy(block.data(), &header, 40);
  block[44] = 0x00;  // blue
  block[45] = 0xFF;  // green
  block[46] = 0xFF;  // red: yellow
  const auto* info = reinterpret_cast<const BITMAPINFO*>(block.data());
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // FillRect leaves out the right edge, so columns 0 to 15 turn blue and 16 to 31 stay white.
  RECT left{0, 0, 16, 32};
  FillRect(dc, &left, blue);
  DeleteObject(blue);
  // Yellow AND white is yellow; yellow AND blue is black.
  ASSERT_NE(StretchDIBits(dc, 0, 0, 32, 32, 0, 0, 1, 1, block.data() + 44, info, DIB_RGB_COLORS, SRCAND),
            static_cast<int>(GDI_ERROR));
  EXPECT_EQ(GetPixel(dc, 24, 8), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(dc, 8, 8), RGB(0, 0, 0));
  ASSERT_NE(StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 1, 1, block.data() + 44, info, DIB_RGB_COLORS, SRCCOPY),
            static_cast<int>(GDI_ERROR));
  // This pixel was black after the AND, so yellow here shows that SRCCOPY replaced it rather than
  // combining with it.
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 255, 0));
}

// 5 * 3 / -2 is -7.5 and rounds to -8. A zero divisor or a result beyond 32 bits gives -1. The
// last row's product needs 64 bits but its quotient fits, so only the final result may be refused,
// not the intermediate one.
TEST(GdiMulDiv, RoundsHalfAwayFromZeroAndRefusesOverflow) {
  const struct {
    int a, b, c, expected;
  } cases[] = {{12, 96, 72, 16},          {12, 120, 72, 20},     {-12, 96, 72, -16}, {1, 1, 2, 1},
               {-1, 1, 2, -1},            {5, 3, -2, -8},        {1, 1, 0, -1},      {0x7FFFFFFF, 2, 1, -1},
               {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

}  // namespace
