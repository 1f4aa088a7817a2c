// The watermark painter: its measures, colour, placement and tiling, the
// paths it paints through a recording driver, and the watermark record
// filled from the settings.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "tests/framework/rules/rules_fixture.h"
#include "tests/support/platform_fixture.h"
#include "ui/drawing/dc.h"
#include "ui/drawing/drawingtypes.h"
#include "ui/drawing/graphics.h"
#include "ui/drawing/xdriver.h"
#include "ui/watermark/watermarkinfo.h"
#include "ui/watermark/watermarkpainter.h"

namespace {

using Qvpf::PathPoint;

// Runs the watermark painter against a driver that draws nothing: the recording DC hands out the
// driver, and the driver copies the strokes and fills it receives into one list, in order, for the
// tests to inspect. The first tests call the painter's measuring functions directly, and the later
// ones draw and then read the list, which grows until a test clears it. The last part leaves
// painting aside and puts map-backed settings under the watermark record, to check how it is
// loaded, what a failed load leaves alone and which writes a save makes.
struct WmPaint {
  std::vector<PathPoint> points;
  Qvpf::BrushDescriptor brush;
  // True for a path that came through StrokePath, false for one from FillPath.
  bool stroke;
};

class WmRecordingDriver : public Qvpf::CXDriver {
 public:
  // The list is borrowed from the fixture and must outlive the driver.
  explicit WmRecordingDriver(std::vector<WmPaint>* calls) : m_calls(calls) {}
  bool GetResolution(const Qvpf::DrawingTarget*, int32_t res[2]) override {
    // 600 dpi fixes the device units: a screen pixel at 96 dpi becomes 6.25 units, on which the
    // expected centre in the text test rests.
    res[0] = 600;
    res[1] = 600;
    return true;
  }
  bool IsReady() override { return true; }
  bool StrokePath(const Qvpf::DrawingTarget*, const PathPoint* p, size_t n, const Qvpf::BrushDescriptor* b,
                  const Qvpf::PenStyle*) override {
    // The points and the brush are copied, so the record stays readable after the caller's arrays
    // are gone. The pen style is not kept.
    m_calls->push_back({std::vector<PathPoint>(p, p + n), *b, true});
    return true;
  }
  bool StrokeAndFillPath(const Qvpf::DrawingTarget*, const PathPoint*, size_t, const Qvpf::BrushDescriptor*,
                         const Qvpf::PenStyle*, const Qvpf::BrushDescriptor*) override {
    // Refused and not recorded, so a painter that used this call would leave no trace in the list.
    return false;
  }
  bool FillPath(const Qvpf::DrawingTarget*, const PathPoint* p, size_t n, const Qvpf::BrushDescriptor* b) override {
    m_calls->push_back({std::vector<PathPoint>(p, p + n), *b, false});
    return true;
  }
  bool DrawImage(const Qvpf::DrawingTarget*, const RECT*, const Qvpf::ImageRef*, int32_t, uint32_t) override {
    // Images are accepted without a record, so the list counts paths only.
    return true;
  }

 private:
  std::vector<WmPaint>* m_calls;
};

class WmRecordingDC : public Qvpf::CDC {
 public:
  WmRecordingDC(HDC hdc, std::vector<WmPaint>* calls) : CDC(hdc, 1, nullptr, nullptr), m_calls(calls) {}
  // This override is where the recording gets in: drivers made for this DC all write to the same
  // list.
  std::unique_ptr<Qvpf::IXDriver> CreateXDriver() override { return std::make_unique<WmRecordingDriver>(m_calls); }

