// CBitmap: BMP files of several headers and depths into the 24-bit DIB,
// the checks of the file's fields, and the density, grey and reduction
// passes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/wingdi.h"
#include "tests/support/platform_fixture.h"
#include "ui/drawing/bitmap.h"
#include "ui/drawing/dc.h"
#include "ui/drawing/graphics.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds BMP files in memory, writes them to disk and checks what CBitmap makes of them. MakeBmp
// gives a well-formed file whose pixels all have one value, and Put32 and Put16 place
// little-endian fields in it or damage them later. The tests then load the file through the path
// that Write returns and inspect the resulting DIB with Pixel, or expect both the header reader
// and the class to refuse it. Drawing goes through a CGraphics on a memory DC that the fixture
// sets up.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A BMP of the header size and depth; every pixel index or colour is
// `fill` (for palette files the palette's entry i is grey i).
Bytes MakeBmp(uint32_t headerSize, int width, int height, uint16_t bits, uint32_t colorsUsed, uint8_t fill,
              int32_t pelsPerMeter = 0) {
  // Zero colours used means the full palette of the depth, 256 entries for 8 bits and 2 for 1 bit.
  // Depths above 8 have no palette, whatever colorsUsed says.
  const uint32_t entries = bits <= 8 ? (colorsUsed != 0 ? colorsUsed : 1u << bits) : 0;
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
  // 16 bytes.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t offBits = 14 + headerSize + 4 * entries;
  // The zero fill also sets the fields not written below, so compression stays at 0 (BI_RGB) and
  // the row padding is zero.
  Bytes b(offBits + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(offBits));
  Put32(b, 14, headerSize);
  Put32(b, 18, static_cast<uint32_t>(width));
  // A positive height means that the rows are stored bottom-up.
  Put32(b, 22, static_cast<uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  Put32(b, 38, static_cast<uint32_t>(pelsPerMeter));
  Put32(b, 42, static_cast<uint32_t>(pelsPerMeter));
  Put32(b, 46, colorsUsed);
  for (uint32_t i = 0; i < entries; ++i) {
    // The greys are spread over the whole range, so the last entry is 255: entry 15 of 16 gives 15
    // * 255 / 15. A palette of one entry divides by 1 instead of 0.
    const auto g = static_cast<uint8_t>(i * 255 / (entries > 1 ? entries - 1 : 1));
    b[14 + headerSize + 4 * i] = g;
    b[14 + headerSize + 4 * i + 1] = g;
    b[14 + headerSize + 4 * i + 2] = g;
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = b.data() + offBits + y * stride;
    if (bits >= 8) {
      // The same value in every byte makes blue, green and red equal, so a colour pixel is grey
      // too.
      std::memset(row, fill, static_cast<size_t>(width) * bits / 8);
    } else {
      // Sub-byte depths: fill the index into every slot.
      uint8_t packed = 0;
      // The index has to fit the depth, or its upper bits would run into the neighbouring slot. At
      // 1 bit an index of 1 packs to 0xFF.
      for (int k = 0; k < 8 / bits; ++k) packed = static_cast<uint8_t>((packed << bits) | fill);
      std::memset(row, packed, (static_cast<size_t>(width) * bits + 7) / 8);
    }
  }
  return b;
}

class DrawingBitmapTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    memoryDc = CreateCompatibleDC(nullptr);
    dc = std::make_unique<Qvpf::CPaintDC>(memoryDc, nullptr);
    graphics = std::make_unique<Qvpf::CGraphics>(*dc);
  }
  void TearDown() override {
    // The graphics object was made on the paint DC and that one on the memory DC, so they go in
    // reverse order.
    graphics.reset();
    dc.reset();
    DeleteDC(memoryDc);
    PlatformTest::TearDown();
  }
  std::u16string Write(const Bytes& bytes) {
    // The counter gives each bitmap of a test its own file, so a later one does not overwrite an
    // earlier one.
    const std::string host = Root() + "/mark" + std::to_string(++files) + ".bmp";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the path is used.
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return qvplat::WindowsPath(host);
  }
  // The row number counts rows as they lie in memory, and the three bytes of a pixel are blue,
  // green and red.
  const uint8_t* Pixel(const Qvpf::CBitmap& bitmap, int x, int y) {
    return bitmap.Image().bits + static_cast<size_t>(y) * Qvpf::CBitmap::Stride(bitmap.Width()) + 3 * x;
  }

  HDC memoryDc = nullptr;
  std::unique_ptr<Qvpf::CPaintDC> dc;
  std::unique_ptr<Qvpf::CGraphics> graphics;
  int files = 0;
};

