// The watermark's page geometry: unit conversions, the feature tests, the
// sheet and output paper and the transform chain in front of a drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "tests/framework/rules/rules_fixture.h"
#include "ui/watermark/watermarkpageinfo.h"

namespace {

// Current options from `options`, devmode options from `stored`.
class GeometryManager : public rulestest::MapManager {
 public:
  std::map<std::string, std::string> stored;
  // A feature missing from `stored` fails and leaves `*option` as it was. On success the pointer
  // aims into the map, so it holds until that entry changes.
  HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char* feature, const char** option) override {
    auto it = stored.find(feature);
    if (it == stored.end()) return E_FAIL;
    *option = it->second.c_str();
    return S_OK;
  }
};

// Sets up an A4 portrait page at 600 dpi with one page per sheet and a foreground watermark; each
// test then alters single options before building the page object.
class WatermarkGeometry : public ::testing::Test {
 protected:
  // Sets options key by key, so unlike a full assignment it keeps keys a test has added, and it
  // leaves `stored` alone. A loop that relies on this reset may change only the keys listed here.
  void SetUp() override {
    std::memset(&dm, 0, sizeof dm);
    dm.dmSize = sizeof dm;
    dm.dmPrintQuality = 600;
    dm.dmOrientation = 1;
    dm.dmPaperWidth = 2100;
    dm.dmPaperLength = 2970;
    mgr.options["MultipleUp"] = "None";
    mgr.options["wmRepeatOnWholePage"] = "Off";
    mgr.options["WatermarkOptions"] = "Foreground";
    mgr.options["EnableMixSizePrint"] = "False";
    mgr.options["ImageRotation"] = "Off";
    mgr.options["MirroringImage"] = "False";
  }
  // The returned object still reads options through the manager, so feature tests on it see later
  // changes. After changing the devmode or the N-up option, the tests build a new one.
  Qvpf::WatermarkPageInfo Make() {
    Qvpf::WatermarkPageInfo info;
    // A4 with a 4.2 mm margin all round, in micrometres.
    info.Init(&mgr, &dm, {4200, 4200, 205800, 292800}, nullptr, 0);
    return info;
  }
  // A failed chain is reported here, but the string is returned all the same and the caller's
  // comparison runs too.
  std::string Chain() {
    std::string out;
    EXPECT_TRUE(Make().MakeTransformChain(out));
    return out;
  }
  DEVMODEW dm;
  GeometryManager mgr;
};

// Results round to the nearest unit: 210000 µm at 600 dpi is 4960.6, so 4961, and 297000 is
// 7015.7, so 7016. In points, 2970 tenths of a millimetre is 841.9, so 842, while 2794 is 11
// inches, exactly 792.
TEST_F(WatermarkGeometry, UnitConversionsKeepTheirPrecisionSteps) {
  Qvpf::WatermarkPageInfo info = Make();
  EXPECT_EQ(info.ToPixels(210000), 4961);
  EXPECT_EQ(info.ToPixels(297000), 7016);
  EXPECT_EQ(Qvpf::WatermarkPageInfo::TenthsToPoints(2970), 842);
  EXPECT_EQ(Qvpf::WatermarkPageInfo::TenthsToPoints(2794), 792);
  // The scale is 72 / dpi as text, without trailing zeros.
  const struct {
    int16_t dpi;
    const char* scale;
  } scales[] = {{300, "0.24"}, {600, "0.12"}, {1200, "0.06"}};
  for (const auto& c : scales) {
    dm.dmPrintQuality = c.dpi;
    EXPECT_EQ(Make().DeviceScaleText(), c.scale) << c.dpi;
  }
}