 private:
  std::vector<WmPaint>* m_calls;
};

class WatermarkPainterTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // A null argument gives a memory DC compatible with the screen, so text can be measured
    // without a printer.
    memoryDc = CreateCompatibleDC(nullptr);
    ASSERT_NE(memoryDc, nullptr);
    dc = std::make_unique<WmRecordingDC>(memoryDc, &calls);
    graphics = std::make_unique<Qvpf::CGraphics>(*dc);
  }
  void TearDown() override {
    // Taken down against the order of SetUp: the graphics refers to the DC object, which was built
    // on the memory DC. Painters are locals of the tests and refer to the graphics, so they are
    // gone by now.
    graphics.reset();
    dc.reset();
    DeleteDC(memoryDc);
    PlatformTest::TearDown();
  }
  std::unique_ptr<Qvpf::CWatermarkPainter> Painter(SIZE output = {1000, 1000}) {
    // The output area starts at the origin and fills the given size; tests change single fields of
    // this plain, centred text.
    auto painter = std::make_unique<Qvpf::CWatermarkPainter>(*graphics, memoryDc, output,
                                                              RECT{0, 0, output.cx, output.cy}, RECT{0, 0, 0, 0});
    Qvpf::WatermarkData& d = painter->data;
    d.type = Qvpf::kWatermarkText;
    // The size of the literal includes its terminator, which the copy needs.
    std::memcpy(d.text, u"DRAFT", sizeof(u"DRAFT"));
    d.logfont.lfHeight = 10;
    d.logfont.lfWeight = FW_NORMAL;
    d.logfont.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(d.logfont.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
    d.color = RGB(200, 100, 0);
    d.density = 100;
    d.position = 4;
    return painter;
  }

  HDC memoryDc = nullptr;
  std::vector<WmPaint> calls;
  std::unique_ptr<WmRecordingDC> dc;
  std::unique_ptr<Qvpf::CGraphics> graphics;
};

TEST_F(WatermarkPainterTest, FontMarginAndItalicWidening) {
  auto painter = Painter();
  // The height is in points: 10 * 96 / 72 = 13.33, cut to 13. The minus sign is the GDI convention
  // for character height instead of cell height.
  EXPECT_EQ(painter->ScaledFont().lfHeight, -13);
  // The margin follows the scaled height and the weight: 0.78 is 0.06 of the 13 pixels, and the
  // 0.91 expected for weight 700 is 0.07 of them.
  EXPECT_NEAR(painter->Margin(), 0.78f, 1e-4);
  painter->data.logfont.lfWeight = 700;
  EXPECT_NEAR(painter->Margin(), 0.91f, 1e-4);
  painter->data.logfont.lfWeight = FW_NORMAL;
  SIZE plain = painter->TextExtent();
  ASSERT_GT(plain.cx, 0);
  ASSERT_GT(plain.cy, 0);
  painter->data.logfont.lfItalic = 1;
  SIZE italic = painter->TextExtent();
  EXPECT_EQ(italic.cx, plain.cx + static_cast<LONG>(static_cast<float>(plain.cy) * 0.2679492f));
  painter->data.type = Qvpf::kWatermarkBitmap;
  EXPECT_EQ(painter->Margin(), 0.0f);
}

TEST_F(WatermarkPainterTest, RotatedBoxFoldsTheAngle) {
  SIZE box{300, 100};
  SIZE at30 = Qvpf::CWatermarkPainter::RotateBox(box, 30);
  // The size of the box depends only on the angle to the nearest horizontal: 180 - 30, 180 + 30
  // and 360 - 30 all fold to 30.
  for (int angle : {150, 210, 330}) {
    SIZE other = Qvpf::CWatermarkPainter::RotateBox(box, angle);
    EXPECT_EQ(other.cx, at30.cx) << angle;
    EXPECT_EQ(other.cy, at30.cy) << angle;
  }
  SIZE at90 = Qvpf::CWatermarkPainter::RotateBox(box, 90);
  // A quarter turn swaps the sides; one pixel is allowed for rounding, while the unrotated box
  // must be exact.
  EXPECT_NEAR(at90.cx, 100, 1);
  EXPECT_NEAR(at90.cy, 300, 1);
  SIZE at0 = Qvpf::CWatermarkPainter::RotateBox(box, 0);
  EXPECT_EQ(at0.cx, 300);
  EXPECT_EQ(at0.cy, 100);
}

TEST_F(WatermarkPainterTest, ColourDensityAndGrey) {
  auto painter = Painter();
  EXPECT_EQ(painter->Colour(), RGB(200, 100, 0));
  painter->data.density = 0;
  EXPECT_EQ(painter->Colour(), RGB(255, 255, 255));
  painter->data.density = 50;
  // Density mixes the colour with white and cuts the fraction: at 50 the red is 255 - 55 * 0.5 =
  // 227.5, so 227, and green and blue become 177 and 127 the same way.
  EXPECT_EQ(painter->Colour(), RGB(227, 177, 127));
  painter->inColour = false;
  // The sum is 68.1 + 106.2 + 12.7, right at the whole number 187. Float rounding could land on
  // either side of it, so the expected value uses float arithmetic too.
  int grey = static_cast<int>(0.3f * 227 + 0.6f * 177 + 0.1f * 127);
  EXPECT_EQ(painter->Colour(), RGB(grey, grey, grey));
}

