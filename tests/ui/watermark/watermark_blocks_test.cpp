// The watermark blocks of a page, their frames byte for byte, which page
// gets which block, the drawing through the PostScript driver, and the
// escape records a block is cut into.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/prcomoem.h"
#include "platform/wingdi.h"
#include "framework/plugin/privateescapes.h"
#include "tests/framework/rules/rules_fixture.h"
#include "tests/support/platform_fixture.h"
#include "ui/watermark/watermarkpageinfo.h"
#include "ui/watermark/watermarkrecords.h"
#include "ui/watermark/wmjobgenerator.h"

namespace {

// Plays the model manager for the watermark code, so the tests can steer blocks, drawings and
// records without a printer model. The fixture below fills its option maps, builds a page object
// over it for a given page index and collects the three PostScript blocks that page yields.
// Separate tests draw through a real memory DC and cut long blocks into records. A feature absent
// from the maps here fails with E_FAIL, so a test that needs another integer or devmode option
// must add it first.
class BlockManager : public rulestest::MapManager {
 public:
  std::map<std::string, int32_t> ints{{"wmColor", 0xFF}, {"wmAngle", 0},        {"wmScale", 100},
                                      {"wmDensity", 100}, {"wmHorizontal", 0}, {"wmVertical", 0}};
  std::map<std::string, std::string> stored;
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override {
    auto it = ints.find(feature);
    if (it == ints.end()) return E_FAIL;
    value = it->second;
    return S_OK;
  }
  // Serves just the font, and only when the caller's size is exactly that of LOGFONTW; any other
  // feature or size fails and leaves the buffer untouched.
  HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) override {
    if (feature != "wmLogfont" || *size != sizeof(LOGFONTW)) return E_FAIL;
    LOGFONTW font{};
    font.lfHeight = 48;
    font.lfWeight = FW_NORMAL;
    // sizeof of the literal counts its terminator, so the face name ends in a zero of its own.
    std::memcpy(font.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
    std::memcpy(buffer, &font, sizeof font);
    return S_OK;
  }
  // The returned pointer aims into the map's own string, so it holds only until that entry is
  // changed or erased.
  HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char* feature, const char** option) override {
    auto it = stored.find(feature);
    if (it == stored.end()) return E_FAIL;
    *option = it->second.c_str();
    return S_OK;
  }
};

class WatermarkBlocks : public ::testing::Test {
 protected:
  // Some tests call this again midway to get back to the defaults. Assigning the whole option maps
  // drops whatever a test had added, but `ints` and `stored` are not reset.
  void SetUp() override {
    std::memset(&dm, 0, sizeof dm);
    dm.dmSize = sizeof dm;
    dm.dmPrintQuality = 600;
    dm.dmOrientation = 1;
    // Tenths of a millimetre: A4 is 210.0 by 297.0 mm, whereas the printable box in Page() is in
    // micrometres.
    dm.dmPaperWidth = 2100;
    dm.dmPaperLength = 2970;
    mgr.options = {{"MultipleUp", "None"},          {"wmRepeatOnWholePage", "Off"}, {"WatermarkOptions", "Background"},
                   {"EnableMixSizePrint", "False"}, {"ImageRotation", "Off"},       {"MirroringImage", "False"},
                   {"wmType", "Text"},              {"wmPosition", "Center"},       {"wmBorder", "Off"},
                   {"WatermarkFirstPageOnly", "Off"}};
    mgr.wideOptions = {{"wmName", u"Draft"}, {"wmText", u"DRAFT"}, {"wmBitmap", u""}};
  }
  // The page works from pointers to the fixture's manager and devmode. `index` counts from zero,
  // so 0 is the first page of the job.
  Qvpf::WatermarkPageInfo Page(uint16_t index) {
    Qvpf::WatermarkPageInfo page;
    page.Init(&mgr, &dm, {4200, 4200, 205800, 292800}, nullptr, index);
    return page;
  }
  struct Blocks {
    std::string setup, procedure, show;
  };
  // Builds a fresh page object on each call, so changes a test makes to the options or the devmode
  // beforehand take effect.
  Blocks Make(uint16_t index) {
    Qvpf::WatermarkPageInfo page = Page(index);
    Blocks b;
    page.MakePageSetupBlock(b.setup);
    page.MakeProcedureBlock(b.procedure);
    page.MakeShowPageBlock(b.show);
    return b;
  }
  DEVMODEW dm;
  BlockManager mgr;
};

