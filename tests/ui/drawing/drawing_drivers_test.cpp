// The byte buffer, the spool buffer, ASCII85 and the exact output of the
// PostScript and PCL XL drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ui/drawing/ascii85.h"
#include "ui/drawing/bytebuffer.h"
#include "ui/drawing/xdriverpcl.h"
#include "ui/drawing/xdriverps.h"

namespace {

using Qvpf::ByteBuffer;
using Qvpf::PathPoint;

// Compares what the drawing back ends write, byte for byte, with expected output. The ByteBuffer
// tests cover growth and failure, the ASCII85 tests cover the code used for image rows, and the
// DriverOutput tests run the PostScript and PCL XL drivers into a CXSpooler. There the buffer is
// created first, SetOutput empties it and connects it, and each drawing call appends to it. Used
// reads by the stored count, so zero bytes inside the data are kept.
std::string Used(const ByteBuffer* buffer) { return std::string(buffer->Text(), buffer->used); }

TEST(DrawingByteBuffer, GrowsByTheRuleAndKeepsAZeroAfterTheData) {
  struct Case {
    // The data and a zero after it must fit: 1023 bytes still do, 1024 do not. The larger
    // capacities equal the old 1024 plus the need rounded up to 1024: 1025 gives 2048 and a total
    // of 3072, and 2501 gives 3072 and a total of 4096.
    uint32_t first;
    uint32_t capacity;
  } cases[] = {{1023, 1024}, {1024, 3072}, {2500, 4096}, {1, 1024}};
  for (const Case& c : cases) {
    ByteBuffer* buffer = nullptr;
    ASSERT_TRUE(ByteBuffer::Create(buffer));
    EXPECT_EQ(buffer->capacity, 1024u);
    EXPECT_EQ(buffer->used, 0u);
    // The block is 12 bytes larger than the capacity.
    EXPECT_EQ(buffer->BlockSize(), 1036u);
    const std::string bytes(c.first, 'x');
    ASSERT_TRUE(ByteBuffer::Append(buffer, bytes.data(), c.first));
    EXPECT_EQ(buffer->capacity, c.capacity) << c.first;
    EXPECT_EQ(buffer->used, c.first);
    EXPECT_EQ(buffer->data[c.first], 0);
    EXPECT_EQ(Used(buffer), bytes);
    ByteBuffer::Free(buffer);
  }
}

TEST(DrawingByteBuffer, FailedGrowthLeavesTheBufferAsItWas) {
  ByteBuffer* buffer = nullptr;
  ASSERT_TRUE(ByteBuffer::Create(buffer));
  ASSERT_TRUE(ByteBuffer::Append(buffer, "abc", 3));
  ByteBuffer* before = buffer;
  // The 5000 bytes below do not fit into 1024, so Append has to allocate and meets this failure.
  Qvpf::bytebuffer_test::FailAllocations(1);
  const std::string big(5000, 'y');
  EXPECT_FALSE(ByteBuffer::Append(buffer, big.data(), 5000));
  EXPECT_EQ(buffer, before);
  EXPECT_EQ(Used(buffer), "abc");
  EXPECT_EQ(buffer->capacity, 1024u);
  ByteBuffer::Free(buffer);

  // A capacity that would pass 32 bits is refused before anything is
  // allocated (the header alone stands for such a buffer).
  ByteBuffer huge{};
  // The capacity is 4294965247, and 4096 more would pass 4294967295. With only 16 bytes free the
  // request cannot be met without growing. The object is a local, so it must never reach Free.
  huge.capacity = UINT32_MAX - 2048;
  huge.used = huge.capacity - 16;
  ByteBuffer* owner = &huge;
  EXPECT_EQ(ByteBuffer::Extend(owner, 4096), nullptr);
  EXPECT_EQ(owner, &huge);
  EXPECT_EQ(huge.used, UINT32_MAX - 2048 - 16);
}

TEST(DrawingByteBuffer, SpoolerOutputIsEmptiedBySetOutput) {
  Qvpf::CXSpooler spooler;
  ASSERT_TRUE(ByteBuffer::Create(spooler.buffer));
  ASSERT_TRUE(ByteBuffer::Append(spooler.buffer, "old", 3));
  Qvpf::CXDriverPS driver;
  driver.SetOutput(&spooler);
  // The old text is dropped by the count and by a zero at the front, so the next write starts at
  // the beginning.
  EXPECT_EQ(spooler.buffer->used, 0u);
  EXPECT_EQ(spooler.buffer->data[0], 0);
  EXPECT_TRUE(driver.WriteString("new"));
  EXPECT_EQ(Used(spooler.buffer), "new");
}

TEST(DrawingAscii85, EncodesGroupsZerosAndTails) {
  // A tail of n bytes gives n + 1 characters. The short form z stands only for a full group of
  // four zeros, so five zero bytes give z and then !! for the single byte left. For 1, 2, 3 the
  // padded value 0x01020300 has the base-85 digits 0, 27, 45 and 30, which are the characters
  // !<N?.
  struct Case {
    std::vector<uint8_t> bytes;
    std::string code;
  } cases[] = {
      {{0, 0, 0, 0}, "z"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "s8W-!"},
      {{'M', 'a', 'n', ' '}, "9jqo^"},
      {{1, 2, 3}, "!<N?"},
      {{0, 0, 0, 0, 0}, "z!!"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // The string is first made as long as the code can get and then cut to the length the encoder
    // returns.
    std::string out(Qvpf::Ascii85Bound(c.bytes.size()), '\0');
    out.resize(Qvpf::Ascii85Encode(c.bytes.data(), c.bytes.size(), out.data()));
    EXPECT_EQ(out, c.code);
  }
}

// The reversed code (the groups taken from the end of the row, four bytes
// at a time) is the code of the bytes reversed, for every length up to a
// few hundred bytes, zero groups at any place among the others, and the largest
// values and exact multiples of 85 x 85.
TEST(DrawingAscii85, ReversedEqualsTheCodeOfTheReversedBytes) {
  // 203 is 50 groups of four and a tail of three bytes.
  std::vector<uint8_t> bytes(203);
  // The fixed seed makes every run use the same bytes, so a failing round can be repeated.
  uint32_t seed = 12345;
  for (int round = 0; round < 40; ++round) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      bytes[i] = static_cast<uint8_t>(seed >> 16);
    }
    // Zero groups (aligned from the end, where the groups are taken) and
    // a 0xFFFFFFFF and a 7225 x 7225 group.
    for (size_t k = 0; k < static_cast<size_t>(round % 5); ++k) {
      // This is a multiple of 4 from 0 to 196, counted from the end, so the four bytes cleared
      // below are just one group of the reversed row. Every fifth round clears none.
      const size_t at = (seed >> (3 * k)) % 50 * 4;
      for (size_t j = 0; j < 4 && at + j < bytes.size(); ++j) bytes[bytes.size() - 1 - at - j] = 0;
    }
    // This and the next block come after the zero groups, which could otherwise wipe out the
    // special values.
    if (round == 1) std::fill(bytes.end() - 4, bytes.end(), 0xFF);
    if (round == 2) {
      // 7225 * 7225 is 85 to the fourth power, so this value has the digits 3, 0, 0, 0, 0. It is
      // stored low byte first, and reading the row backwards turns it into the high-byte-first
      // group the code expects.
      const uint32_t v = 7225u * 7225u * 3u;
      std::memcpy(bytes.data() + bytes.size() - 8, &v, 4);
    }
    for (size_t length : {size_t{0}, size_t{3}, size_t{16}, size_t{17}, size_t{31}, size_t{64}, size_t{99},
                          bytes.size()}) {
      // The part is taken from the end of the row, where the special groups lie, so the shorter
      // lengths meet them too.
      const std::vector<uint8_t> part(bytes.end() - static_cast<ptrdiff_t>(length), bytes.end());
      const std::vector<uint8_t> reversed(part.rbegin(), part.rend());
      std::string code(Qvpf::Ascii85Bound(length), '\0'), expected(Qvpf::Ascii85Bound(length), '\0');
      code.resize(Qvpf::Ascii85EncodeReversed(part.data(), length, code.data()));
      expected.resize(Qvpf::Ascii85Encode(reversed.data(), length, expected.data()));
      ASSERT_EQ(code, expected) << "round " << round << ", " << length << " bytes";
    }
  }
}