TEST_F(WatermarkGeometry, FeatureTestsAreExactAndWholeAndOffAreSeparate) {
  mgr.options["MultipleUp"] = "3Up";  // not one of the five: one page per sheet, but not "None"
  // With the option gone, both IsWhole and IsOff are false, so neither may be written as the
  // negation of the other.
  mgr.options.erase("wmRepeatOnWholePage");
  // The comparison is case-sensitive; the lower-case spelling is not a background.
  mgr.options["WatermarkOptions"] = "background";
  Qvpf::WatermarkPageInfo info = Make();
  EXPECT_EQ(info.pagesPerSheet, 1);
  EXPECT_FALSE(info.IsNone());
  EXPECT_FALSE(info.IsWhole());
  EXPECT_FALSE(info.IsOff());
  EXPECT_FALSE(info.IsBackground());
  mgr.stored["WatermarkOptions"] = "Background";  // the current option still answers first
  EXPECT_FALSE(info.IsBackground());
  // The devmode's value is consulted only once the current option is missing, and the same `info`
  // object sees the change.
  mgr.options.erase("WatermarkOptions");
  EXPECT_TRUE(info.IsBackground());
  const struct {
    const char* option;
    uint16_t pages;
  } counts[] = {{"2Up", 2}, {"4Up", 4}, {"6Up", 6}, {"9Up", 9}, {"16Up", 16}, {"None", 1}};
  for (const auto& c : counts) {
    mgr.options["MultipleUp"] = c.option;
    EXPECT_EQ(Make().pagesPerSheet, c.pages) << c.option;
  }
}

// The strings are compared byte for byte, down to the blank before some line ends. The clip shows
// which way the sheet lies: 4762 by 6818 upright, 6818 by 4762 turned. A whole-page 2-up turns the
// sheet against its pages, so portrait 2-up gets the turned clip and landscape 2-up the upright
// one, while landscape 4-up stays turned.
TEST_F(WatermarkGeometry, TransformChains) {
  const struct {
    const char* name;
    std::map<std::string, std::string> set;
    int16_t orientation;
    const char* chain;
  } cases[] = {
      {"one page, foreground", {}, 1, "-99 -99 translate\r\n99 99 4762 6818 rectclip\r\n"},
      {"2-up, repeat off, foreground", {{"MultipleUp", "2Up"}}, 1, "0 842 translate \r\n0.12 -0.12 scale\r\n"},
      {"2-up, whole page",
       {{"MultipleUp", "2Up"}, {"wmRepeatOnWholePage", "On"}},
       1,
       "initclip\r\ninitmatrix\r\n90 rotate \r\n0.12 -0.12 scale\r\n99 99 6818 4762 rectclip\r\n"},
      {"landscape 4-up, whole page",
       {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}},
       2,
       "initclip\r\ninitmatrix\r\n90 rotate \r\n0.12 -0.12 scale\r\n99 99 6818 4762 rectclip\r\n"},
      {"landscape 2-up, whole page, mixed sizes",
       {{"MultipleUp", "2Up"}, {"wmRepeatOnWholePage", "On"}, {"EnableMixSizePrint", "True"}},
       2,
       "-99 -99 translate\r\ninitclip\r\ninitmatrix\r\n0.12 -0.12 scale\r\n99 99 4762 6818 rectclip\r\n"},
      {"4-up, repeat off, background", {{"MultipleUp", "4Up"}, {"WatermarkOptions", "Background"}}, 1,
       "-99 -99 translate\r\n"},
      {"one page, rotated and mirrored",
       {{"ImageRotation", "On"}, {"MirroringImage", "True"}},
       1,
       "-99 -99 translate\r\n99 99 4762 6818 rectclip\r\n4961 7016 translate\r\n180 rotate\r\n"
       "4961 0 translate\r\n-1 1 scale\r\n"},
      {"one page background: no rotation, no mirror",
       {{"ImageRotation", "On"}, {"MirroringImage", "True"}, {"WatermarkOptions", "Background"}},
       1,
       "-99 -99 translate\r\n99 99 4762 6818 rectclip\r\n"},
      {"landscape mirror, rotation for portrait only",
       {{"ImageRotation", "Portrait"}, {"MirroringImage", "True"}},
       2,
       "-99 -99 translate\r\n99 99 6818 4762 rectclip\r\n0 4961 translate\r\n1 -1 scale\r\n"},
      {"portrait, rotation for landscape only", {{"ImageRotation", "Landscape"}}, 1,
       "-99 -99 translate\r\n99 99 4762 6818 rectclip\r\n"},
  };
  for (const auto& c : cases) {
    // Undoes the previous case. This works because each key used in the table is one that SetUp
    // writes; a case with a new key would need its own clean-up.
    SetUp();
    for (const auto& [feature, option] : c.set) mgr.options[feature] = option;
    // Set after SetUp, which puts the orientation back to portrait.
    dm.dmOrientation = c.orientation;
    EXPECT_EQ(Chain(), c.chain) << c.name;
  }
}

