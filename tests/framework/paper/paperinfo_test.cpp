// Paper geometry over a manager whose options and paper attributes the
// tests set; the regional table and the data folders over the platform.
#include "framework/paper/paperinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "framework/description/resourcehandler.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/support/platform_fixture.h"

namespace {

using PaperManager = prntest::FakeDeviceModelMgr;

// A4 and A3 with 5 mm margins all round.
void SetA4A3(PaperManager& m) {
  m.SetPaper("A4", 210000, 297000, 5000, 5000, 205000, 292000);
  m.SetPaper("A3", 297000, 420000, 5000, 5000, 292000, 415000);
  m.options["PaperSize"] = "A4";
  m.options["PDLKind"] = "PS";
}

SIZEL Output(PaperManager& m, const std::string& option) {
  SIZEL size = {-1, -1};
  EXPECT_TRUE(Qvpf::GetOutputPrintableSize(&m, option, size));
  return size;
}

TEST(PaperGeometry, LoadsDimensionAndMarginsSideBySide) {
  PaperManager m;
  // Left 3000, bottom 4000, right edge 206000 (right margin 4000), top edge
  // 291000 (top margin 6000).
  m.SetPaper("A4", 210000, 297000, 3000, 4000, 206000, 291000);
  auto info = Qvpf::CreatePaperInfo(&m, "A4");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->m_width, 210000);
  EXPECT_EQ(info->m_length, 297000);
  EXPECT_EQ(info->m_printableWidth, 203000);
  EXPECT_EQ(info->m_printableLength, 287000);
  EXPECT_EQ(info->m_leftMargin, 3000);
  EXPECT_EQ(info->m_rightMargin, 4000);
  EXPECT_EQ(info->m_bottomMargin, 4000);
  EXPECT_EQ(info->m_topMargin, 6000);

  // "SameAsPaperSize" is the current paper.
  m.options["PaperSize"] = "A4";
  EXPECT_EQ(Qvpf::CreatePaperInfo(&m, "SameAsPaperSize")->m_option, "A4");
  EXPECT_EQ(Qvpf::CreatePaperInfo(nullptr, "A4"), nullptr);
}

TEST(PaperGeometry, FailedReadsLeaveTheFieldsAtZero) {
  PaperManager m;
  m.attributeLists[{"PaperSize", "Odd", "PaperDimension"}] = {"210000", "297000"};
  Qvpf::CPaperInfo noArea(&m, "Odd");
  EXPECT_FALSE(Qvpf::LoadPaperGeometry(noArea));
  EXPECT_EQ(noArea.m_width, 210000);
  EXPECT_FALSE(noArea.m_hasImageableArea);
  EXPECT_EQ(noArea.m_printableWidth, 0);

  // A short list, a text that is no number, or margins beyond 32 bits.
  const struct {
    std::vector<std::string> dimension;
    std::vector<std::string> area;
  } cases[] = {
      {{"210000"}, {"1", "2", "3", "4"}},
      {{"wide", "297000"}, {"1", "2", "3", "4"}},
      {{"210000", "297000"}, {"292000", "5000", "205000"}},
      {{"2147483647", "297000"}, {"292000", "5000", "205000", "-2147483648"}},
  };
  for (const auto& c : cases) {
    m.attributeLists[{"PaperSize", "Bad", "PaperDimension"}] = c.dimension;
    m.attributeLists[{"PaperSize", "Bad", "ImageableArea"}] = c.area;
    Qvpf::CPaperInfo info(&m, "Bad");
    EXPECT_FALSE(Qvpf::LoadPaperGeometry(info)) << c.dimension[0];
    EXPECT_FALSE(info.m_hasImageableArea);
  }
}