class DriverOutput : public ::testing::Test {
 protected:
  // The buffer has to exist before a driver gets the spooler, because SetOutput resets it.
  void SetUp() override { ASSERT_TRUE(ByteBuffer::Create(spooler.buffer)); }
  std::string Text() const { return Used(spooler.buffer); }
  std::vector<uint8_t> Bytes() const {
    return std::vector<uint8_t>(spooler.buffer->data, spooler.buffer->data + spooler.buffer->used);
  }

  Qvpf::CXSpooler spooler;
  // A move-to and three line-tos, the last closing the figure.
  std::vector<PathPoint> box{{10, 20, 6, {}}, {110, 20, 2, {}}, {110, 70, 2, {}}, {10, 70, 3, {}}};
  Qvpf::BrushDescriptor red{0, RGB(255, 0, 0), -1};
};

TEST_F(DriverOutput, PostScriptFillOfARedBox) {
  Qvpf::CXDriverPS driver;
  driver.SetOutput(&spooler);
  // The point types have the values GDI uses: 6 moves, 2 draws a line, 4 is a curve point, and the
  // added bit 1 closes the figure, so the last point with 3 gives both lineto and closepath.
  ASSERT_TRUE(driver.FillPath(nullptr, box.data(), box.size(), &red));
  EXPECT_EQ(Text(),
            "newpath\r\n10 20 moveto 110 20 lineto 110 70 lineto 10 70 lineto closepath\r\n"
            "gsave\r\ninitmatrix\r\n\r\n[/DeviceRGB] setcolorspace\r\n255 255 div 0 255 div 0 255 div setcolor\r\n"
            "fill\r\ngrestore\r\n");
  // Setting the count back throws away the earlier text, so whatever a refused call wrote would
  // show.
  spooler.buffer->used = 0;
  EXPECT_FALSE(driver.FillPath(nullptr, box.data(), 0, &red));
  EXPECT_FALSE(driver.StrokePath(nullptr, nullptr, 3, &red, nullptr));
  EXPECT_EQ(spooler.buffer->used, 0u);
}