TEST_F(DrawingBitmapTest, LoadsHeadersAndDepthsIntoA24BitDib) {
  // With 8 bits and no colour count the palette has 256 entries, so index 255 is white; with 16
  // colours index 15 is white already.
  const struct {
    uint32_t headerSize;
    uint16_t bits;
    uint32_t colorsUsed;
    uint8_t fill;
    uint16_t palette;
    uint8_t grey;  // the colour every pixel ends as
  } cases[] = {
      {40, 24, 0, 0x80, 0, 0x80},   {108, 24, 0, 0x40, 0, 0x40},  {124, 24, 0, 0x20, 0, 0x20},
      {40, 32, 0, 0x90, 0, 0x90},   {40, 8, 0, 255, 256, 255},    {40, 8, 16, 15, 16, 255},
      {124, 8, 16, 15, 16, 255},    {40, 4, 0, 0, 16, 0},         {40, 1, 0, 1, 2, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.headerSize) + "/" + std::to_string(c.bits) + "/" + std::to_string(c.colorsUsed));
    Qvpf::CBitmap bitmap(Write(MakeBmp(c.headerSize, 5, 3, c.bits, c.colorsUsed, c.fill)));
    ASSERT_TRUE(bitmap.Load());
    ASSERT_TRUE(bitmap.IsLoaded());
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.PaletteCount(), c.palette);
    // These files give no density, and 3780 pixels per metre, about 96 dots per inch, takes its
    // place. The file with 11811 at the end shows that a given value is kept.
    EXPECT_EQ(bitmap.XPelsPerMeter(), 3780);
    const BITMAPINFOHEADER& header = *bitmap.Image().header;
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biBitCount, 24);
    // 15 bytes of pixels are padded to 16 in each of the 3 rows.
    EXPECT_EQ(header.biSizeImage, 16u * 3);
    // Whatever header the file had, the block has a 40-byte one, and the pixels start 4 bytes
    // after it.
    EXPECT_EQ(bitmap.Image().bits, reinterpret_cast<const BYTE*>(&header) + 44);
    // The last pixel of the last row is right only if every row was placed with the proper stride.
    const uint8_t* p = Pixel(bitmap, 4, 2);
    EXPECT_EQ(p[0], c.grey);
    EXPECT_EQ(p[2], c.grey);
  }
  Qvpf::CBitmap dense(Write(MakeBmp(40, 2, 2, 24, 0, 1, 11811)));
  ASSERT_TRUE(dense.Load());
  EXPECT_EQ(dense.XPelsPerMeter(), 11811);
}

TEST_F(DrawingBitmapTest, BadFieldsFailBeforeAnythingIsRead) {
  // This file is 134 bytes long: 14 + 40 of headers, 16 palette entries of 4 bytes up to 118, and
  // 4 rows of 4 bytes.
  const Bytes good = MakeBmp(40, 4, 4, 8, 16, 1);
  std::vector<std::pair<const char*, Bytes>> cases;
  // Each case changes a new copy of the good file, so the named damage is the only reason to
  // refuse it.
  auto edit = [&](const char* name, auto change) {
    Bytes b = good;
    change(b);
    cases.emplace_back(name, b);
  };
  edit("not BM", [](Bytes& b) { b[0] = 'X'; });
  edit("core header", [](Bytes& b) { Put32(b, 14, 12); });
  edit("odd header", [](Bytes& b) { Put32(b, 14, 64); });
  edit("zero width", [](Bytes& b) { Put32(b, 18, 0); });
  edit("negative width", [](Bytes& b) { Put32(b, 18, 0xFFFFFFF0u); });
  edit("top-down", [](Bytes& b) { Put32(b, 22, 0xFFFFFFFCu); });
  // At 8 bits this claims 900,000,000 bytes of pixels, far more than the file holds.
  edit("huge", [](Bytes& b) { Put32(b, 18, 30000); Put32(b, 22, 30000); });
  edit("wide beyond the bound", [](Bytes& b) { Put32(b, 18, 40000); });
  edit("zero bits", [](Bytes& b) { Put16(b, 28, 0); });
  edit("odd bits", [](Bytes& b) { Put16(b, 28, 7); });
  edit("palette beyond the depth", [](Bytes& b) { Put32(b, 46, 257); });
  // 200 entries are allowed at 8 bits, but they need 800 bytes, and the whole file has 134.
  edit("palette beyond the file", [](Bytes& b) { Put16(b, 28, 8); Put32(b, 46, 200); });
  // The palette ends at 118, so pixels at 40 would overlap even the header.
  edit("pixels before the palette ends", [](Bytes& b) { Put32(b, 10, 40); });
  // 64 rows of 4 bytes from 118 on would end at 374.
  edit("pixels beyond the file", [](Bytes& b) { Put32(b, 22, 64); });
  edit("compressed", [](Bytes& b) { Put32(b, 30, BI_RLE8); });
  // The cut falls inside the info header, which runs to byte 54.
  Bytes shortFile(good.begin(), good.begin() + 30);
  cases.emplace_back("short header", shortFile);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Qvpf::BmpHeaderInfo info;
    EXPECT_FALSE(Qvpf::ReadBmpHeaders(bytes.data(), bytes.size(), bytes.size(), info));
    Qvpf::CBitmap bitmap(Write(bytes));
    EXPECT_FALSE(bitmap.Load());
    EXPECT_FALSE(bitmap.IsLoaded());
    RECT rect{0, 0, 10, 10};
    // A bitmap that failed to load refuses drawing and conversion instead of working on empty
    // data.
    EXPECT_FALSE(graphics->DrawImage(bitmap, rect));
    EXPECT_FALSE(bitmap.MakeGrey());
  }
  Qvpf::CBitmap missing(u"C:\\nowhere\\mark.bmp");
  EXPECT_FALSE(missing.Load());
}