// PostScript applies the last transform to a point first. The origin is mirrored to (4961, 0), and
// the half turn about the page then takes it to (4961 - 4961, 7016 - 0) = (0, 7016). Together the
// two act as a top-to-bottom flip, and swapping the pieces' order would change the output text.
TEST_F(WatermarkGeometry, ImageTransformsAreTheChainsLastTwoPieces) {
  mgr.options["ImageRotation"] = "On";
  mgr.options["MirroringImage"] = "True";
  std::string out;
  ASSERT_TRUE(Make().MakeImageTransforms(out));
  EXPECT_EQ(out, "4961 7016 translate\r\n180 rotate\r\n4961 0 translate\r\n-1 1 scale\r\n");
}

// Pixels and the 72 / dpi scale both need a positive resolution. Both calls must report failure
// and leave the output empty, so that no partial chain is used.
TEST_F(WatermarkGeometry, NoResolutionGivesNoChain) {
  for (int16_t quality : {0, -4}) {  // -4: a symbolic quality code
    dm.dmPrintQuality = quality;
    std::string out;
    EXPECT_FALSE(Make().MakeTransformChain(out));
    EXPECT_FALSE(Make().MakeImageTransforms(out));
    EXPECT_TRUE(out.empty());
  }
}

// The two lookups use different keys for the output paper: its imageable area is listed under
// PaperSize, its dimensions under OutputPaperSize.
TEST_F(WatermarkGeometry, OutputPaperAndItsShortLists) {
  mgr.stored["PaperSize"] = "A4";
  mgr.options["FitToNewPage"] = "On";
  mgr.options["OutputPaperSize"] = "Letter";
  mgr.stored["OutputPaperSize"] = "Letter";
  Qvpf::WatermarkPageInfo info = Make();
  EXPECT_TRUE(info.UsesOtherOutputPaper());
  // The list is not in box order: the first value ends up in y1 and the third in x1. The other two
  // are equal here, so this test does not tell x0 and y0 apart.
  mgr.optionAttributes[{"PaperSize", "Letter", "ImageableArea"}] = {"275000", "4200", "211700", "4200"};
  mgr.optionAttributes[{"OutputPaperSize", "Letter", "PaperDimension"}] = {"215900", "279400"};
  Qvpf::WatermarkBox box;
  ASSERT_TRUE(info.GetOutputImageableArea(box));
  EXPECT_EQ(box.x0, 4200);
  EXPECT_EQ(box.y0, 4200);
  EXPECT_EQ(box.x1, 211700);
  EXPECT_EQ(box.y1, 275000);
  Qvpf::WatermarkSize size;
  ASSERT_TRUE(info.GetOutputPaperSize(size));
  EXPECT_EQ(size.width, 215900);
  EXPECT_EQ(size.length, 279400);

  // Lists with too few values must make the lookups fail rather than fill in part of the result.
  mgr.optionAttributes[{"PaperSize", "Letter", "ImageableArea"}] = {"275000", "4200"};
  mgr.optionAttributes[{"OutputPaperSize", "Letter", "PaperDimension"}] = {"215900"};
  EXPECT_FALSE(info.GetOutputImageableArea(box));
  EXPECT_FALSE(info.GetOutputPaperSize(size));
  // The width was 215900 from the successful call above, so this shows that a failed lookup clears
  // it.
  EXPECT_EQ(size.width, 0);

  // The same paper, or N-up, is not another output paper.
  mgr.stored["OutputPaperSize"] = "A4";
  EXPECT_FALSE(info.UsesOtherOutputPaper());
  mgr.stored.erase("PaperSize");
  // Without a stored paper size there is nothing to scale from, and 0 stands for no fit scale.
  EXPECT_EQ(info.GetFitScale(), 0);
}

}  // namespace
