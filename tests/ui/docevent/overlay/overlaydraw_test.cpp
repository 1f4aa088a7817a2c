// Drawing the page overlays of a Unidrv printer: the text plan (places,
// grids, borders and the offsets told to the renderer), text and bitmaps
// drawn on a memory DC, and the Unidrv watermark reader.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/winfile.h"
#include "platform/wingdi.h"
#include "platform/winsys.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/support/platform_fixture.h"
#include "ui/docevent/overlay/overlaydraw.h"

namespace {

using Qvpf::OverlayDrawContext;
using Qvpf::OverlayTextCopy;
using Qvpf::OverlayTextPlan;

// A renderer that records the offsets it is told and answers `result`.
struct OdRenderer {
  std::vector<POINT> offsets;
  int result = 1;
  Qvpf::RendererEscape Escape() {
    return [this](uint32_t code, ULONG inSize, const void* in, ULONG, void*) {
      if (code == Qvpf::kOverlayOffsetEscape && inSize == 8) {
        int32_t v[2];
        std::memcpy(v, in, 8);
        offsets.push_back(POINT{v[0], v[1]});
      }
      return result;
    };
  }
};

Qvpf::PageOverlayReply OdReply(float width, float height) {
  Qvpf::PageOverlayReply reply;
  reply.rectA[2] = reply.rectB[2] = width;
  reply.rectA[3] = reply.rectB[3] = height;
  return reply;
}

LOGFONTW OdFont(LONG height, LONG weight = FW_NORMAL) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  const char16_t face[] = u"Arial";
  std::memcpy(font.lfFaceName, face, sizeof(face));
  return font;
}

TEST(OverlayTextPlanTest, CentredTextLiesAtItsPlaceAndTheRendererIsToldWhereOutsideRectA) {
  const OverlayDrawContext headerFooter{nullptr, nullptr, 1};
  // Angle 0, no border, centre of 4,800 x 6,600, a text of 1,000 x 200.
  OverlayTextPlan plan = Qvpf::PlanOverlayText(headerFooter, {4800, 6600}, 1000, 200, OdFont(-100), 0, 0x202, true,
                                               POINT{0, 0});
  ASSERT_EQ(plan.count, 1u);
  OverlayTextCopy copy = Qvpf::OverlayTextCopyAt(plan, 0);
  EXPECT_FALSE(copy.sendOffset);
  EXPECT_EQ(copy.text.x, 1900);
  EXPECT_EQ(copy.text.y, 3200);
  EXPECT_EQ(copy.borderPoints, 0);
  // The window origin moves the overlay.
  plan = Qvpf::PlanOverlayText(headerFooter, {4800, 6600}, 1000, 200, OdFont(-100), 0, 0x202, true, POINT{30, -40});
  copy = Qvpf::OverlayTextCopyAt(plan, 0);
  EXPECT_EQ(copy.text.x, 1930);
  EXPECT_EQ(copy.text.y, 3160);
  // In rectB the renderer is told the place and the text is drawn at its origin.
  plan = Qvpf::PlanOverlayText(headerFooter, {4800, 6600}, 1000, 200, OdFont(-100), 0, 0x202, false, POINT{0, 0});
  copy = Qvpf::OverlayTextCopyAt(plan, 0);
  EXPECT_TRUE(copy.sendOffset);
  EXPECT_EQ(copy.offset.x, 1900);
  EXPECT_EQ(copy.offset.y, 3200);
  EXPECT_EQ(copy.text.x, 0);
  EXPECT_EQ(copy.text.y, 0);
}

