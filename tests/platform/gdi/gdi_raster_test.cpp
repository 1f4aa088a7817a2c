// Raster: memory DCs and bitmaps, ROP3 from the truth table, colour and mono
// conversion, the magenta mask recipe of the dialogs' pictures, DIBs and
// LoadImageW with its checks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kCyan = RGB(0, 255, 255);

// A memory DC with a 32-bpp bitmap of its own, freed at the end.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Canvas(int w, int h, int bpp = 32) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, static_cast<UINT>(bpp), nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, 1 << 14, 1 << 14};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
};

class GdiRasterTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    baseline_ = qvplat::test::GdiObjectCount();
  }
  void TearDown() override {
    EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline_);
    PlatformTest::TearDown();
  }
  static std::u16string Fixture() { return qvplat::WindowsPath(SourceRoot() + "/tests/platform/gdi_magenta.bmp"); }
  size_t baseline_ = 0;
};

TEST_F(GdiRasterTest, FreshCompatibleBitmapIsMonochrome) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP fresh = CreateCompatibleBitmap(dc, 8, 8);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(fresh, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // The DC's own 1 x 1 bitmap.
  HGDIOBJ initial = GetCurrentObject(dc, OBJ_BITMAP);
  ASSERT_EQ(GetObjectW(initial, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // With a colour bitmap selected, compatible bitmaps are colour ones.
  HBITMAP colour = CreateBitmap(4, 4, 1, 32, nullptr);
  SelectObject(dc, colour);
  HBITMAP second = CreateCompatibleBitmap(dc, 4, 4);
  ASSERT_EQ(GetObjectW(second, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // A bitmap is in one DC at a time and cannot be deleted while there.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, colour), nullptr);
  EXPECT_FALSE(DeleteObject(colour));
  SelectObject(dc, initial);
  EXPECT_NE(SelectObject(other, colour), nullptr);
  DeleteDC(other);
  DeleteDC(dc);
  for (HBITMAP b : {fresh, colour, second}) EXPECT_TRUE(DeleteObject(b));
}

TEST_F(GdiRasterTest, EveryRop3FollowsItsTruthTable) {
  // P, S and D take each of the 8 combinations once, in 8 pixels of a mono
  // destination: pixel i has P = bit 2, S = bit 1, D = bit 0 of i.
  Canvas src(8, 1, 1), dst(8, 1, 1);
  HBITMAP patternBits = CreateBitmap(8, 1, 1, 1, nullptr);
  HDC pdc = CreateCompatibleDC(nullptr);
  HGDIOBJ pold = SelectObject(pdc, patternBits);
  for (int i = 0; i < 8; ++i) {
    SetPixel(src.dc, i, 0, (i & 2) ? RGB(255, 255, 255) : 0);
    SetPixel(pdc, i, 0, (i & 4) ? RGB(255, 255, 255) : 0);
  }
  SelectObject(pdc, pold);
  DeleteDC(pdc);
  HBRUSH pattern = CreatePatternBrush(patternBits);
  HGDIOBJ oldBrush = SelectObject(dst.dc, pattern);
  // Pattern bits map through the DC's colours: 1 -> background (white).
  SetTextColor(dst.dc, 0);
  SetBkColor(dst.dc, RGB(255, 255, 255));
  for (int rop = 0; rop < 256; ++rop) {
    for (int i = 0; i < 8; ++i) SetPixel(dst.dc, i, 0, (i & 1) ? RGB(255, 255, 255) : 0);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, static_cast<DWORD>(rop) << 16));
    int result = 0;
    for (int i = 0; i < 8; ++i)
      if (GetPixel(dst.dc, i, 0) == RGB(255, 255, 255)) result |= 1 << i;
    ASSERT_EQ(result, rop) << "ROP3 0x" << std::hex << rop;
  }
  SelectObject(dst.dc, oldBrush);
  DeleteObject(pattern);
  DeleteObject(patternBits);
}

TEST_F(GdiRasterTest, EverySourceRopBetweenColourBitmapsFollowsItsTruthTable) {
  // The codes that do not read the pattern, between two 32-bpp bitmaps of
  // one size: each channel byte of pixel i holds S = bit 1, D = bit 0 of i
  // (in each bit of it), so every bit of the result is the table's. A row
  // of 13 takes the rows' eight-pixel steps, a four-pixel one and a single
  // pixel; the four cases repeat along it.
  constexpr int kWidth = 13;
  Canvas src(kWidth, 1), dst(kWidth, 1);
  auto value = [](bool on) { return on ? RGB(255, 255, 255) : RGB(0, 0, 0); };
  for (int i = 0; i < kWidth; ++i) SetPixel(src.dc, i, 0, value(i & 2));
  for (int rop = 0; rop < 256; ++rop) {
    if ((rop >> 4) != (rop & 0x0F)) continue;
    for (int i = 0; i < kWidth; ++i) SetPixel(dst.dc, i, 0, value(i & 1));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, kWidth, 1, src.dc, 0, 0, static_cast<DWORD>(rop) << 16));
    for (int i = 0; i < kWidth; ++i)
      ASSERT_EQ(GetPixel(dst.dc, i, 0), value((rop >> (i & 3)) & 1)) << "ROP3 0x" << std::hex << rop << " pixel " << i;
  }
}