// Page 0 defines the procedure and later pages merely call it, so their procedure block must be
// empty while their setup block stays the same. The definition goes into globaldict under global
// allocation, which lets it outlive a restore between pages; the closing setglobal puts back the
// mode that currentglobal pushed.
TEST_F(WatermarkBlocks, BackgroundTextThroughTheProcedure) {
  Blocks first = Make(0);
  EXPECT_EQ(first.procedure,
            "\r\ncurrentglobal true setglobal globaldict /DrawWatermark {\r\ngsave\r\ngrestore} put setglobal\r\n");
  // At 600 dpi the 4200 µm margin is 99 pixels. Each edge is converted before subtracting: 205800
  // gives 4861, less 99 is 4762; 292800 gives 6917, less 99 is 6818. Converting the height of
  // 288600 in one go would give 6817.
  EXPECT_EQ(first.setup, "gsave\r\n-99 -99 translate\r\n99 99 4762 6818 rectclip\r\nDrawWatermark\r\ngrestore\r\n");
  EXPECT_EQ(first.show, "");
  Blocks later = Make(1);
  EXPECT_EQ(later.procedure, "");
  EXPECT_EQ(later.setup, first.setup);
}

TEST_F(WatermarkBlocks, ForegroundSinglePageBlock) {
  mgr.options["WatermarkOptions"] = "Foreground";
  Blocks b = Make(0);
  EXPECT_EQ(b.setup, "");
  EXPECT_EQ(b.show,
            "gsave\r\ninitclip\r\ninitmatrix\r\n0 842 translate\r\n0.12 -0.12 scale\r\n99 99 4762 6818 rectclip\r\n"
            "DrawWatermark\r\ngrestore\r\n");
  dm.dmOrientation = 2;
  // The expected prefix is exactly 40 characters (7 + 10 + 12 + 11), so the rotate line is
  // compared to its end.
  EXPECT_EQ(Make(0).show.substr(0, 40), std::string("gsave\r\ninitclip\r\ninitmatrix\r\n90 rotate\r\n").substr(0, 40));
  mgr.options["WatermarkOptions"] = "Transparency";  // a foreground watermark too
  EXPECT_NE(Make(0).show, "");
}

// Nine pages at 4-up make three sheets: 0-3, 4-7 and 8. A whole-page background is drawn on the
// page that opens each sheet, hence 0, 4 and 8. In the foreground with first page only, "first"
// means the first sheet, so all of 0 to 3 carry it.
TEST_F(WatermarkBlocks, WhichPagesCarryTheDrawing) {
  const struct {
    const char* name;
    std::map<std::string, std::string> set;
    bool background;
    std::vector<int> pages;  // of 0..8
  } cases[] = {
      {"background 4-up whole", {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}}, true, {0, 4, 8}},
      {"background first only", {{"WatermarkFirstPageOnly", "On"}}, true, {0}},
      {"foreground 4-up whole first only",
       {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}, {"WatermarkFirstPageOnly", "On"}},
       false,
       {0, 1, 2, 3}},
      {"foreground first only", {{"WatermarkFirstPageOnly", "On"}, {"WatermarkOptions", "Foreground"}}, false, {0}},
      {"foreground every page", {{"WatermarkOptions", "Foreground"}}, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    // Without this reset, options of one case, such as 4Up, would leak into the next.
    SetUp();
    mgr.options["WatermarkOptions"] = c.background ? "Background" : "Foreground";
    for (const auto& [feature, option] : c.set) mgr.options[feature] = option;
    std::vector<int> drawn;
    for (int i = 0; i < 9; ++i) {
      Blocks b = Make(static_cast<uint16_t>(i));
      if (!(c.background ? b.setup : b.show).empty()) drawn.push_back(i);
      // The block for the other layer must stay empty on every page, including pages that carry no
      // drawing.
      EXPECT_TRUE((c.background ? b.show : b.setup).empty()) << c.name << " " << i;
    }
    EXPECT_EQ(drawn, c.pages) << c.name;
  }
}