TEST(OverlayTextPlanTest, BorderPensBoxesAndTheRepeatedGrid) {
  const OverlayDrawContext headerFooter{nullptr, nullptr, 1};
  // Bold text of lfHeight -100 with a rectangle uses a pen of 7, plain 6.
  OverlayTextPlan bold =
      Qvpf::PlanOverlayText(headerFooter, {4800, 6600}, 500, 100, OdFont(-100, FW_BOLD), 1, 0x101, true, POINT{});
  EXPECT_EQ(bold.pen, 7);
  EXPECT_FLOAT_EQ(bold.box.width, 607);
  EXPECT_FLOAT_EQ(bold.box.height, 127);
  EXPECT_FLOAT_EQ(bold.local.x, 53.5f);
  const OverlayTextCopy framed = Qvpf::OverlayTextCopyAt(bold, 0);
  ASSERT_EQ(framed.borderPoints, 4);
  EXPECT_EQ(framed.border[0].x, 3);  // t / 2
  EXPECT_EQ(framed.border[2].x, 3 + 600);
  EXPECT_EQ(framed.border[2].y, 3 + 120);
  OverlayTextPlan plain =
      Qvpf::PlanOverlayText(headerFooter, {4800, 6600}, 500, 100, OdFont(-100), 1, 0x101, true, POINT{});
  EXPECT_EQ(plain.pen, 6);
  // A circle: both sides the diagonal plus two pens, corners inside the pen.
  OverlayTextPlan circle =
      Qvpf::PlanOverlayText(headerFooter, {4800, 6600}, 300, 400, OdFont(-100), 2, 0x101, true, POINT{});
  EXPECT_FLOAT_EQ(circle.box.width, 512);
  const OverlayTextCopy ring = Qvpf::OverlayTextCopyAt(circle, 0);
  ASSERT_EQ(ring.borderPoints, 2);
  EXPECT_EQ(ring.border[0].x, 3);
  EXPECT_EQ(ring.border[1].x, 509);

  // Place 0 repeats the overlay: every copy's offset from copy 0 is told,
  // and the text is drawn where copy 0 is.
  OverlayTextPlan grid = Qvpf::PlanOverlayText(headerFooter, {1000, 1000}, 300, 400, OdFont(-100), 0, 0, false, POINT{});
  ASSERT_EQ(grid.count, 12u);
  const OverlayTextCopy fifth = Qvpf::OverlayTextCopyAt(grid, 5);
  EXPECT_TRUE(fifth.sendOffset);
  EXPECT_EQ(fifth.offset.x, 300);
  EXPECT_EQ(fifth.offset.y, 400);
  EXPECT_EQ(fifth.text.x, 0);
  EXPECT_EQ(fifth.text.y, 0);
  // An empty text has no extent: no copies at all.
  EXPECT_EQ(Qvpf::PlanOverlayText(headerFooter, {1000, 1000}, 0, 0, OdFont(-100), 0, 0, false, POINT{}).count, 0u);
}

class OverlayDrawTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(surface, nullptr);
    std::memset(bits, 0xFF, static_cast<size_t>(kWidth) * kHeight * 4);
    old = SelectObject(dc, surface);
    objects = qvplat::test::GdiObjectCount();
  }
  void TearDown() override {
    EXPECT_EQ(qvplat::test::GdiObjectCount(), objects);  // fonts and pens are deleted
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
    PlatformTest::TearDown();
  }
  // Dark pixels in the rectangle.
  int Dark(int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if ((GetPixel(dc, x, y) & 0xFF) < 0x80) ++n;
    return n;
  }
  std::u16string SaveBmp(int width, int height, uint8_t grey, int32_t pelsPerMeter = 3779) {
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b(54 + stride * height, grey);
    std::fill(b.begin(), b.begin() + 54, 0);
    const auto put = [&b](size_t at, uint32_t v, int size) {
      for (int i = 0; i < size; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(38, static_cast<uint32_t>(pelsPerMeter), 4);
    put(42, static_cast<uint32_t>(pelsPerMeter), 4);
    const std::string host = Root() + "/mark" + std::to_string(++files) + ".bmp";
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    return qvplat::WindowsPath(host);
  }

  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;
  HDC dc = nullptr;
  HBITMAP surface = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  size_t objects = 0;
  int files = 0;
};

TEST_F(OverlayDrawTest, TextIsDrawnAtItsPlaceAndItsStateIsRestored) {
  const OverlayDrawContext headerFooter{nullptr, nullptr, 1};
  OdRenderer renderer;
  const Qvpf::RendererEscape escape = renderer.Escape();
  SetTextColor(dc, RGB(1, 2, 3));
  ASSERT_TRUE(Qvpf::DrawOverlayText(headerFooter, dc, OdReply(kWidth, kHeight), 600, 0x101, OdFont(-24), u"alice",
                                    RGB(0, 0, 0), 0, true, &escape));
  ASSERT_TRUE(Qvpf::DrawOverlayText(headerFooter, dc, OdReply(kWidth, kHeight), 600, 0x203, OdFont(-24), u"Page 1",
                                    RGB(0, 0, 0), 1, true, &escape));
  EXPECT_TRUE(renderer.offsets.empty());  // placed in rectA: nothing to tell
  EXPECT_GT(Dark(0, 0, 100, 40), 20);
  EXPECT_GT(Dark(130, 250, 270, 300), 20);
  EXPECT_EQ(Dark(0, 100, 400, 200), 0);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));

  // Repeated with an empty text: no copies, no escapes, nothing drawn.
  std::memset(bits, 0xFF, static_cast<size_t>(kWidth) * kHeight * 4);
  ASSERT_TRUE(Qvpf::DrawOverlayText(headerFooter, dc, OdReply(kWidth, kHeight), 600, 0, OdFont(-24), u"",
                                    RGB(0, 0, 0), 0, false, &escape));
  EXPECT_TRUE(renderer.offsets.empty());
  EXPECT_EQ(Dark(0, 0, kWidth, kHeight), 0);
  // Repeated text tells every copy's offset, the first (0, 0).
  ASSERT_TRUE(Qvpf::DrawOverlayText(headerFooter, dc, OdReply(kWidth, kHeight), 600, 0, OdFont(-24), u"QV",
                                    RGB(0, 0, 0), 0, false, &escape));
  ASSERT_GT(renderer.offsets.size(), 4u);
  EXPECT_EQ(renderer.offsets[0].x, 0);
  EXPECT_EQ(renderer.offsets[0].y, 0);
  EXPECT_GT(renderer.offsets[1].x, 0);  // the next column first
  EXPECT_EQ(renderer.offsets[1].y, 0);
  // A frame the renderer reports as not finite draws nothing.
  std::memset(bits, 0xFF, static_cast<size_t>(kWidth) * kHeight * 4);
  renderer.offsets.clear();
  ASSERT_TRUE(Qvpf::DrawOverlayText(headerFooter, dc, OdReply(std::numeric_limits<float>::infinity(), kHeight), 600,
                                    0, OdFont(-24), u"QV", RGB(0, 0, 0), 0, false, &escape));
  EXPECT_TRUE(renderer.offsets.empty());
  EXPECT_EQ(Dark(0, 0, kWidth, kHeight), 0);
}