TEST_F(GdiRasterTest, MonoAndColourConversionUseTheDcColours) {
  Canvas colour(2, 1), mono(2, 1, 1);
  SetPixel(colour.dc, 0, 0, RGB(10, 20, 30));
  SetPixel(colour.dc, 1, 0, RGB(1, 2, 3));
  // Colour to mono: the source's background colour becomes 1.
  SetBkColor(colour.dc, RGB(10, 20, 30));
  ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(mono.dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mono.dc, 1, 0), RGB(0, 0, 0));
  // Mono to colour: 0 takes the destination's text colour, 1 its background.
  SetTextColor(colour.dc, RGB(200, 0, 0));
  SetBkColor(colour.dc, RGB(0, 0, 200));
  ASSERT_TRUE(BitBlt(colour.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(colour.dc, 0, 0), RGB(0, 0, 200));
  EXPECT_EQ(GetPixel(colour.dc, 1, 0), RGB(200, 0, 0));
}

TEST_F(GdiRasterTest, MagentaMaskOverCyanLeavesCyanExactlyAtMagentaPixels) {
  HBITMAP picture = static_cast<HBITMAP>(LoadImageW(nullptr, Fixture().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(picture, nullptr) << GetLastError();
  BITMAP bm{};
  GetObjectW(picture, sizeof(bm), &bm);
  ASSERT_EQ(bm.bmWidth, 10);
  ASSERT_EQ(bm.bmHeight, 6);
  const int w = bm.bmWidth, h = bm.bmHeight;

  // The recipe of the dialogs' pictures.
  HDC image = CreateCompatibleDC(nullptr);
  HGDIOBJ imageOld = SelectObject(image, picture);
  std::vector<COLORREF> original;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) original.push_back(GetPixel(image, x, y));
  HDC monoDc = CreateCompatibleDC(image);
  HBITMAP monoBits = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ monoOld = SelectObject(monoDc, monoBits);
  const COLORREF bk = SetBkColor(image, kMagenta);
  BitBlt(monoDc, 0, 0, w, h, image, 0, 0, SRCCOPY);
  SetBkColor(image, bk);
  HDC maskDc = CreateCompatibleDC(image);
  HBITMAP maskBits = CreateCompatibleBitmap(image, w, h);
  HGDIOBJ maskOld = SelectObject(maskDc, maskBits);
  BitBlt(maskDc, 0, 0, w, h, monoDc, 0, 0, NOTSRCCOPY);
  SelectObject(monoDc, monoOld);
  DeleteObject(monoBits);
  DeleteDC(monoDc);
  BitBlt(image, 0, 0, w, h, maskDc, 0, 0, MERGEPAINT);

  Canvas out(w, h);
  out.Fill(kCyan);
  BitBlt(out.dc, 0, 0, w, h, maskDc, 0, 0, SRCPAINT);
  BitBlt(out.dc, 0, 0, w, h, image, 0, 0, SRCAND);
  int magentaPixels = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF was = original[static_cast<size_t>(y * w + x)];
      const COLORREF now = GetPixel(out.dc, x, y);
      if (was == kMagenta) {
        ++magentaPixels;
        EXPECT_EQ(now, kCyan) << x << "," << y;
      } else {
        EXPECT_EQ(now, was) << x << "," << y;
      }
    }
  EXPECT_EQ(magentaPixels, 8);
  SelectObject(maskDc, maskOld);
  DeleteObject(maskBits);
  DeleteDC(maskDc);
  SelectObject(image, imageOld);
  DeleteDC(image);
  DeleteObject(picture);
}