TEST_F(WatermarkPainterTest, PlacementTable) {
  auto painter = Painter();
  painter->data.logfont.lfHeight = 0;  // no margin, for exact numbers
  Qvpf::WatermarkAnchor centre = painter->Anchor(200, 100);
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_EQ(centre.y, 0.0f);
  painter->data.position = 0;
  Qvpf::WatermarkAnchor topLeft = painter->Anchor(200, 100);
  // Anchors are measured from the centre of the output with y pointing up. Half the box minus half
  // the output, 100 - 500 = -400, puts the left edge of the box on the left edge of the output.
  EXPECT_EQ(topLeft.x, 100.0f - 500.0f);
  EXPECT_EQ(topLeft.y, 500.0f - 50.0f);
  painter->data.position = 8;
  Qvpf::WatermarkAnchor bottomRight = painter->Anchor(200, 100);
  EXPECT_EQ(bottomRight.x, 400.0f);
  EXPECT_EQ(bottomRight.y, -450.0f);
  // Position 9 places by the two offsets, in tenths of a millimetre from the centre: 254 is an
  // inch, so 96 pixels, and 127 is half of that. The box size does not enter.
  painter->data.position = 9;
  painter->data.horizontal = 254;  // 25.4 mm: one inch
  painter->data.vertical = 127;
  Qvpf::WatermarkAnchor byOffsets = painter->Anchor(200, 100);
  EXPECT_NEAR(byOffsets.x, 96.0f, 1e-3);
  EXPECT_NEAR(byOffsets.y, 48.0f, 1e-3);  // positive moves up
}

TEST_F(WatermarkPainterTest, TilesAndBitmapReduction) {
  auto painter = Painter();
  int32_t columns = 0;
  int32_t rows = 0;
  ASSERT_TRUE(painter->TileCounts({300, 200}, columns, rows));
  // A partly visible tile counts: 1000 / 300 rounds up to 4 columns, and 1000 / 200 gives 5 rows.
  EXPECT_EQ(columns * rows, 20);
  EXPECT_EQ(columns, 4);
  // A tile without width could never fill the page, so it is refused instead of being divided by.
  EXPECT_FALSE(painter->TileCounts({0, 200}, columns, rows));
  // The 20000000 is 1000 * 1000 pixels times 20 tiles. The ratio is about 0.69 and its root about
  // 0.83, below 1, so the bitmap shrinks.
  EXPECT_NEAR(Qvpf::CWatermarkPainter::ReductionFactor(1000, 1000, 100, 20), std::sqrt(13791008.0 / 20000000.0),
              1e-12);
  // A small single bitmap gives about 3.87: the function does not cap its result at 1, so a caller
  // must expect larger values.
  EXPECT_NEAR(Qvpf::CWatermarkPainter::ReductionFactor(100, 100, 100, 1), std::sqrt(15.0), 1e-12);
}

TEST_F(WatermarkPainterTest, TextIsFilledAsOutlinesAtTheCentre) {
  auto painter = Painter();
  // Parentheses and the backslash have a meaning of their own in PostScript strings; here the text
  // reaches the driver as path points.
  std::memcpy(painter->data.text, u"(a)\\", sizeof(u"(a)\\"));
  painter->data.logfont.lfHeight = 48;
  ASSERT_TRUE(painter->DrawText());
  ASSERT_EQ(calls.size(), 1u);  // no border: the text only
  EXPECT_FALSE(calls[0].stroke);
  EXPECT_EQ(calls[0].brush.colour, RGB(200, 100, 0));
  // The output's centre (500, 500) screen pixels is (3125, 3125) at 600 dpi.
  long minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
  // Takes the bounding box of the outline, whose middle is compared below.
  for (const PathPoint& p : calls[0].points) {
    minX = std::min<long>(minX, p.x);
    maxX = std::max<long>(maxX, p.x);
    minY = std::min<long>(minY, p.y);
    maxY = std::max<long>(maxY, p.y);
  }
  // 150 units are a quarter of an inch at 600 dpi, room for glyphs that do not fill their text box
  // evenly.
  EXPECT_NEAR((minX + maxX) / 2, 3125, 150);
  EXPECT_NEAR((minY + maxY) / 2, 3125, 150);

  calls.clear();
  painter->data.border = Qvpf::kWatermarkBorderSquare;
  painter->transparent = true;
  ASSERT_TRUE(painter->DrawText());
  ASSERT_EQ(calls.size(), 2u);  // the ring, then the text
  // Eight points are enough for two squares of four corners, an outer and an inner one.
  EXPECT_EQ(calls[0].points.size(), 8u);
  EXPECT_EQ(calls[0].brush.kind, 1);
}

