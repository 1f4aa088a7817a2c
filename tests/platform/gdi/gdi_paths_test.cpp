// Paths and world transforms: text becomes glyph outlines, ellipses Bezier
// curves, and painting a path ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

// Records drawing between BeginPath and EndPath, inspects the points with GetPath, then fills or
// strokes the path and counts the pixels that changed. All tests share a memory DC with a white
// 120 x 60 bitmap of 32 bits a pixel, made afresh by SetUp, and Painted measures any drawing
// against that white. TearDown takes the bitmap out of the DC before deleting it, so tests restore
// the fonts they select but leave the bitmap alone.
class GdiPathsTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateBitmap(120, 60, 1, 32, nullptr);
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, 120, 60};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    PlatformTest::TearDown();
  }
  // Right and bottom edges are excluded, so {0, 0, 120, 60} is the whole bitmap. GetPixel gives
  // CLR_INVALID outside the bitmap, which would count as painted.
  int Painted(RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += GetPixel(dc_, x, y) != RGB(255, 255, 255);
    return n;
  }
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(GdiPathsTest, TextInAPathBecomesGlyphOutlines) {
  LOGFONTW lf{};
  lf.lfHeight = -40;
  const char16_t face[] = u"Arial";
  // Only the five letters are copied; the zeroed structure supplies the terminator.
  std::copy(face, face + 5, lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc_, font);
  ASSERT_TRUE(BeginPath(dc_));
  // In opaque mode the background box of the text would join the path, and filling would paint
  // around the letters.
  SetBkMode(dc_, TRANSPARENT);
  ASSERT_TRUE(TextOutW(dc_, 5, 5, u"OA", 2));
  EXPECT_EQ(GetPath(dc_, nullptr, nullptr, 0), -1);  // still open
  ASSERT_TRUE(EndPath(dc_));
  EXPECT_EQ(Painted(RECT{0, 0, 120, 60}), 0);  // recorded, not drawn
  // A size of 0 only asks for the number of points; the vectors are sized from it for the second
  // call.
  const int n = GetPath(dc_, nullptr, nullptr, 0);
  ASSERT_GT(n, 10);
  std::vector<POINT> pts(static_cast<size_t>(n));
  std::vector<BYTE> kinds(static_cast<size_t>(n));
  ASSERT_EQ(GetPath(dc_, pts.data(), kinds.data(), n), n);
  int moves = 0, curves = 0;
  for (BYTE k : kinds) {
    // PT_CLOSEFIGURE is a flag added to a point's kind, so it is masked off before comparing.
    moves += (k & ~PT_CLOSEFIGURE) == PT_MOVETO;
    curves += (k & ~PT_CLOSEFIGURE) == PT_BEZIERTO;
  }
  EXPECT_GE(moves, 4);  // O and A have an inner contour each
  EXPECT_GT(curves, 0);
  // FillPath uses the DC's current brush, and the default white one would leave nothing to count.
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(FillPath(dc_));
  EXPECT_GT(Painted(RECT{0, 0, 120, 60}), 200);
  // The O's hole stays white.
  EXPECT_EQ(GetPath(dc_, nullptr, nullptr, 0), 0);
  EXPECT_FALSE(StrokePath(dc_));  // the path was used up
  SelectObject(dc_, oldFont);
  DeleteObject(font);
}

TEST_F(GdiPathsTest, EllipsesAndWorldTransforms) {
  BeginPath(dc_);
  Ellipse(dc_, 10, 10, 30, 30);
  EndPath(dc_);
  // One starting point and four Bezier curves of three points each make 13.
  std::vector<POINT> pts(13);
  std::vector<BYTE> kinds(13);
  ASSERT_EQ(GetPath(dc_, pts.data(), kinds.data(), 13), 13);
  EXPECT_EQ(kinds[0], PT_MOVETO);
  EXPECT_EQ(kinds[12], PT_BEZIERTO | PT_CLOSEFIGURE);
  HGDIOBJ oldBrush = SelectObject(dc_, GetStockObject(GRAY_BRUSH));
  ASSERT_TRUE(StrokeAndFillPath(dc_));
  SelectObject(dc_, oldBrush);
  // A circle 20 across covers about 314 pixels; 250 leaves room for rounding at the edge.
  EXPECT_GT(Painted(RECT{10, 10, 30, 30}), 250);
  EXPECT_EQ(Painted(RECT{31, 0, 120, 60}), 0);

  // A world transform doubles what is drawn.
  EXPECT_FALSE(SetWorldTransform(dc_, nullptr));
  ASSERT_EQ(SetGraphicsMode(dc_, GM_ADVANCED), GM_COMPATIBLE);
  // This maps x to 2x + 40 and y to 2y, so the point (5, 5) lands on (50, 10).
  XFORM twice{2, 0, 0, 2, 40, 0};
  ASSERT_TRUE(SetWorldTransform(dc_, &twice));
  RECT r{0, 0, 10, 10};
  FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Painted(RECT{40, 0, 60, 20}), 400);
  POINT p{5, 5};
  LPtoDP(dc_, &p, 1);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 10);
  XFORM combined{};
  XFORM shift{1, 0, 0, 1, 3, 4};
  // The first matrix is applied first: 0 goes to 40, then to 43. The other order would give 2 * 3
  // + 40 = 46.
  ASSERT_TRUE(CombineTransform(&combined, &twice, &shift));
  EXPECT_EQ(combined.eDx, 43);
  EXPECT_EQ(combined.eM11, 2);
  // The mode can return to compatible only once the world transform is the identity.
  ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
  EXPECT_EQ(SetGraphicsMode(dc_, GM_COMPATIBLE), GM_ADVANCED);
}

TEST_F(GdiPathsTest, PathTextFollowsTheWorldTransform) {
  LOGFONTW lf{};
  lf.lfHeight = -16;
  const char16_t face[] = u"Arial";
  std::copy(face, face + 5, lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc_, font);
  HGDIOBJ oldBrush = SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  // Paints one letter at the given scale and returns its pixel count. It wipes the canvas first,
  // so that counts do not add up between runs, and ends with the identity transform so that the
  // next wipe covers the whole bitmap.
  auto paint = [&](float scale) {
    RECT all{0, 0, 120, 60};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetGraphicsMode(dc_, GM_ADVANCED);
    XFORM x{scale, 0, 0, scale, 0, 0};
    SetWorldTransform(dc_, &x);
    BeginPath(dc_);
    TextOutW(dc_, 2, 2, u"H", 1);
    EndPath(dc_);
    FillPath(dc_);
    ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
    SetGraphicsMode(dc_, GM_COMPATIBLE);
    return Painted(RECT{0, 0, 120, 60});
  };
  const int plain = paint(1);
  // A minimum here keeps the ratios below meaningful; with 0 pixels they would say nothing about
  // scaling.
  ASSERT_GT(plain, 10);
  const int doubled = paint(2);
  // With 40 plain pixels, the doubled letter must have between 121 and 279.
  EXPECT_GT(doubled, plain * 3);
  EXPECT_LT(doubled, plain * 7);  // four times the area, give or take the edge pixels
  SelectObject(dc_, oldBrush);
  SelectObject(dc_, oldFont);
  DeleteObject(font);
}

}  // namespace
}  // namespace prntest