TEST_F(GdiRasterTest, BlitsClipStretchAndHalftone) {
  Canvas src(4, 4), dst(8, 8);
  dst.Fill(0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, y, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
  // A copy past the edges keeps to both bitmaps.
  EXPECT_TRUE(BitBlt(dst.dc, 6, 6, 4, 4, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dst.dc, 7, 6), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dst.dc, 7, 7), RGB(0, 0, 0));
  // HALFTONE averages the source pixels under each target pixel.
  Canvas small(2, 2);
  SetStretchBltMode(small.dc, HALFTONE);
  EXPECT_TRUE(StretchBlt(small.dc, 0, 0, 2, 2, src.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(GetPixel(small.dc, 0, 0), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(small.dc, 1, 1), RGB(128, 128, 128));
  // Without it the nearest pixel is taken; a mirrored copy flips (the
  // platform's idiom: the far edge, then the negative width).
  SetStretchBltMode(small.dc, COLORONCOLOR);
  EXPECT_TRUE(StretchBlt(small.dc, 0, 0, 2, 2, src.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(GetPixel(small.dc, 0, 0), RGB(0, 0, 0));
  Canvas row(4, 1);
  for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, 0, RGB(x * 10, 0, 0));
  EXPECT_TRUE(StretchBlt(row.dc, 3, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(row.dc, 0, 0), RGB(30, 0, 0));
  EXPECT_EQ(GetPixel(row.dc, 3, 0), RGB(0, 0, 0));
  // One clip rectangle, kept by SaveDC and given back by RestoreDC.
  dst.Fill(0);
  const int saved = SaveDC(dst.dc);
  IntersectClipRect(dst.dc, 2, 2, 4, 4);
  EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 8, 8, WHITENESS));
  EXPECT_EQ(GetPixel(dst.dc, 1, 1), CLR_INVALID);  // outside the clip
  EXPECT_TRUE(RestoreDC(dst.dc, saved));
  EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 3, 3), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dst.dc, 4, 4), RGB(0, 0, 0));
  EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 8, 8, WHITENESS));
  EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(255, 255, 255));
}

