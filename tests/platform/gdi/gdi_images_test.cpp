// Pictures from a module's resources: bitmaps, icons with their masks, and
// image lists.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

// Loads pictures from a module mapped as data and from .bmp files written on the spot, then
// selects each result into a memory DC and reads pixels back. SetUp takes the live GDI object
// count once the module is loaded, and TearDown compares it before the module goes. A test
// therefore has to delete what it creates, and put a DC's old bitmap back before deleting the one
// it used.
class GdiImagesTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Mapped as data, the module runs no code of its own; the handle serves only to find
    // resources.
    module_ = LoadLibraryExW(qvplat::WindowsPath(std::string(QV_FIXTURE_DIR) + "/qvmodres.dll").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    baseline_ = qvplat::test::GdiObjectCount();
  }
  void TearDown() override {
    EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline_);
    FreeLibrary(module_);
    PlatformTest::TearDown();
  }
  HMODULE module_ = nullptr;
  size_t baseline_ = 0;
};

TEST_F(GdiImagesTest, BitmapResourcesLoadAsScreenBitmaps) {
  // Bitmap 10: 8 x 8, 8 bpp, red, green, blue and white quadrants.
  HBITMAP b = LoadBitmapW(module_, MAKEINTRESOURCEW(10));
  ASSERT_NE(b, nullptr) << GetLastError();
  BITMAP bm{};
  GetObjectW(b, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  // The quadrants are 4 pixels wide and high, so 1 falls in the first half (0 to 3) and 6 in the
  // second (4 to 7).
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 6, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 1, 6), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 6, 6), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);
  // LR_CREATEDIBSECTION keeps the resource's 8 bits a pixel where LoadBitmapW converted to 32.
  // Zero width and height ask for the picture's own size.
  HANDLE section = LoadImageW(module_, MAKEINTRESOURCEW(10), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  ASSERT_NE(section, nullptr);
  GetObjectW(section, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  DeleteObject(section);
  EXPECT_EQ(LoadBitmapW(module_, MAKEINTRESOURCEW(11)), nullptr);
  // 99 is no image type, so even a bitmap that loads above gives null.
  EXPECT_EQ(LoadImageW(module_, MAKEINTRESOURCEW(10), 99, 0, 0, 0), nullptr);
}

// A .bmp file of `bpp` (1 or 4) bits a pixel, `w` x `h`, bottom-up, its
// pixel (x, y) the palette's index (x + 2 * y) mod the palette's size.
std::string PaletteBmp(int bpp, int w, int h, const std::vector<RGBQUAD>& palette) {
  // Rows are padded to 4 bytes: 5 pixels at 4 bpp are 20 bits, (20 + 31) / 32 = 1, so 4 bytes.
  const int stride = ((w * bpp + 31) / 32) * 4;
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof(ih);
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = static_cast<WORD>(bpp);
  // A 4 bpp palette may hold fewer than 16 colours; this count tells a reader how many entries
  // stand before the pixels.
  ih.biClrUsed = static_cast<DWORD>(palette.size());
  std::string bits(static_cast<size_t>(stride * h), '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int index = (x + 2 * y) % static_cast<int>(palette.size());
      // Row y is stored as row h - 1 - y: with 3 rows and a stride of 4, the top row starts at
      // byte 8.
      char& byte = bits[static_cast<size_t>((h - 1 - y) * stride + x * bpp / 8)];
      // The leftmost pixel takes the high bits: at 4 bpp, x = 0 shifts by 4 and x = 1 by 0. Or-ing
      // works because the bytes start at zero.
      byte = static_cast<char>(byte | (index << (8 - bpp - (x * bpp) % 8)));
    }
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  // Seven colours put the pixels at 14 + 40 + 28 = 82.
  fh.bfOffBits = static_cast<DWORD>(sizeof(fh) + sizeof(ih) + palette.size() * sizeof(RGBQUAD));
  fh.bfSize = static_cast<DWORD>(fh.bfOffBits + bits.size());
  std::string file(reinterpret_cast<const char*>(&fh), sizeof(fh));
  file.append(reinterpret_cast<const char*>(&ih), sizeof(ih));
  file.append(reinterpret_cast<const char*>(palette.data()), palette.size() * sizeof(RGBQUAD));
  return file + bits;
}

TEST_F(GdiImagesTest, PaletteBitmapsTakeTheScreensFormatPixelByPixel) {
  // RGBQUAD stores blue first, so {0, 0, 255, 0} is red.
  const std::vector<RGBQUAD> palette = {{0, 0, 255, 0},   {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0},
                                        {10, 20, 30, 0}, {0, 0, 0, 0},   {90, 0, 90, 0}};
  for (int bpp : {1, 4}) {
    // A two-colour bitmap stays monochrome: its palette in the other order.
    const std::vector<RGBQUAD> used =
        bpp == 1 ? std::vector<RGBQUAD>{{255, 255, 255, 0}, {0, 0, 0, 0}} : palette;
    const std::u16string name = u"C:\\palette" + std::u16string(1, static_cast<char16_t>(u'0' + bpp)) + u".bmp";
    {
      // The inner block closes the stream, so the file is fully written before LoadImageW opens
      // it.
      std::ofstream out(qvplat::HostPath(name), std::ios::binary);
      out << PaletteBmp(bpp, 5, 3, used);
    }
    // As it is and stretched to twice its size.
    for (int scale : {1, 2}) {
      HANDLE b = LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, 5 * scale, 3 * scale, LR_LOADFROMFILE);
      ASSERT_NE(b, nullptr) << bpp << " " << GetLastError();
      BITMAP bm{};
      GetObjectW(b, sizeof(bm), &bm);
      EXPECT_EQ(bm.bmBitsPixel, bpp == 1 ? 1 : 32);
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, b);
      for (int y = 0; y < 3 * scale; ++y)
        for (int x = 0; x < 5 * scale; ++x) {
          // Dividing by the scale finds the source pixel, so stretching must repeat pixels and not
          // blend them. At scale 2, (7, 3) comes from (3, 1), index (3 + 2) % 7 = 5 in the longer
          // palette.
          const RGBQUAD& q = used[static_cast<size_t>((x / scale + 2 * (y / scale)) % static_cast<int>(used.size()))];
          EXPECT_EQ(GetPixel(dc, x, y), RGB(q.rgbRed, q.rgbGreen, q.rgbBlue)) << bpp << " " << x << "," << y;
        }
      SelectObject(dc, old);
      DeleteDC(dc);
      DeleteObject(b);
    }
  }
}

