// The sequential loader of a bitmap watermark: core and info headers, the
// colour table, the density and grey passes, and files that are not sound.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "tests/support/platform_fixture.h"
#include "ui/docevent/overlay/overlaybitmap.h"

namespace {

using OvBytes = std::vector<uint8_t>;

void OvPut(OvBytes& b, size_t at, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP with a 12- or 40-byte header; table entry i is (i, 2i, 3i) in
// (R, G, B); pixels are `fill`.
OvBytes OvBmp(uint32_t headerSize, int width, int height, uint16_t bits, uint32_t colours, uint8_t fill) {
  const size_t entryBytes = headerSize == 12 ? 3 : 4;
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t offBits = 14 + headerSize + entryBytes * colours;
  OvBytes b(offBits + stride * height, fill);
  std::fill(b.begin(), b.begin() + static_cast<long>(offBits), 0);
  b[0] = 'B';
  b[1] = 'M';
  OvPut(b, 2, static_cast<uint32_t>(b.size()), 4);
  OvPut(b, 10, static_cast<uint32_t>(offBits), 4);
  OvPut(b, 14, headerSize, 4);
  if (headerSize == 12) {
    OvPut(b, 18, width, 2);
    OvPut(b, 20, height, 2);
    OvPut(b, 22, 1, 2);
    OvPut(b, 24, bits, 2);
  } else {
    OvPut(b, 18, width, 4);
    OvPut(b, 22, height, 4);
    OvPut(b, 26, 1, 2);
    OvPut(b, 28, bits, 2);
    OvPut(b, 46, bits <= 8 && colours == (1u << bits) ? 0 : colours, 4);
  }
  for (uint32_t i = 0; i < colours; ++i) {
    uint8_t* e = b.data() + 14 + headerSize + entryBytes * i;
    e[0] = static_cast<uint8_t>(3 * i);
    e[1] = static_cast<uint8_t>(2 * i);
    e[2] = static_cast<uint8_t>(i);
  }
  return b;
}

class OverlayBitmapTest : public prntest::PlatformTest {
 protected:
  std::u16string Save(const OvBytes& bytes) {
    const std::string host = Root() + "/overlay" + std::to_string(++files_) + ".bmp";
    std::ofstream(host, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return qvplat::WindowsPath(host);
  }
  // The loaded block's bytes.
  OvBytes Load(const OvBytes& file, bool mono = false, int16_t density = 100) {
    HGLOBAL block = Qvpf::LoadOverlayBitmap(Save(file), mono, density);
    if (block == nullptr) return {};
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    OvBytes out(data, data + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
  }

 private:
  int files_ = 0;
};

TEST_F(OverlayBitmapTest, InfoAndCoreHeadersLoad) {
  // 8 bits, a full table, 3 x 2: rows of 4 bytes.
  OvBytes block = Load(OvBmp(40, 3, 2, 8, 256, 7));
  ASSERT_EQ(block.size(), 40u + 1024 + 8);
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
  EXPECT_EQ(header->biSizeImage, 8u);
  EXPECT_EQ(header->biClrUsed, 256u);
  EXPECT_EQ(block[40 + 4 * 5 + 2], 5);  // entry 5's red
  EXPECT_EQ(block[40 + 1024], 7);

  // A core header with RGB triples becomes a 40-byte header with quads.
  block = Load(OvBmp(12, 9, 1, 1, 2, 0xFF));
  ASSERT_EQ(block.size(), 40u + 8 + 4);
  header = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
  EXPECT_EQ(header->biSize, 40u);
  EXPECT_EQ(header->biWidth, 9);
  EXPECT_EQ(header->biBitCount, 1);
  EXPECT_EQ(header->biClrUsed, 2u);
  EXPECT_EQ(header->biClrImportant, 2u);
  EXPECT_EQ(block[40 + 4 + 0], 3);  // entry 1: blue 3, green 2, red 1
  EXPECT_EQ(block[40 + 4 + 2], 1);
}

TEST_F(OverlayBitmapTest, DensityAndGreyPasses) {
  EXPECT_EQ(Qvpf::OverlayLighten(0, 50), 127);
  EXPECT_EQ(Qvpf::OverlayLighten(0, 0), 255);
  EXPECT_EQ(Qvpf::OverlayLighten(77, 100), 77);
  EXPECT_EQ(Qvpf::OverlayLighten(10, -3000), 255);  // out of range stays a byte
  EXPECT_EQ(Qvpf::OverlayGrey(255, 255, 255), 255);

  // 24 bits, no table: the pixels are lightened, then turned grey.
  OvBytes file = OvBmp(40, 2, 1, 24, 0, 0);
  file[file.size() - 8 + 2] = 200;  // first pixel's red
  OvBytes block = Load(file, true, 50);
  ASSERT_EQ(block.size(), 40u + 8);
  const uint8_t grey = Qvpf::OverlayGrey(227, 127, 127);
  EXPECT_EQ(block[40], grey);
  EXPECT_EQ(block[41], grey);
  EXPECT_EQ(block[42], grey);
  EXPECT_EQ(block[43], 127);  // second pixel, black lightened

  // A table is turned grey first, then lightened.
  block = Load(OvBmp(40, 1, 1, 8, 256, 0), true, 0);
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(block[40 + 4 * 9], 255);
}

TEST_F(OverlayBitmapTest, FilesThatAreNotSoundGiveNothing) {
  std::vector<OvBytes> bad;
  OvBytes f = OvBmp(40, 4, 4, 24, 0, 1);
  f[0] = 'X';
  bad.push_back(f);
  f = OvBmp(40, 4, 4, 24, 0, 1);
  OvPut(f, 14, 20, 4);  // header size
  bad.push_back(f);
  f = OvBmp(40, 4, 4, 8, 256, 1);
  OvPut(f, 46, 300, 4);  // more colours than 8 bits hold
  bad.push_back(f);
  f = OvBmp(40, 4, 4, 24, 0, 1);
  OvPut(f, 34, 0x7FFFFFFF, 4);  // biSizeImage beyond the file
  bad.push_back(f);
  f = OvBmp(40, 4, 4, 24, 0, 1);
  OvPut(f, 34, 4, 4);  // smaller than the rows need
  bad.push_back(f);
  f = OvBmp(40, 4, 4, 24, 0, 1);
  OvPut(f, 10, 0xFFFFFF00u, 4);  // pixels beyond the file
  bad.push_back(f);
  f = OvBmp(40, 4, 4, 24, 0, 1);
  OvPut(f, 22, 0x80000000u, 4);  // height
  bad.push_back(f);
  f = OvBmp(40, 4, 4, 24, 0, 1);
  f.resize(f.size() - 1);  // cut short
  bad.push_back(f);
  bad.push_back(OvBytes{'B', 'M', 0, 0});
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_TRUE(Load(bad[i]).empty()) << i;
  EXPECT_EQ(Qvpf::LoadOverlayBitmap(u"C:\\no\\such.bmp", false, 100), nullptr);
}

}  // namespace