// A memory DC over a 24-bpp DIB section: its blits and fills go pixel by
// pixel, the reference of the 32-bpp rows' fast paths.
struct Section24 {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Section24(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Section24() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

COLORREF Scrambled(int x, int y) {
  return RGB((x * 41 + y * 7) & 0xFF, (x * 13 + y * 59) & 0xFF, (x * 3 + y * 101) & 0xFF);
}

// The 32-bpp rows' fast paths (a mono source converted a row at a time,
// eight pixels to a byte of a mono destination, a pattern or hatch
// repeated along and down) give the pixels of the pixel-by-pixel path,
// at offsets that cut bytes of the mono side, and leave every pixel
// outside the rectangle alone.
TEST_F(GdiRasterTest, FastRowsOfMonoAndPatternsMatchThePixelByPixelPath) {
  constexpr int kW = 45, kH = 14;
  Canvas wide(kW, kH);
  Section24 narrow(kW, kH);
  Canvas mono(kW, kH, 1);
  ASSERT_NE(narrow.bitmap, nullptr);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) SetPixel(mono.dc, x, y, ((x * 7 + y * 3) % 5 < 2) ? RGB(255, 255, 255) : 0);
  auto scramble = [&](HDC dc) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) SetPixel(dc, x, y, Scrambled(x, y));
  };
  auto expectSame = [&](const char* what, int rop) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(GetPixel(wide.dc, x, y), GetPixel(narrow.dc, x, y))
            << what << " ROP3 0x" << std::hex << rop << std::dec << " at " << x << "," << y;
  };
  for (HDC dc : {wide.dc, narrow.dc}) {
    SetTextColor(dc, RGB(200, 30, 90));
    SetBkColor(dc, RGB(17, 240, 64));
  }
  // Mono to colour, every code that reads no pattern.
  for (int rop = 0; rop < 256; ++rop) {
    if ((rop >> 4) != (rop & 0x0F)) continue;
    scramble(wide.dc);
    scramble(narrow.dc);
    for (HDC dc : {wide.dc, narrow.dc})
      ASSERT_TRUE(BitBlt(dc, 3, 1, 37, 11, mono.dc, 5, 2, static_cast<DWORD>(rop) << 16));
    expectSame("mono to colour", rop);
  }
  // Colour to mono: each colour source into a copy of the same mono bits.
  Canvas toMono(kW, kH, 1), reference(kW, kH, 1);
  scramble(wide.dc);
  scramble(narrow.dc);
  // The background colour is that of some of the source's pixels (the
  // pattern repeats every 256 / gcd steps), which become 1.
  for (HDC dc : {wide.dc, narrow.dc}) SetBkColor(dc, Scrambled(9, 4));
  for (int rop = 0; rop < 256; ++rop) {
    if ((rop >> 4) != (rop & 0x0F)) continue;
    for (HDC dc : {toMono.dc, reference.dc}) BitBlt(dc, 0, 0, kW, kH, mono.dc, 0, 0, SRCCOPY);
    ASSERT_TRUE(BitBlt(toMono.dc, 3, 1, 37, 11, wide.dc, 6, 2, static_cast<DWORD>(rop) << 16));
    ASSERT_TRUE(BitBlt(reference.dc, 3, 1, 37, 11, narrow.dc, 6, 2, static_cast<DWORD>(rop) << 16));
    int ones = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(GetPixel(toMono.dc, x, y), GetPixel(reference.dc, x, y))
            << "colour to mono ROP3 0x" << std::hex << rop << std::dec << " at " << x << "," << y;
        ones += GetPixel(toMono.dc, x, y) != 0;
      }
    if (rop == 0xCC) {
      EXPECT_GT(ones, 0);
    }
  }
  // A 32-bpp pattern of 5 x 3, a mono one of 8 x 8 and a hatch, from an
  // origin of their own.
  Canvas tile(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(tile.dc, x, y, Scrambled(x + 20, y + 30));
  SelectObject(tile.dc, tile.old);
  HBITMAP monoTile = CreateBitmap(8, 8, 1, 1, nullptr);
  {
    HDC tdc = CreateCompatibleDC(nullptr);
    HGDIOBJ told = SelectObject(tdc, monoTile);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) SetPixel(tdc, x, y, (x * y + x) % 3 ? RGB(255, 255, 255) : 0);
    SelectObject(tdc, told);
    DeleteDC(tdc);
  }
  const HBRUSH brushes[] = {CreatePatternBrush(tile.bitmap), CreatePatternBrush(monoTile),
                            CreateHatchBrush(HS_DIAGCROSS, RGB(5, 6, 250))};
  SelectObject(tile.dc, tile.bitmap);
  for (HBRUSH brush : brushes) {
    ASSERT_NE(brush, nullptr);
    scramble(wide.dc);
    scramble(narrow.dc);
    RECT box{2, 1, 43, 13};
    for (HDC dc : {wide.dc, narrow.dc}) {
      SetBrushOrgEx(dc, 3, 2, nullptr);
      ASSERT_TRUE(FillRect(dc, &box, brush));
    }
    expectSame("pattern fill", 0xF0);
    DeleteObject(brush);
  }
  DeleteObject(monoTile);
}