TEST_F(GdiImagesTest, IconsKeepTheirMasks) {
  HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(20), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(icon, nullptr) << GetLastError();
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 16);
  GetObjectW(info.hbmMask, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // GetIconInfo hands out new bitmaps that belong to the caller; left alive, they would upset the
  // count in TearDown.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  // Drawn over a colour, it covers where its mask is 0.
  HDC dc = CreateCompatibleDC(nullptr);
  // The icon is drawn in columns 0 to 15 and the list's image in 16 to 31. Comparing them needs
  // both halves to start alike, since the canvas shows through where the mask is 1.
  HBITMAP canvas = CreateBitmap(32, 32, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, canvas);
  // Zero sizes without DI_DEFAULTSIZE draw the icon at its own 16 x 16.
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  // An image list takes it, and draws it the same.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_TRUE(ImageList_Draw(list, 0, dc, 16, 0, ILD_TRANSPARENT));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(GetPixel(dc, x, y), GetPixel(dc, x + 16, y)) << x << "," << y;
  // The list holds one image, so index 1 is out of range.
  EXPECT_FALSE(ImageList_Draw(list, 1, dc, 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Destroy(list));
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  EXPECT_TRUE(DestroyIcon(icon));
  // The first call ended the handle, so a second one has to fail.
  EXPECT_FALSE(DestroyIcon(icon));
  // The platform's own icons.
  HICON app = LoadIconW(nullptr, IDI_APPLICATION);
  EXPECT_NE(app, nullptr);
}

TEST_F(GdiImagesTest, ImageListsCutStripsWithAMaskColour) {
  HBITMAP strip = CreateBitmap(8, 4, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, strip);
  // Column 1 gets the mask colour and the others a blue of x * 30, so each column can be told
  // apart: column 2 is 60.
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 4; ++y) SetPixel(dc, x, y, x == 1 ? RGB(255, 0, 255) : RGB(0, 0, x * 30));
  // A bitmap can be in only one DC at a time, so the strip is released before the image list reads
  // it.
  SelectObject(dc, old);
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
  // The result is the index of the first image added; a strip 8 wide cut at 4 gives two.
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  HBITMAP canvas = CreateBitmap(4, 4, 1, 32, nullptr);
  // The returned strip-free default bitmap is already in `old`, which is what goes back at the
  // end.
  SelectObject(dc, canvas);
  RECT r{0, 0, 4, 4};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &r, green);
  DeleteObject(green);
  EXPECT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));  // the mask colour shows through
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 60));
  SelectObject(dc, old);
  ImageList_Destroy(list);
  DeleteObject(canvas);
  DeleteObject(strip);
  DeleteDC(dc);
}

}  // namespace
}  // namespace prntest