TEST(PaperGeometry, FitScaleIsTheSmallerAxis) {
  PaperManager m;
  SetA4A3(m);
  // 287000 * 1000 / 200000 + 5 = 1440 gives 144 across; 410000 * 1000 /
  // 287000 + 5 = 1433 gives 143 down.
  EXPECT_EQ(Qvpf::GetFitScalePercent(&m, "A4", "A3"), 143);
  EXPECT_EQ(Qvpf::GetFitScalePercent(&m, "A3", "A4"), 70);
  EXPECT_EQ(Qvpf::GetFitScalePercent(&m, "A4", "SameAsPaperSize"), 100);
  // An unknown paper has no printable size.
  EXPECT_EQ(Qvpf::GetFitScalePercent(&m, "A4", "Unknown"), 0);
}

TEST(PaperGeometry, FitScaleRefusesAnEmptyInputPaper) {
  PaperManager m;
  SetA4A3(m);
  // No printable width: the scale would divide by zero.
  m.SetPaper("Strip", 1000, 297000, 500, 0, 500, 297000);
  EXPECT_EQ(Qvpf::GetFitScalePercent(&m, "Strip", "A3"), 0);
  // A huge output against a tiny input stays a defined, large number.
  m.SetPaper("Tiny", 2, 2, 0, 0, 1, 1);
  m.SetPaper("Huge", 2000000000, 2000000000, 0, 0, 2000000000, 2000000000);
  EXPECT_GT(Qvpf::GetFitScalePercent(&m, "Tiny", "Huge"), 100000000);
}

TEST(PaperGeometry, PosterTilesMultiplyTheOutput) {
  PaperManager m;
  SetA4A3(m);
  m.options["PageLayout"] = "Poster";
  const struct {
    const char* mode;
    LONG cx;
    LONG cy;
  } cases[] = {
      {"2x2", 400000, 574000}, {"1x2", 287000, 400000},  // length, twice the width
      {"3x1", 600000, 287000}, {"2", 200000, 287000},    // no x: unchanged
      {"2x", 200000, 287000},                            // nothing after it
      {"0x2", 200000, 287000},                           // no columns
      {"x2", 200000, 287000},
  };
  for (const auto& c : cases) {
    m.options["PosterMode"] = c.mode;
    const SIZEL size = Output(m, "A4");
    EXPECT_EQ(size.cx, c.cx) << c.mode;
    EXPECT_EQ(size.cy, c.cy) << c.mode;
  }
  uint16_t columns = 0;
  uint16_t rows = 0;
  m.options["PosterMode"] = "70000x2";
  EXPECT_FALSE(Qvpf::GetPosterTileCount(&m, columns, rows));
  m.options["PosterMode"] = "4x3";
  ASSERT_TRUE(Qvpf::GetPosterTileCount(&m, columns, rows));
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(rows, 3);
  m.options.erase("PosterMode");
  EXPECT_FALSE(Qvpf::GetPosterTileCount(&m, columns, rows));

  // A poster too large for 32 bits is refused, not wrapped round.
  m.SetPaper("Banner", 2000000000, 297000, 0, 0, 2000000000, 297000);
  m.options["PosterMode"] = "9x1";
  SIZEL size = {};
  EXPECT_FALSE(Qvpf::GetOutputPrintableSize(&m, "Banner", size));
}