TEST_F(DrawingBitmapTest, DensityGreyAndReduction) {
  Bytes black = MakeBmp(40, 10, 10, 24, 0, 0);
  Qvpf::CBitmap bitmap(Write(black));
  ASSERT_TRUE(bitmap.Load());
  ASSERT_TRUE(bitmap.ApplyDensity(100));
  EXPECT_EQ(Pixel(bitmap, 9, 9)[1], 0);
  ASSERT_TRUE(bitmap.ApplyDensity(60));
  // Density 60 keeps 60 percent of the distance from white: 255 - 255 * 60 / 100 = 102. The call
  // with 100 before it changed nothing, so this one still starts from black.
  EXPECT_EQ(Pixel(bitmap, 9, 9)[0], 102);
  EXPECT_EQ(Pixel(bitmap, 0, 0)[2], 102);
  // The row padding stays as it was.
  EXPECT_EQ(bitmap.Image().bits[30], 0);

  Bytes colours = MakeBmp(40, 2, 1, 24, 0, 0);
  const size_t off = 14 + 40;
  colours[off + 2] = 255;  // pixel 0 red (B G R)
  colours[off + 3] = 255;  // pixel 1 blue
  Qvpf::CBitmap grey(Write(colours));
  ASSERT_TRUE(grey.Load());
  ASSERT_TRUE(grey.MakeGrey());
  // Red 255 becomes 76 and blue 255 becomes 25, weights of about 0.3 and 0.1. The common blue
  // weight 0.114 would give 29 and fail here.
  EXPECT_EQ(Pixel(grey, 0, 0)[0], 76);
  EXPECT_EQ(Pixel(grey, 0, 0)[2], 76);
  EXPECT_EQ(Pixel(grey, 1, 0)[1], 25);

  // 10 * 0.25 = 2.5 becomes 3. Factors of 0, below 0 or above 1 leave the size alone, and the call
  // still succeeds.
  const struct {
    double factor;
    int size;
  } reductions[] = {{0.25, 3}, {0, 10}, {2, 10}, {-1, 10}, {0.5, 5}};
  for (const auto& r : reductions) {
    Qvpf::CBitmap image(Write(MakeBmp(40, 10, 10, 24, 0, 7)));
    ASSERT_TRUE(image.Load());
    ASSERT_TRUE(image.Reduce(r.factor));
    EXPECT_EQ(image.Width(), r.size) << r.factor;
    EXPECT_EQ(image.Height(), r.size) << r.factor;
    EXPECT_EQ(image.Image().header->biWidth, r.size);
    EXPECT_EQ(image.Image().header->biSizeImage, Qvpf::CBitmap::Stride(r.size) * r.size);
    EXPECT_EQ(Pixel(image, r.size - 1, r.size - 1)[0], 7);
  }
  Qvpf::CBitmap one(Write(MakeBmp(40, 1, 1, 24, 0, 9)));
  ASSERT_TRUE(one.Load());
  // A tenth of one pixel must not become an empty image; each side stays at 1 or more.
  ASSERT_TRUE(one.Reduce(0.1));
  EXPECT_EQ(one.Width(), 1);
  EXPECT_EQ(Pixel(one, 0, 0)[0], 9);
}

TEST_F(DrawingBitmapTest, ScreenDrawingOfTheDib) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{40, 16, 16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A white surface makes any pixel touched outside the target rectangle visible.
  std::memset(bits, 0xFF, 16 * 16 * 4);
  HGDIOBJ old = SelectObject(memoryDc, surface);
  Qvpf::CBitmap bitmap(Write(MakeBmp(40, 2, 2, 24, 0, 0x33)));
  ASSERT_TRUE(bitmap.Load());
  ASSERT_TRUE(graphics->DrawImage(bitmap, RECT{4, 4, 12, 12}));
  EXPECT_EQ(GetPixel(memoryDc, 8, 8), RGB(0x33, 0x33, 0x33));
  EXPECT_EQ(GetPixel(memoryDc, 2, 2), RGB(255, 255, 255));
  // GDI does not delete a bitmap properly while it is selected into a DC, so the old one goes back
  // first.
  SelectObject(memoryDc, old);
  DeleteObject(surface);
}

}  // namespace