TEST_F(WatermarkPainterTest, TiledTextAndEmptyTiles) {
  auto painter = Painter();
  painter->data.repeatOnWholePage = 1;
  painter->data.logfont.lfHeight = 36;
  // The step between tiles is the rotated box, so the test must count with it to get the painter's
  // own number of tiles.
  SIZE step = painter->RotatedBox();
  ASSERT_GT(step.cx, 0);
  int32_t columns = 0;
  int32_t rows = 0;
  ASSERT_TRUE(painter->TileCounts(step, columns, rows));
  ASSERT_TRUE(painter->DrawText());
  // Without a border each tile is a single path.
  EXPECT_EQ(calls.size(), static_cast<size_t>(columns * rows));

  calls.clear();
  // This painter shares the graphics and so the list, which is why the list was cleared first. A
  // width of 0 leaves nothing to tile, and the draw fails without painting.
  auto none = Painter({0, 1000});
  none->data.repeatOnWholePage = 1;
  EXPECT_FALSE(none->DrawText());
  EXPECT_TRUE(calls.empty());
}

TEST_F(WatermarkPainterTest, PreviewOperations) {
  auto painter = Painter();
  RECT frame{};
  EXPECT_FALSE(painter->GetPreviewFrame(&frame));  // centred, no offsets
  EXPECT_FALSE(painter->DrawPreviewEmphasis());    // scale 1
  EXPECT_TRUE(calls.empty());
  painter->data.logfont.lfHeight = 20;
  painter->data.horizontal = 100;
  RECT extent{};
  ASSERT_TRUE(painter->GetExtent(&extent));
  ASSERT_TRUE(painter->GetPreviewFrame(&frame));
  EXPECT_GT(frame.left, 500 - extent.right / 2 - 2);
  // The margin is about 1.6 pixels here; 1.6 * 0.5 + 0.5 = 1.3 is cut to 1, so the frame is 2
  // pixels wider than the extent.
  EXPECT_EQ(frame.right - frame.left, extent.right + 2 * static_cast<LONG>(painter->Margin() * 0.5f + 0.5f));
  painter->scale = 0.5f;
  painter->fontFactor = 0.5f;
  ASSERT_TRUE(painter->DrawPreviewEmphasis());
  ASSERT_EQ(calls.size(), 2u);
  // Two paths are drawn, the grey one first. In a COLORREF red is the low byte, so the second
  // value, 0xFF0000, is pure blue.
  EXPECT_EQ(calls[0].brush.colour, 0xC8C8C8u);
  EXPECT_EQ(calls[1].brush.colour, 0xFF0000u);
}

TEST_F(WatermarkPainterTest, UnreadableBitmapDrawsNothing) {
  auto painter = Painter();
  painter->data.type = Qvpf::kWatermarkBitmap;
  // No path means nothing to draw and counts as success, unlike a path that cannot be read.
  EXPECT_TRUE(painter->DrawBitmap());  // no path
  std::memcpy(painter->data.bitmap, u"/nonexistent/wm.bmp", sizeof(u"/nonexistent/wm.bmp"));
  painter->data.scale = 100;
  EXPECT_FALSE(painter->DrawBitmap());
  RECT extent{};
  // The extent of a bitmap watermark needs the image itself, so it fails as well.
  EXPECT_FALSE(painter->GetExtent(&extent));
  EXPECT_TRUE(calls.empty());
}

// Settings held in maps: the base keeps the string options, and this class adds the numbers and a
// fixed font. A number that is not in the map fails, as an unreadable feature would.
class WmSettings : public rulestest::MapManager {
 public:
  std::map<std::string, int32_t> ints;
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override {
    auto it = ints.find(feature);
    if (it == ints.end()) return E_FAIL;
    value = it->second;
    return S_OK;
  }
  HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) override {
    // The size must match the font structure exactly; it is checked before the copy, so the buffer
    // is not overrun.
    if (feature != "wmLogfont" || *size != sizeof(LOGFONTW)) return E_FAIL;
    LOGFONTW font{};
    font.lfHeight = 72;
    std::memcpy(buffer, &font, sizeof font);
    return S_OK;
  }
};