TEST(PaperGeometry, MarginShiftReplacesTheSmallerMargin) {
  PaperManager m;
  // Top margin 4000, bottom margin 5000, sides 5000.
  m.SetPaper("A4", 210000, 297000, 5000, 5000, 205000, 293000);
  m.options["PDLKind"] = "QDN";
  m.options["MarginShiftAutoFit"] = "On";
  m.options["MarginShiftSide1"] = "150";
  const struct {
    const char* position;
    LONG cx;
    LONG cy;
  } cases[] = {
      {"Portrait_Top", 200000, 277000},                                           // 297000 - 5000 - 15000
      {"Landscape_Right", 200000, 277000},  {"Portrait_Bottom", 200000, 278000},  // 297000 - 4000 - 15000
      {"Portrait_Left", 190000, 289000},                                          // 210000 - 5000 - 15000
      {"Landscape_Bottom", 190000, 289000}, {"NoShift", 200000, 289000},
  };
  // Without a printable origin the left and top margins of the imageable
  // area stand for both sides: 210000 - 2 x 5000 by 297000 - 2 x 4000.
  for (const auto& c : cases) {
    m.options["MarginShiftPosition"] = c.position;
    const SIZEL size = Output(m, "A4");
    EXPECT_EQ(size.cx, c.cx) << c.position;
    EXPECT_EQ(size.cy, c.cy) << c.position;
  }
  // A shift smaller than the margin changes nothing; no shift on the
  // PostScript printer, or when the shift cannot be read.
  m.options["MarginShiftPosition"] = "Portrait_Top";
  m.options["MarginShiftSide1"] = "30";
  EXPECT_EQ(Output(m, "A4").cy, 289000);
  m.options["MarginShiftSide1"] = "150";
  m.options["PDLKind"] = "PS";
  EXPECT_EQ(Output(m, "A4").cy, 288000);  // the imageable area itself
  m.options["PDLKind"] = "QDN";
  m.options.erase("MarginShiftSide1");
  EXPECT_EQ(Output(m, "A4").cy, 289000);
}

TEST(PaperGeometry, NonPostScriptSizeIsTheSheetLessTwiceTheOrigin) {
  PaperManager m;
  m.options["PDLKind"] = "PCL";
  // The origin (200, 200) in 1/1200 inch is 4233 thousandths of a mm.
  m.SetPaper("Letter", 215900, 279400, 4233, 4233, 211667, 275167);
  m.attributeTexts[{"PaperSize", "Letter", "*PrintableOrigin:"}] = "PAIR(200, 200)";
  SIZEL size = {};
  auto info = Qvpf::CreatePaperInfo(&m, "Letter");
  ASSERT_TRUE(Qvpf::GetImageableArea(&m, "Letter", *info, size));
  EXPECT_EQ(size.cx, 215900 - 2 * 4233);
  EXPECT_EQ(size.cy, 279400 - 2 * 4233);

  // Unequal margins in the option's imageable area (right margin 8000,
  // bottom margin 6000): the origin still stands for both sides.
  m.SetPaper("Letter", 215900, 279400, 4233, 6000, 207900, 275167);
  info = Qvpf::CreatePaperInfo(&m, "Letter");
  ASSERT_TRUE(Qvpf::GetImageableArea(&m, "Letter", *info, size));
  EXPECT_EQ(size.cx, 215900 - 2 * 4233);
  EXPECT_EQ(size.cy, 279400 - 2 * 4233);

  // A common form has the custom size's origin; "Margins" "None" gives the
  // whole sheet.
  m.attributeLists[{"PaperSize", "QVC_120", "PaperDimension"}] = {"100000", "150000"};
  m.attributeTexts[{"PaperSize", "SpecifySize", "*CustPrintableOriginX:"}] = "240";  // 5080
  m.attributeTexts[{"PaperSize", "SpecifySize", "*CustPrintableOriginY:"}] = "120";  // 2540
  info = Qvpf::CreatePaperInfo(&m, "QVC_120");
  ASSERT_TRUE(Qvpf::GetImageableArea(&m, "QVC_120", *info, size));
  EXPECT_EQ(size.cx, 100000 - 2 * 5080);
  EXPECT_EQ(size.cy, 150000 - 2 * 2540);
  m.options["Margins"] = "None";
  ASSERT_TRUE(Qvpf::GetImageableArea(&m, "QVC_120", *info, size));
  EXPECT_EQ(size.cx, 100000);
  EXPECT_EQ(size.cy, 150000);
}