TEST_F(OverlayDrawTest, BitmapSizesTilesAndRasterOperations) {
  // 0 pixels per metre counts as 96 dots per inch.
  EXPECT_EQ(Qvpf::OverlayBitmapDestination(96, 48, 0, 0, 100, 600).cx, 599);
  EXPECT_EQ(Qvpf::OverlayBitmapDestination(96, 48, 3780, -1, 100, 600).cy, 299);
  EXPECT_EQ(Qvpf::OverlayBitmapDestination(96, 48, 3780, 3780, 50, 96).cx, 47);

  const OverlayDrawContext watermark{nullptr, nullptr, 0};
  OdRenderer renderer;
  const Qvpf::RendererEscape escape = renderer.Escape();
  // Just over 96 dpi at resolution 96: one device pixel per image pixel.
  const std::u16string black = SaveBmp(150, 100, 0x00);
  ASSERT_TRUE(Qvpf::DrawOverlayBitmap(watermark, dc, OdReply(kWidth, kHeight), 96, 0x202, black, true, 100, true,
                                      false, 100, &escape));
  EXPECT_TRUE(renderer.offsets.empty());
  EXPECT_EQ(Dark(125, 100, 275, 200), 150 * 100);
  EXPECT_EQ(Dark(0, 0, kWidth, kHeight), 150 * 100);

  // Tiles: 3 columns by 3 rows, each tile's offset told, column by column.
  std::memset(bits, 0xFF, static_cast<size_t>(kWidth) * kHeight * 4);
  ASSERT_TRUE(Qvpf::DrawOverlayBitmap(watermark, dc, OdReply(kWidth, kHeight), 96, 0, black, true, 100, false, false,
                                      100, &escape));
  ASSERT_EQ(renderer.offsets.size(), 9u);
  EXPECT_EQ(renderer.offsets[1].x, 0);
  EXPECT_EQ(renderer.offsets[1].y, 100);
  EXPECT_EQ(renderer.offsets[3].x, 150);
  // A failing offset escape stops the tiles with false.
  renderer.offsets.clear();
  renderer.result = 0;
  EXPECT_FALSE(Qvpf::DrawOverlayBitmap(watermark, dc, OdReply(kWidth, kHeight), 96, 0, black, true, 100, false, false,
                                       100, &escape));
  EXPECT_EQ(renderer.offsets.size(), 1u);

  // White pixels: SRCAND keeps what is under them, SRCCOPY paints them.
  const std::u16string white = SaveBmp(150, 100, 0xFF);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  PatBlt(dc, 0, 0, kWidth, kHeight, PATCOPY);
  ASSERT_TRUE(Qvpf::DrawOverlayBitmap(watermark, dc, OdReply(kWidth, kHeight), 96, 0x101, white, true, 100, true,
                                      false, 100, nullptr));
  EXPECT_EQ(Dark(0, 0, 150, 100), 150 * 100);
  ASSERT_TRUE(Qvpf::DrawOverlayBitmap(watermark, dc, OdReply(kWidth, kHeight), 96, 0x101, white, false, 100, true,
                                      false, 100, nullptr));
  EXPECT_EQ(Dark(0, 0, 150, 100), 0);

  // A file that cannot be used draws nothing and answers true; no DC: false.
  EXPECT_TRUE(Qvpf::DrawOverlayBitmap(watermark, dc, OdReply(kWidth, kHeight), 96, 0, u"C:\\no\\mark.bmp", true, 100,
                                      false, false, 100, &escape));
  EXPECT_FALSE(Qvpf::DrawOverlayBitmap(watermark, nullptr, OdReply(kWidth, kHeight), 96, 0, black, true, 100, false,
                                       false, 100, &escape));
}