TEST(WatermarkInfoTest, LoadsTheRecordAndKeepsItOnFailure) {
  WmSettings settings;
  settings.options = {{"wmType", "Text"},        {"wmPosition", "RightBottom"}, {"wmBorder", "Circle"},
                      {"wmRepeatOnWholePage", "True"}};
  settings.wideOptions = {{"wmText", u"CONFIDENTIAL"}, {"wmBitmap", u""}};
  settings.ints = {{"wmColor", 0x0000FF}, {"wmAngle", 45}, {"wmScale", 100}, {"wmDensity", 80},
                   {"wmHorizontal", -20}, {"wmVertical", 30}};
  Qvpf::CWatermarkInfo info(&settings);
  Qvpf::WatermarkData data{};
  ASSERT_TRUE(info.GetWatermarkData(data));
  EXPECT_EQ(std::u16string(data.text), u"CONFIDENTIAL");
  // RightBottom is number 8, the position the painter puts at the bottom right.
  EXPECT_EQ(data.position, 8);
  EXPECT_EQ(data.border, Qvpf::kWatermarkBorderCircle);
  EXPECT_EQ(data.repeatOnWholePage, 1);
  EXPECT_EQ(data.angle, 45);
  EXPECT_EQ(data.horizontal, -20);
  EXPECT_EQ(data.logfont.lfHeight, 72);

  // A text longer than the field is cut, still terminated.
  settings.wideOptions["wmText"] = std::u16string(100, u'x');
  ASSERT_TRUE(info.GetWatermarkData(data));
  // 64 characters are kept. Building the string from the field is itself a check, as it reads up
  // to the terminator.
  EXPECT_EQ(std::u16string(data.text).size(), 64u);

  Qvpf::WatermarkData kept = data;
  for (auto [feature, bad] : {std::pair{"wmType", "text"}, std::pair{"wmBorder", "Oval"},
                              std::pair{"wmPosition", "Middle"}, std::pair{"wmRepeatOnWholePage", "1"}}) {
    std::string saved = settings.options[feature];
    settings.options[feature] = bad;
    // A new object each round has no earlier load behind it. The values fail for their spelling:
    // text differs from Text by case alone, so options are compared exactly.
    Qvpf::CWatermarkInfo other(&settings);
    EXPECT_FALSE(other.GetWatermarkData(data)) << feature;
    settings.options[feature] = saved;
    // Comparing bytes covers the whole record, so a failed load may not have filled even a part of
    // it.
    EXPECT_EQ(std::memcmp(&data, &kept, sizeof data), 0) << feature;
  }
}

// Records every write of Save in order, as text; the features named in
// `refused` fail.
class WmWrites : public rulestest::MapManager {
 public:
  std::vector<std::string> writes;
  std::set<std::string> refused;
  HRESULT Note(const std::string& feature, const std::string& value) {
    // A refused write returns before it is recorded, so the list holds successful writes only.
    if (refused.count(feature)) return E_FAIL;
    writes.push_back(feature + "=" + value);
    return S_OK;
  }
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    return Note(feature, option);
  }
  HRESULT SetOptionWide(const std::string& feature, const std::u16string& option) override {
    return Note(feature, prntest::Narrow(option));
  }
  HRESULT SetOptionInt(const std::string& feature, int32_t value) override {
    return Note(feature, std::to_string(value));
  }
  HRESULT SetValue(const std::string& feature, const BYTE* data, DWORD size) override {
    LOGFONTW font{};
    if (size != sizeof font) return E_FAIL;
    std::memcpy(&font, data, size);
    // The font is noted as size and height: 92 is five 4-byte numbers, eight single bytes and 32
    // two-byte characters.
    return Note(feature, std::to_string(size) + ":" + std::to_string(font.lfHeight));
  }
};

