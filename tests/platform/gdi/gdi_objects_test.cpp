// The GDI object table: stock objects, selection and deletion rules, the
// live count.
#include <gtest/gtest.h>

#include "platform/gdi/gditest.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

// Follows GDI handles from creation through selection to deletion, and checks what each call
// answers on the way. The first three tests note the live object count at their start and expect
// the same number at their end, so whatever they create must be deleted again. The last one only
// passes bad descriptions and expects null handles. The fixture adds no state, which leaves each
// test to make its own DC.
class GdiObjectsTest : public PlatformTest {};

TEST_F(GdiObjectsTest, StockObjectsAreSharedAndNeverDeleted) {
  const size_t baseline = qvplat::test::GdiObjectCount();
  // A stock index and the type GetObjectType has to report for it.
  struct Case {
    int index;
    DWORD type;
  };
  for (const Case& c : {Case{WHITE_BRUSH, OBJ_BRUSH}, Case{NULL_BRUSH, OBJ_BRUSH}, Case{BLACK_PEN, OBJ_PEN},
                        Case{NULL_PEN, OBJ_PEN}, Case{SYSTEM_FONT, OBJ_FONT}, Case{DEFAULT_GUI_FONT, OBJ_FONT},
                        Case{DEFAULT_PALETTE, OBJ_PAL}, Case{DC_BRUSH, OBJ_BRUSH}, Case{DC_PEN, OBJ_PEN}}) {
    SCOPED_TRACE(c.index);
    HGDIOBJ h = GetStockObject(c.index);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetStockObject(c.index), h);
    EXPECT_EQ(GetObjectType(h), c.type);
    // Deleting a stock object reports success but does nothing: the handle still answers with its
    // type on the next line.
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(GetObjectType(h), c.type);
  }
  // 9 is the gap in the stock numbers between NULL_PEN (8) and the first stock font (10); -1 lies
  // below them all.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  LOGBRUSH lb{};
  // GetObjectW returns the number of bytes it stored, so a full structure is required before its
  // fields are read.
  ASSERT_EQ(GetObjectW(GetStockObject(GRAY_BRUSH), sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
  EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
  EXPECT_EQ(lf.lfHeight, 16);
  EXPECT_EQ(lf.lfWidth, 7);
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline);
}

TEST_F(GdiObjectsTest, SelectedObjectsCannotBeDeletedAndTheCountReturnsToBaseline) {
  const size_t baseline = qvplat::test::GdiObjectCount();
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
  HPEN pen = CreatePen(PS_DASH, 2, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  LOGFONTW lf{};
  lf.lfHeight = -11;
  HFONT font = CreateFontIndirectW(&lf);
  // The four are the DC, the pen, the brush and the font.
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline + 4);

  // SelectObject returns what it replaces, which shows the defaults of a new DC.
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  // While the DC holds them, deletion is refused and the handles stay valid.
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  // A palette goes through SelectPalette, a DC is no object to select.
  EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_PALETTE)), nullptr);
  EXPECT_EQ(SelectObject(dc, dc), nullptr);
  // A DC is ended by DeleteDC alone.
  EXPECT_FALSE(DeleteObject(dc));

  LOGPEN lp{};
  ASSERT_EQ(GetObjectW(pen, sizeof(lp), &lp), static_cast<int>(sizeof(lp)));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(lp.lopnWidth.x, 2);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));

  // Deleting the DC releases what it held.
  EXPECT_TRUE(DeleteDC(dc));
  // The same three deletions that failed above now succeed, though nothing was selected back
  // first.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(pen));
  // Read straight after the failed deletion, before another call can replace the error code.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline);
}

TEST_F(GdiObjectsTest, PalettesAreObjectsThatChangeNothing) {
  const size_t baseline = qvplat::test::GdiObjectCount();
  // LOGPALETTE has room for one entry built in, so a single colour needs no extra memory.
  LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE pal = CreatePalette(&lp);
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(GetObjectType(pal), static_cast<DWORD>(OBJ_PAL));
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectPalette(dc, pal, FALSE), GetStockObject(DEFAULT_PALETTE));
  // No palette entries are mapped, so the count returned is 0.
  EXPECT_EQ(RealizePalette(dc), 0u);
  // The DC goes first because the palette is still selected into it.
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline);
}

TEST_F(GdiObjectsTest, BadBrushesAreRefused) {
  // Hatch styles run from 0 to 5, so 99 names none.
  LOGBRUSH hatch{BS_HATCHED, 0, 99};
  EXPECT_EQ(CreateBrushIndirect(&hatch), nullptr);
  // For BS_PATTERN the last field is read as a bitmap handle, and this number is expected to name
  // no bitmap.
  LOGBRUSH pattern{BS_PATTERN, 0, 0x1234};
  EXPECT_EQ(CreateBrushIndirect(&pattern), nullptr);
  EXPECT_EQ(CreateBrushIndirect(nullptr), nullptr);
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

}  // namespace
}  // namespace prntest