// The watermark settings a manager answers.
class OdWatermarkManager : public prntest::FakeDeviceModelMgr {
 public:
  LOGFONTW font{};
  std::string colourMode = "Mono";
  HRESULT GetValue(const std::string& name, BYTE* data, DWORD* size) override {
    if (name != "wmLogfont" || *size < sizeof(font)) return E_FAIL;
    std::memcpy(data, &font, sizeof(font));
    *size = sizeof(font);
    return S_OK;
  }
  HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char* feature, const char** option) override {
    if (std::string(feature) != "ColorMode") return E_FAIL;
    *option = colourMode.c_str();
    return S_OK;
  }
};

TEST_F(OverlayDrawTest, WatermarkReaderDrawsTheChosenTextOrBitmap) {
  OdWatermarkManager manager;
  manager.options = {{"wmType", "Text"},       {"wmText", "SECRET"},      {"wmBitmap", ""},
                     {"wmColor", "0"},         {"wmAngle", "0"},          {"wmScale", "100"},
                     {"wmDensity", "100"},     {"wmPosition", "Center"},  {"wmHorizontal", "0"},
                     {"wmVertical", "0"},      {"wmBorder", "Off"},       {"wmRepeatOnWholePage", "Off"},
                     {"WatermarkOptions", "Transparency"}};
  manager.font = OdFont(12);  // points
  DEVMODEW devmode{};
  devmode.dmSize = sizeof(devmode);
  devmode.dmPrintQuality = 96;
  ASSERT_TRUE(Qvpf::DrawUnidrvWatermark(&manager, &devmode, dc, OdReply(kWidth, kHeight), nullptr));
  EXPECT_GT(Dark(150, 130, 250, 170), 20);
  EXPECT_EQ(Dark(0, 0, kWidth, 100), 0);

  // A density of 0 lightens the text to white.
  std::memset(bits, 0xFF, static_cast<size_t>(kWidth) * kHeight * 4);
  manager.options["wmDensity"] = "0";
  ASSERT_TRUE(Qvpf::DrawUnidrvWatermark(&manager, &devmode, dc, OdReply(kWidth, kHeight), nullptr));
  EXPECT_EQ(Dark(0, 0, kWidth, kHeight), 0);
  manager.options["wmDensity"] = "100";

  // Unreadable settings draw nothing and answer false.
  manager.options.erase("WatermarkOptions");
  EXPECT_FALSE(Qvpf::DrawUnidrvWatermark(&manager, &devmode, dc, OdReply(kWidth, kHeight), nullptr));
  manager.options["WatermarkOptions"] = "Overwrite";

  // A bitmap at the right bottom; an empty path draws nothing and is true.
  std::memset(bits, 0xFF, static_cast<size_t>(kWidth) * kHeight * 4);
  manager.options["wmType"] = "Bitmap";
  EXPECT_TRUE(Qvpf::DrawUnidrvWatermark(&manager, &devmode, dc, OdReply(kWidth, kHeight), nullptr));
  EXPECT_EQ(Dark(0, 0, kWidth, kHeight), 0);
  manager.options["wmBitmap"] = "";
  const std::u16string mark = SaveBmp(40, 20, 0x10);
  std::string markUtf8;
  for (char16_t c : mark) markUtf8.push_back(static_cast<char>(c));
  manager.options["wmBitmap"] = markUtf8;
  manager.options["wmPosition"] = "RightBottom";
  ASSERT_TRUE(Qvpf::DrawUnidrvWatermark(&manager, &devmode, dc, OdReply(kWidth, kHeight), nullptr));
  EXPECT_EQ(Dark(360, 280, 400, 300), 40 * 20);
  EXPECT_EQ(Dark(0, 0, 360, 280), 0);
  // The colour mode must be readable.
  manager.colourMode = "";
  EXPECT_FALSE(Qvpf::DrawUnidrvWatermark(&manager, &devmode, dc, OdReply(kWidth, kHeight), nullptr));
}

}  // namespace