// When the drawing is written in place there is no procedure to define or call. The name then
// remains only as a %% line, which PostScript reads as a comment; for a bitmap not even that
// appears.
TEST_F(WatermarkBlocks, InlineDrawingsAndNoProcedure) {
  mgr.options["wmRepeatOnWholePage"] = "On";
  Blocks whole = Make(0);
  EXPECT_EQ(whole.procedure, "");
  EXPECT_NE(whole.setup.find("\r\n%%DrawWatermark\r\n"), std::string::npos);

  SetUp();
  mgr.options["EnableMixSizePrint"] = "True";
  EXPECT_EQ(Make(0).procedure, "");
  SetUp();
  mgr.options["wmType"] = "Bitmap";
  Blocks bitmap = Make(0);
  EXPECT_EQ(bitmap.procedure, "");
  EXPECT_EQ(bitmap.setup.find("DrawWatermark"), std::string::npos);
}

TEST_F(WatermarkBlocks, SettingsThatDoNotLoadOrNoResolutionGiveEmptyBlocks) {
  mgr.options["wmType"] = "Picture";
  Blocks bad = Make(0);
  // The joined string is empty only if all three blocks are, so one comparison covers them.
  EXPECT_EQ(bad.setup + bad.procedure + bad.show, "");
  SetUp();
  mgr.wideOptions["wmName"] = u"";
  Blocks unnamed = Make(0);
  EXPECT_EQ(unnamed.setup + unnamed.procedure + unnamed.show, "");
  // Both layers are tried because each writes to a different block, and each needs a real
  // resolution.
  for (const char* where : {"Background", "Foreground"}) {
    SetUp();
    mgr.options["WatermarkOptions"] = where;
    // Negative print qualities are symbolic codes, not dpi, so no pixel size can be derived from
    // them.
    dm.dmPrintQuality = -3;
    Blocks b = Make(0);
    EXPECT_EQ(b.setup + b.show, "") << where;
  }
}

TEST_F(WatermarkBlocks, FittedBlockWithoutAScaleIsEmpty) {
  mgr.stored = {{"PaperSize", "A4"}, {"OutputPaperSize", "Letter"}};
  mgr.options["FitToNewPage"] = "On";
  mgr.options["OutputPaperSize"] = "Letter";
  Qvpf::WatermarkPageInfo page = Page(0);
  // Makes sure the page really counts as fitted to another paper; otherwise the empty block below
  // would prove nothing about the fit scale.
  ASSERT_TRUE(page.UsesOtherOutputPaper());
  std::string out;
  page.MakePageSetupBlock(out);  // no paper geometry: no fit scale
  EXPECT_EQ(out, "");
}

class WatermarkDrawing : public prntest::PlatformTest {};