TEST_F(DriverOutput, PostScriptStrokeBreaksLinesAfterEveryTwelfthRecord) {
  Qvpf::CXDriverPS driver;
  driver.SetOutput(&spooler);
  std::vector<PathPoint> lines;
  for (int i = 0; i < 12; ++i) lines.push_back(PathPoint{i, i, 2, {}});
  const Qvpf::PenStyle pen{0, 3};
  ASSERT_TRUE(driver.StrokePath(nullptr, lines.data(), lines.size(), &red, &pen));
  const std::string text = Text();
  // rfind with position 0 matches only at the very start of the text.
  EXPECT_EQ(text.rfind("1 setlinejoin\r\n\r\n[/DeviceRGB] setcolorspace\r\n", 0), 0u);
  EXPECT_NE(text.find("3 setlinewidth\r\nnewpath\r\n0 0 lineto "), std::string::npos);
  EXPECT_NE(text.find("11 11 lineto \r\nstroke\r\n"), std::string::npos);

  // A curve (three points) counts as one record.
  spooler.buffer->used = 0;
  // One move and eleven curves are 34 points but twelve records, so the line break must come right
  // after the last curve.
  std::vector<PathPoint> curves{{0, 0, 6, {}}};
  for (int i = 0; i < 11; ++i)
    for (int k = 0; k < 3; ++k) curves.push_back(PathPoint{i, k, 4, {}});
  ASSERT_TRUE(driver.FillPath(nullptr, curves.data(), curves.size(), &red));
  EXPECT_NE(Text().find("10 0 10 1 10 2 curveto \r\ngsave"), std::string::npos);
}