TEST(PaperGeometry, OriginAndCustomSizeTexts) {
  PaperManager m;
  const struct {
    const char* text;
    bool ok;
    int32_t x;
    int32_t y;
  } cases[] = {
      {"(1200,2400)", true, 25400, 50800}, {"PAIR(200, 200)", true, 4233, 4233},
      {"200,200", false, -1, -1},          {"(200)", false, -1, -1},
      {"(,200)", false, -1, -1},           {"(200000000,1)", false, -1, -1},  // beyond 32 bits in thousandths
  };
  for (const auto& c : cases) {
    m.attributeTexts[{"PaperSize", "A4", "*PrintableOrigin:"}] = c.text;
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_EQ(Qvpf::GetPrintableOrigin(&m, "A4", x, y), c.ok) << c.text;
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
  }

  // 20,000,000 / 1200 inch overflows 32 bits when multiplied by 254 first;
  // computed in 64 bits it is 423,333,333.
  int32_t value = 0;
  m.attributeTexts[{"PaperSize", "SpecifySize", "*CustPrintableOriginX:"}] = "20000000";
  ASSERT_TRUE(Qvpf::GetCustomSizeAttribute(&m, "*CustPrintableOriginX:", value));
  EXPECT_EQ(value, 423333333);
  m.attributeTexts[{"PaperSize", "SpecifySize", "*CustPrintableOriginX:"}] = "2000000000";
  EXPECT_FALSE(Qvpf::GetCustomSizeAttribute(&m, "*CustPrintableOriginX:", value));
  EXPECT_FALSE(Qvpf::GetCustomSizeAttribute(&m, "*Missing:", value));
}

TEST(PaperGeometry, InputSizeWithSpecifiedMarginsOnTheQdnPrinter) {
  PaperManager m;
  m.SetPaper("A4", 210000, 297000, 3000, 4000, 206000, 291000);
  m.options["PDLKind"] = "QDN";
  m.options["ImageableAreaSetting"] = "On";
  m.options["SpecifyMargins"] = "On";
  m.options["Margins"] = "Standard";
  SIZEL size = {};
  ASSERT_TRUE(Qvpf::GetInputPrintableSize(&m, "A4", size));
  EXPECT_EQ(size.cx, 210000 - 3000 - 4000);
  EXPECT_EQ(size.cy, 297000 - 6000 - 4000);
  EXPECT_FALSE(Qvpf::GetInputPrintableSize(nullptr, "A4", size));
}

class RegionalPaperTest : public prntest::PlatformTest {};

TEST_F(RegionalPaperTest, TableRowsAndTheUsersCountry) {
  size_t count = 0;
  const Qvpf::RegionalPaperEntry* table = Qvpf::RegionalPaperTable(count);
  ASSERT_EQ(count, 68u);
  std::map<std::string, int> perOption;
  for (size_t i = 0; i < count; ++i) {
    ++perOption[table[i].regionalPaperSetting];
    if (i > 0) {
      EXPECT_LT(table[i - 1].countryCode, table[i].countryCode);
    }
    const bool vkr = table[i].countryCode == 86 || table[i].countryCode == 852;
    EXPECT_STREQ(table[i].switchPaperSize, vkr ? "VKR" : "Taiwan") << table[i].countryCode;
  }
  EXPECT_EQ(perOption,
            (std::map<std::string, int>{{"Inch", 2}, {"Legal13", 47}, {"Legal", 8}, {"Kai", 10}, {"Mm", 1}}));

  const struct {
    DWORD country;
    const char* regional;
  } cases[] = {{1, "Inch"}, {81, "Mm"}, {86, "Kai"}, {593, "Legal"}, {49, "Legal13"}, {3, nullptr}, {0, nullptr}};
  for (const auto& c : cases) {
    qvplat::test::LocaleSettings locale;
    locale.country = c.country;
    qvplat::test::SetLocale(locale);
    const Qvpf::RegionalPaperEntry* row = Qvpf::FindRegionalPaperEntry();
    if (c.regional == nullptr) {
      EXPECT_EQ(row, nullptr) << c.country;
    } else {
      ASSERT_NE(row, nullptr) << c.country;
      EXPECT_STREQ(row->regionalPaperSetting, c.regional);
    }
  }
}


}  // namespace