TEST(WatermarkInfoTest, SaveWritesEverySettingOnItsOwn) {
  Qvpf::WatermarkData record{};
  record.type = Qvpf::kWatermarkTimeStamp;
  record.timeFormat = 1;
  const std::u16string stamp = u"12/15/26";
  // The copy adds no terminator; the zeroed record supplies it.
  std::copy(stamp.begin(), stamp.end(), record.text);
  // A bitmap path filling its whole field without a terminator.
  std::fill(std::begin(record.bitmap), std::end(record.bitmap), u'b');
  record.logfont.lfHeight = 48;
  record.color = 0x00FF8040;
  record.angle = -45;
  record.scale = 100;
  record.density = 70;
  record.position = 4;
  record.horizontal = -20;
  record.vertical = 15;
  record.border = Qvpf::kWatermarkBorderCircle;
  record.repeatOnWholePage = 2;

  WmWrites settings;
  Qvpf::CWatermarkInfo info(&settings);
  info.SetWatermarkData(record);
  ASSERT_TRUE(info.Save());
  // The order is part of the expectation. Numbers turn into option names, as 4 into Center and 2
  // into On, and the bitmap path must end without a zero to stop at. The colour 0x00FF8040 is
  // 16744512 in decimal.
  EXPECT_EQ(settings.writes,
            (std::vector<std::string>{"wmType=TimeStamp", "wmText=12/15/26", "wmTimeFormat=Date",
                                      "wmBitmap=" + std::string(261, 'b'), "wmLogfont=92:48",
                                      "wmColor=16744512", "wmAngle=-45", "wmScale=100", "wmDensity=70",
                                      "wmPosition=Center", "wmHorizontal=-20", "wmVertical=15", "wmBorder=Circle",
                                      "wmRepeatOnWholePage=On"}));

  // Values outside their tables: type, position and border are not written,
  // the time format is written empty; the rest still is, and Save succeeds.
  record.type = 3;
  record.timeFormat = 8;
  // The painter places by offsets for 9, but there is no option name to write for it.
  record.position = 9;
  record.border = 3;
  record.repeatOnWholePage = 0;
  settings.writes.clear();
  info.SetWatermarkData(record);
  ASSERT_TRUE(info.Save());
  // Fourteen writes less the three that are left out.
  ASSERT_EQ(settings.writes.size(), 11u);
  EXPECT_EQ(settings.writes[1], "wmTimeFormat=");
  EXPECT_EQ(settings.writes.back(), "wmRepeatOnWholePage=Off");
  for (const std::string& write : settings.writes) {
    // A result of 0 from rfind with start 0 means the text begins with the prefix.
    EXPECT_NE(write.rfind("wmType=", 0), 0u);
    EXPECT_NE(write.rfind("wmPosition=", 0), 0u);
    EXPECT_NE(write.rfind("wmBorder=", 0), 0u);
  }

  // Only a failure when no write succeeds.
  settings.writes.clear();
  for (const char* feature : {"wmType", "wmText", "wmTimeFormat", "wmBitmap", "wmLogfont", "wmColor", "wmAngle",
                              "wmScale", "wmDensity", "wmPosition", "wmHorizontal", "wmVertical", "wmBorder"})
    settings.refused.insert(feature);
  // Thirteen features are refused, but the last one still gets through, which is enough for
  // success.
  EXPECT_TRUE(info.Save());
  settings.refused.insert("wmRepeatOnWholePage");
  EXPECT_FALSE(info.Save());
}

// A time stamp is the locale's date of the moment of Load; formatting it
// leaves the process's locale as it was.
TEST(WatermarkInfoTest, TimeStampLeavesTheProcessLocale) {
  WmSettings settings;
  settings.options = {{"wmType", "TimeStamp"}, {"wmTimeFormat", "Date"},      {"wmPosition", "Center"},
                      {"wmBorder", "Off"},     {"wmRepeatOnWholePage", "Off"}};
  settings.wideOptions = {{"wmText", u"ignored"}, {"wmBitmap", u""}};
  settings.ints = {{"wmColor", 0}, {"wmAngle", 0}, {"wmScale", 100}, {"wmDensity", 100},
                   {"wmHorizontal", 0}, {"wmVertical", 0}};
  // A null locale only asks for the current one. The answer is copied, because a later setlocale
  // call may overwrite the library's string.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  Qvpf::CWatermarkInfo info(&settings);
  Qvpf::WatermarkData data{};
  ASSERT_TRUE(info.GetWatermarkData(data));
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
  EXPECT_EQ(data.timeFormat, 1);
  const std::u16string stamp(data.text);
  ASSERT_FALSE(stamp.empty());
  // The date depends on the day and the locale, so the test can only ask for some text other than
  // the stored one.
  EXPECT_NE(stamp, u"ignored");
  // A time format outside the table fails a time stamp only.
  settings.options["wmTimeFormat"] = "Week";
  EXPECT_FALSE(info.Load());
  settings.options["wmType"] = "Text";
  // The unknown format Week is still set, but a plain text does not need it.
  EXPECT_TRUE(info.Load());
}

}  // namespace