// A stretched or mirrored raster operation into 32 bpp (a row of source
// values made once and combined word by word) gives the pixels of the
// pixel-by-pixel path into 24 bpp, from 32-bpp, 24-bpp and mono sources,
// enlarged, reduced, mirrored and reaching past the source's edge.
TEST_F(GdiRasterTest, StretchedRowsMatchThePixelByPixelPath) {
  constexpr int kW = 45, kH = 14;
  Canvas wide(kW, kH), colour(kW, kH), mono(kW, kH, 1);
  Section24 narrow(kW, kH), section(kW, kH);
  ASSERT_NE(narrow.bitmap, nullptr);
  ASSERT_NE(section.bitmap, nullptr);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      SetPixel(mono.dc, x, y, ((x * 7 + y * 3) % 5 < 2) ? RGB(255, 255, 255) : 0);
      SetPixel(colour.dc, x, y, Scrambled(x + 3, y + 11));
      SetPixel(section.dc, x, y, Scrambled(x + 17, y + 5));
    }
  for (HDC dc : {wide.dc, narrow.dc}) {
    SetTextColor(dc, RGB(200, 30, 90));
    SetBkColor(dc, RGB(17, 240, 64));
  }
  struct Geometry {
    int xd, yd, wd, hd, xs, ys, ws, hs;
  };
  const Geometry geometries[] = {
      {3, 1, 37, 11, 5, 2, 25, 7},     // enlarged about 1.5 times
      {2, 2, 20, 9, 1, 0, 41, 14},     // reduced
      {40, 12, -33, -10, 4, 1, 30, 9}, // mirrored both ways
      {0, 0, 45, 14, 30, 8, 30, 9},    // half of it past the source's edge
  };
  const struct {
    const char* name;
    HDC dc;
  } sources[] = {{"32 bpp", colour.dc}, {"24 bpp", section.dc}, {"mono", mono.dc}};
  for (const auto& source : sources)
    for (const Geometry& g : geometries)
      for (int rop = 0; rop < 256; rop += 17) {
        for (HDC dc : {wide.dc, narrow.dc}) {
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) SetPixel(dc, x, y, Scrambled(x, y));
          ASSERT_TRUE(StretchBlt(dc, g.xd, g.yd, g.wd, g.hd, source.dc, g.xs, g.ys, g.ws, g.hs,
                                 static_cast<DWORD>(rop) << 16));
        }
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            ASSERT_EQ(GetPixel(wide.dc, x, y), GetPixel(narrow.dc, x, y))
                << source.name << " ROP3 0x" << std::hex << rop << std::dec << " into " << g.xd << "," << g.yd
                << " at " << x << "," << y;
      }
}

TEST_F(GdiRasterTest, ShapesAreAliasedWithExclusiveRightAndBottomEdges) {
  Canvas c(10, 10);
  c.Fill(RGB(255, 255, 255));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(c.dc, red);
  EXPECT_TRUE(Rectangle(c.dc, 1, 1, 5, 5));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 0));  // the black pen's outline
  EXPECT_EQ(GetPixel(c.dc, 4, 4), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(255, 255, 255));
  RECT r{6, 6, 8, 8};
  EXPECT_EQ(FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_WINDOWTEXT + 1)), 1);
  EXPECT_EQ(GetPixel(c.dc, 7, 7), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 8, 8), RGB(255, 255, 255));
  MoveToEx(c.dc, 0, 9, nullptr);
  LineTo(c.dc, 4, 9);
  EXPECT_EQ(GetPixel(c.dc, 3, 9), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 4, 9), RGB(255, 255, 255));  // the last point is not drawn
  SelectObject(c.dc, oldBrush);
  DeleteObject(red);
}

TEST_F(GdiRasterTest, DibTransfersKeepTheirRowsAndColours) {
  // An 8-bpp bottom-up DIB with a two-colour table, into a 32-bpp bitmap.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  *h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  table[0] = RGBQUAD{0, 0, 255, 0};  // red
  table[1] = RGBQUAD{255, 0, 0, 0};  // blue
  const BYTE bits[8] = {0, 1, 0, 0, /* bottom row */ 1, 1, 1, 0 /* top row */};
  HBITMAP b = CreateBitmap(3, 2, 1, 32, nullptr);
  ASSERT_EQ(SetDIBits(nullptr, b, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
  // Back out as a top-down 24-bpp DIB.
  BITMAPINFO out{};
  out.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BYTE back[2 * 12] = {};
  SelectObject(dc, old);
  ASSERT_EQ(GetDIBits(dc, b, 0, 2, back, &out, DIB_RGB_COLORS), 2);
  EXPECT_EQ(back[0], 255);  // top-left blue: B G R
  EXPECT_EQ(back[2], 0);
  EXPECT_EQ(back[12 + 2], 255);  // bottom-left red
  // The header asked with no bit count reports the bitmap's format.
  BITMAPINFO query{};
  query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  EXPECT_NE(GetDIBits(dc, b, 0, 2, nullptr, &query, DIB_RGB_COLORS), 0);
  EXPECT_EQ(query.bmiHeader.biBitCount, 32);
  EXPECT_EQ(query.bmiHeader.biWidth, 3);
  // StretchDIBits draws a DIB scaled.
  HBITMAP big = CreateBitmap(6, 4, 1, 32, nullptr);
  SelectObject(dc, big);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 6, 4, 0, 0, 3, 2, bits, reinterpret_cast<BITMAPINFO*>(info.data()),
                          DIB_RGB_COLORS, SRCCOPY),
            2);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 3), RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);
  DeleteObject(big);
}