// The text holds parentheses, the word show and a backslash. Had it been written as a PostScript
// string, at least one of them would turn up in the drawing; outlines contain none.
TEST_F(WatermarkDrawing, TextReachesPostScriptAsOutlinesOnly) {
  BlockManager mgr;
  mgr.options = {{"PDLKind", "PS"}, {"wmType", "Text"}, {"wmPosition", "Center"}, {"wmBorder", "Square"},
                 {"wmRepeatOnWholePage", "Off"}, {"WatermarkOptions", "Foreground"}};
  mgr.wideOptions = {{"wmText", u"(x) show \\"}, {"wmBitmap", u""}};
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmPrintQuality = 600;
  dm.dmOrientation = 1;
  HDC memoryDc = CreateCompatibleDC(nullptr);
  ASSERT_NE(memoryDc, nullptr);
  Qvpf::CWMJobGenerator<Qvpf::CDeviceModelMgr> generator;
  std::string drawing = generator.MakeDrawingOnDC(&mgr, {210000, 297000}, {4200, 4200, 205800, 292800}, memoryDc, &dm);
  // Deleted before the checks, since a failing ASSERT returns at once and would leave the DC
  // behind.
  DeleteDC(memoryDc);
  ASSERT_FALSE(drawing.empty());
  EXPECT_EQ(drawing.find('('), std::string::npos);
  EXPECT_EQ(drawing.find("show"), std::string::npos);
  EXPECT_EQ(drawing.find('\\'), std::string::npos);
  // Searches the full length of the std::string, so a zero byte in the middle is found as well.
  EXPECT_EQ(drawing.find('\0'), std::string::npos);

  // Another manager class, or no DC, draws nothing.
  EXPECT_EQ(generator.MakeDrawingOnDC(&mgr, {210000, 297000}, {0, 0, 1, 1}, nullptr, &dm), "");
}

// A record carries at most 65535 characters, as its 65536-byte text area also holds the
// terminator. So 70000 splits into 65535 and 4465, and 65536 already needs a second record for one
// character. An empty block still gives one record. The first record has continuation 0, later
// ones 1.
TEST(WatermarkRecords, BlocksAreCutIntoFixedRecords) {
  const struct {
    uint32_t length;
    std::vector<uint32_t> continuation;
    std::vector<uint32_t> text;
  } cases[] = {
      {0, {0}, {0}},
      {65535, {0}, {65535}},
      {65536, {0, 1}, {65535, 1}},
      {131070, {0, 1}, {65535, 65535}},
      {70000, {0, 1}, {65535, 4465}},
  };
  // One buffer serves all records and cases, so a short chunk lands on top of a longer one. The
  // strnlen below returns 4465 for the second chunk of 70000 only if old text is cut off by a
  // terminator.
  std::vector<BYTE> record(Qvpf::kWatermarkChunkSize);
  for (const auto& c : cases) {
    std::string block(c.length, 'a');
    // The alphabet pattern makes a lost, repeated or swapped piece visible in `joined`: 65535 % 26
    // is 15, so a second record starts with 'p'.
    for (uint32_t i = 0; i < c.length; ++i) block[i] = static_cast<char>('a' + i % 26);
    std::vector<uint32_t> continuation, text;
    std::string joined;
    Qvpf::CutWatermarkBlock(record.data(), PSINJECT_SHOWPAGE, block, 7, [&](const BYTE* r) {
      // Header layout: continuation at byte 0, text area size at 4, injection point at 8, page at
      // 10, and the text from 12.
      uint32_t cont = 0, area = 0;
      uint16_t point = 0, page = 0;
      std::memcpy(&cont, r, 4);
      std::memcpy(&area, r + 4, 4);
      std::memcpy(&point, r + 8, 2);
      std::memcpy(&page, r + 10, 2);
      EXPECT_EQ(area, 65536u);
      EXPECT_EQ(point, PSINJECT_SHOWPAGE);
      EXPECT_EQ(page, 7);
      EXPECT_EQ(r[Qvpf::kWatermarkChunkSize - 1], 0);
      const char* t = reinterpret_cast<const char*>(r + 12);
      uint32_t n = static_cast<uint32_t>(strnlen(t, 65536));
      continuation.push_back(cont);
      text.push_back(n);
      joined.append(t, n);
    });
    EXPECT_EQ(continuation, c.continuation) << c.length;
    EXPECT_EQ(text, c.text) << c.length;
    EXPECT_EQ(joined, block) << c.length;
  }
}

}  // namespace