TEST_F(DriverOutput, PostScriptHatchPatterns) {
  Qvpf::CXDriverPS driver;
  driver.SetOutput(&spooler);
  // Each mask has eight bytes, one for each row of the 8 by 8 cell. Style 7 gives a cell that is
  // completely filled.
  const std::pair<int, const char*> cases[] = {{0, "11 88 11 88 11 88 11 88"},
                                               {1, "AA 55 AA 55 AA 55 AA 55"},
                                               {2, "EE 77 EE 77 EE 77 EE 77"},
                                               {7, "FF FF FF FF FF FF FF FF"}};
  for (const auto& [style, mask] : cases) {
    spooler.buffer->used = 0;
    const Qvpf::BrushDescriptor hatch{1, RGB(1, 2, 3), style};
    ASSERT_TRUE(driver.FillPath(nullptr, box.data(), box.size(), &hatch));
    // With PaintType 2 the pattern has no colour of its own, so the three colour values stand
    // before its name at setcolor.
    EXPECT_NE(Text().find(std::string("/specialpattern {<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8] "
                                      "/XStep 8/YStep 8 /PaintProc{ pop 8 8 true [ 1 0 0 1 0 0] {< ") +
                          mask + " >} imagemask}\r\n>>matrix makepattern} def\r\n[/Pattern /DeviceRGB] "
                                 "setcolorspace\r\n1 255 div 2 255 div 3 255 div specialpattern setcolor\r\n"),
              std::string::npos)
        << style;
  }
}