TEST_F(GdiRasterTest, DibSectionsShareTheirBits) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(bits, nullptr);
  static_cast<DWORD*>(bits)[1] = 0x00123456;  // top row, second pixel
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x12, 0x34, 0x56));
  DIBSECTION ds{};
  EXPECT_EQ(GetObjectW(section, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biHeight, -2);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(section);
}

TEST_F(GdiRasterTest, BadOrHugeBitmapsAreRefused) {
  struct Case {
    const char* name;
    BITMAPINFOHEADER header;
  };
  for (const Case& c : {
           Case{"huge", {sizeof(BITMAPINFOHEADER), 100000, 100000, 1, 32, BI_RGB, 0, 0, 0, 0, 0}},
           Case{"overflowing height", {sizeof(BITMAPINFOHEADER), 16, static_cast<LONG>(0x80000000), 1, 32, BI_RGB, 0, 0, 0, 0, 0}},
           Case{"zero width", {sizeof(BITMAPINFOHEADER), 0, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0}},
           Case{"odd bit count", {sizeof(BITMAPINFOHEADER), 4, 4, 1, 7, BI_RGB, 0, 0, 0, 0, 0}},
           Case{"too many colours", {sizeof(BITMAPINFOHEADER), 4, 4, 1, 4, BI_RGB, 0, 0, 0, 17, 0}},
           Case{"compressed", {sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RLE8, 0, 0, 0, 0, 0}},
           Case{"bad header size", {20, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0}},
       }) {
    SCOPED_TRACE(c.name);
    BITMAPINFO bi{};
    bi.bmiHeader = c.header;
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_NE(GetLastError(), 0u);
  }
  EXPECT_EQ(CreateBitmap(70000, 70000, 1, 32, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 5), nullptr);
  // The hook fails the second creation from now.
  qvplat::test::FailBitmapCreation(1);
  HBITMAP first = CreateCompatibleBitmap(dc, 2, 2);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 2, 2), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HBITMAP third = CreateCompatibleBitmap(dc, 2, 2);
  EXPECT_NE(third, nullptr);
  DeleteObject(first);
  DeleteObject(third);
  DeleteDC(dc);
}

// Writes a BMP file of raw bytes into the system root.
std::u16string WriteBmp(const std::string& root, const std::vector<BYTE>& bytes) {
  const std::string path = root + "/drive_c/bad.bmp";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return u"C:\\bad.bmp";
}

TEST_F(GdiRasterTest, LoadImageChecksTheFileAgainstItsHeader) {
  std::ifstream in(SourceRoot() + "/tests/platform/gdi_magenta.bmp", std::ios::binary);
  std::vector<BYTE> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 60u);
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"cut pixels", std::vector<BYTE>(good.begin(), good.end() - 10)});
  cases.push_back({"cut header", std::vector<BYTE>(good.begin(), good.begin() + 30)});
  auto offset = good;
  offset[10] = 0xFF;
  offset[11] = 0xFF;
  cases.push_back({"offset past the end", offset});
  auto height = good;
  height[14 + 8] = 0xFF;
  height[14 + 9] = 0xFF;
  height[14 + 10] = 0x00;
  cases.push_back({"taller than its data", height});
  auto magic = good;
  magic[0] = 'X';
  cases.push_back({"not a BMP", magic});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = WriteBmp(Root(), c.bytes);
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_NE(GetLastError(), 0u);
  }
  // The good file, as a DIB section of its own format and stretched.
  HBITMAP section = static_cast<HBITMAP>(
      LoadImageW(nullptr, Fixture().c_str(), IMAGE_BITMAP, 20, 12, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_NE(section, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(section, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(ds.dsBm.bmWidth, 20);
  DeleteObject(section);
}

}  // namespace
}  // namespace prntest