// A 24-bit bottom-up DIB block of the given rows (each row's pixel bytes,
// padded here).
std::vector<uint8_t> Dib(int width, const std::vector<std::vector<uint8_t>>& rowsBottomUp) {
  // A width of 1 gives 4 bytes and a width of 3 gives 12, with 3 bytes of padding after the 9 of
  // the pixels.
  const size_t stride = (3 * static_cast<size_t>(width) + 3) / 4 * 4;
  // The padding is 0xEE and not zero, so a driver that encoded it by mistake would change the
  // expected text.
  std::vector<uint8_t> block(44 + stride * rowsBottomUp.size(), 0xEE);
  BITMAPINFOHEADER header{40, width, static_cast<LONG>(rowsBottomUp.size()), 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(block.data(), &header, 40);
  // Four bytes lie between the header and the pixels, so the pixels start at 44 as they do in a
  // loaded CBitmap.
  std::memset(block.data() + 40, 0, 4);
  for (size_t r = 0; r < rowsBottomUp.size(); ++r)
    std::memcpy(block.data() + 44 + r * stride, rowsBottomUp[r].data(), rowsBottomUp[r].size());
  return block;
}

TEST_F(DriverOutput, PostScriptImageRowsAreReversedAndEncodedPerRow) {
  Qvpf::CXDriverPS driver;
  driver.SetOutput(&spooler);
  // The output moves to the right edge, 400, and scales by -300 and 150, the width with its sign
  // turned and the height.
  const RECT rect{100, 200, 400, 350};
  {
    // One zero row of four bytes' worth would be z; a 1-pixel row is 3 bytes.
    auto block = Dib(1, {{1, 2, 3}});
    const Qvpf::ImageRef image{reinterpret_cast<BITMAPINFOHEADER*>(block.data()), block.data() + 44};
    ASSERT_TRUE(driver.DrawImage(nullptr, &rect, &image, 0, SRCCOPY));
    const std::string text = Text();
    EXPECT_EQ(text.rfind("%%DrawWatermark\r\ngsave\r\n/wmstrarray 1 array def\r\n/loadimage { 0 1 1 1 sub { "
                         "/imageline exch def\r\nwmstrarray imageline\r\ncurrentfile /ASCII85Decode filter 3  string "
                         "readstring pop put } for } bind def\r\nloadimage\r\n",
                         0),
              0u);
    // Reversing a row turns blue, green, red into red, green, blue but also puts the last pixel
    // first. The negative x scale mirrors the image and so sets the pixels right again; a change
    // to one of the two needs the other.
    const uint8_t reversed[] = {3, 2, 1};
    char code[8];
    const size_t n = Qvpf::Ascii85Encode(reversed, 3, code);
    EXPECT_EQ(n, 4u);
    EXPECT_NE(text.find("loadimage\r\n" + std::string(code, n) + "~>\r\n/line 0 def /imagedata { line 1 lt"),
              std::string::npos);
    EXPECT_NE(text.find("/DeviceRGB setcolorspace\r\n400 200 translate -300 150 scale\r\n/imageHeight 1 def\r\n"
                        "/imageWidth 1 def\r\n/WMBmpDict 12 dict def\r\n"),
              std::string::npos);
    // The closing text compared here is 31 characters long, line ends included.
    EXPECT_EQ(text.substr(text.size() - 31), "end\r\nWMBmpDict image grestore\r\n");
  }
  {
    // Width 3 (stride 12): 9 pixel bytes a row, the top row first, no
    // padding; a row of zeros whose groups are all zero is z.
    spooler.buffer->used = 0;
    std::vector<uint8_t> top{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<uint8_t> zero(9, 0);
    // The rows are given from the bottom up, so the row called top is the last in memory and must
    // come first in the output.
    auto block = Dib(3, {zero, top});
    const Qvpf::ImageRef image{reinterpret_cast<BITMAPINFOHEADER*>(block.data()), block.data() + 44};
    ASSERT_TRUE(driver.DrawImage(nullptr, &rect, &image, 0, SRCCOPY));
    const uint8_t reversed[] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    char code[16];
    const std::string topCode(code, Qvpf::Ascii85Encode(reversed, 9, code));
    // Nine zero bytes are two full groups, zz, and a tail of one byte, !!. Each row ends with its
    // own ~>, so no group runs across two rows.
    EXPECT_NE(Text().find("loadimage\r\n" + topCode + "~>zz!!~>\r\n"), std::string::npos);
  }
  {
    // Only 24-bit images.
    spooler.buffer->used = 0;
    auto block = Dib(1, {{1, 2, 3}});
    // The image refers to the header inside the block, so this change reaches the driver without a
    // new ImageRef.
    reinterpret_cast<BITMAPINFOHEADER*>(block.data())->biBitCount = 32;
    const Qvpf::ImageRef image{reinterpret_cast<BITMAPINFOHEADER*>(block.data()), block.data() + 44};
    EXPECT_FALSE(driver.DrawImage(nullptr, &rect, &image, 0, SRCCOPY));
    Qvpf::CXDriverPCL pcl;
    pcl.SetOutput(&spooler);
    // With the depth back at 24 the PCL XL driver still refuses, so its refusal does not depend on
    // the depth.
    reinterpret_cast<BITMAPINFOHEADER*>(block.data())->biBitCount = 24;
    EXPECT_FALSE(pcl.DrawImage(nullptr, &rect, &image, 0, SRCCOPY));
    EXPECT_EQ(spooler.buffer->used, 0u);
  }
}

TEST_F(DriverOutput, PclXlFillOfARedBox) {
  Qvpf::CXDriverPCL driver;
  driver.SetOutput(&spooler);
  ASSERT_TRUE(driver.FillPath(nullptr, box.data(), box.size(), &red));
  // Each attribute is a type tag, the value with its low byte first, 0xF8 and the attribute's
  // number; the operator follows its attributes. 0xC0 is a byte, 0xC1 a 16-bit number, 0xC8 an
  // array and 0xD3 a pair of signed 16-bit coordinates.
  const std::vector<uint8_t> expected{
      0xC0, 0x02, 0xF8, 0x03, 0x6A,                          // SetColorSpace eRGB
      0xC1, 0x02, 0x00, 0xF8, 0x4B, 0x7A,                    // SetPenWidth 2
      0xC8, 0xC0, 0x03, 0xFF, 0x00, 0x00, 0xF8, 0x0B, 0x79,  // SetPenSource
      0xC8, 0xC0, 0x03, 0xFF, 0x00, 0x00, 0xF8, 0x0B, 0x63,  // SetBrushSource
      0x85,                                                  // NewPath
      0xD3, 10, 0, 20, 0, 0xF8, 0x4C, 0x6B,                  // SetCursor
      0xD3, 110, 0, 20, 0, 0xF8, 0x4C, 0x9B,                 // LinePath
      0xD3, 110, 0, 70, 0, 0xF8, 0x4C, 0x9B,
      0xD3, 10, 0, 70, 0, 0xF8, 0x4C, 0x9B,
      0x84,                                                  // CloseSubPath
      0x86};                                                 // PaintPath
  EXPECT_EQ(Bytes(), expected);
}

TEST_F(DriverOutput, PclXlStrokeCurvesAndNullBrush) {
  Qvpf::CXDriverPCL driver;
  driver.SetOutput(&spooler);
  // The values test signs and byte order: -1 must come out as FF FF, 0x1234 as 34 12, and the pen
  // width 300 as 2C 01.
  const std::vector<PathPoint> curve{{-1, 0, 6, {}}, {1, 2, 4, {}}, {3, 4, 4, {}}, {0x1234, 6, 4, {}}};
  const Qvpf::PenStyle pen{0, 300};
  ASSERT_TRUE(driver.StrokePath(nullptr, curve.data(), curve.size(), &red, &pen));
  // A stroke sets a null brush, C0 00 F8 04 63, so that the figure is not filled. The three curve
  // points become three attributes of a single operator, 0x93, and no 0x84 follows because no
  // point has the closing bit.
  const std::vector<uint8_t> expected{
      0xC0, 0x02, 0xF8, 0x03, 0x6A, 0xC1, 0x2C, 0x01, 0xF8, 0x4B, 0x7A, 0xC8, 0xC0, 0x03, 0xFF, 0x00, 0x00,
      0xF8, 0x0B, 0x79, 0xC0, 0x00, 0xF8, 0x04, 0x63, 0x85, 0xD3, 0xFF, 0xFF, 0, 0, 0xF8, 0x4C, 0x6B,
      0xD3, 1, 0, 2, 0, 0xF8, 0x51, 0xD3, 3, 0, 4, 0, 0xF8, 0x52, 0xD3, 0x34, 0x12, 6, 0, 0xF8, 0x45, 0x93,
      0x86};
  EXPECT_EQ(Bytes(), expected);
}

TEST_F(DriverOutput, PrinterResolutionIsTheDevmodePrintQuality) {
  DEVMODEW devmode{};
  devmode.dmPrintQuality = 600;
  Qvpf::DrawingTarget target{nullptr, &devmode, nullptr};
  // The 7 is a marker: it is replaced on success and must survive a refused call.
  int32_t res[2] = {7, 7};
  Qvpf::CXDriverPS ps;
  EXPECT_TRUE(ps.GetResolution(&target, res));
  EXPECT_EQ(res[0], 600);
  EXPECT_EQ(res[1], 600);
  Qvpf::CXDriverPCL pcl;
  Qvpf::DrawingTarget none{};
  res[0] = res[1] = 7;
  // A target without a DEVMODE and a null target are both refused, and the result is left alone.
  EXPECT_FALSE(pcl.GetResolution(&none, res));
  EXPECT_FALSE(pcl.GetResolution(nullptr, res));
  EXPECT_EQ(res[0], 7);
}

}  // namespace
