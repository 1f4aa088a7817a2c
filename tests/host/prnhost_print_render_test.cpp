// prnhost print over the installed sample model with the built plug-ins: the
// rendering plug-in through its real entry puts the job header in front of
// the PostScript and the trailer behind it; Ghostscript renders the job.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

namespace fs = std::filesystem;

class PrnhostRenderTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnrender.so", "plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
    std::ofstream(Root() + "/doc.txt") << "page\ntext 72 72 24 One\npage\ntext 72 72 24 Two\n"
                                          "page\ntext 72 72 24 Three\npage\ntext 72 72 24 Four\n";
  }

  // Any shell command; its output (both streams).
  static std::string Shell(const std::string& command, int* status) {
    return prntest::RunShell(command + " 2>&1", status);
  }
  std::string Job() {
    std::ifstream in(Root() + "/job.prn", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  size_t Sheets() {
    int status = 0;
    const std::string gs =
        Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -sOutputFile=/dev/null '" + Root() + "/job.prn'", &status);
    EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
    size_t sheets = 0;
    for (size_t at = gs.find("%%HiResBoundingBox"); at != std::string::npos; at = gs.find("%%HiResBoundingBox", at + 1))
      ++sheets;
    return sheets;
  }

  std::string Print(const std::string& options = "") {
    return RunOk("print --printer 'QV Color MFP C4510 PS' --out '" + Root() + "/job.prn' " + options + " '" + Root() +
                 "/doc.txt'");
  }
};

TEST_F(PrnhostRenderTest, HeldJobHasHeaderPostScriptAndTrailer) {
  const std::string out = Print();
  EXPECT_EQ(out.find("job 1 \"doc.txt\": 4 pages, "), 0u) << out;
  EXPECT_NE(out.find(" -> " + Root() + "/job.prn"), std::string::npos) << out;
  const std::string job = Job();
  const std::string exit = "\x1B%-12345X";
  EXPECT_EQ(job.rfind(exit + "@PJL", 0), 0u) << job.substr(0, 80);
  const size_t ps = job.find("%!PS-Adobe-3.0\n"), eof = job.rfind("%%EOF\n");
  ASSERT_NE(ps, std::string::npos);
  ASSERT_NE(eof, std::string::npos);
  EXPECT_EQ(job.find(exit, eof), eof + 6) << "the trailer follows the last %%EOF";
  EXPECT_EQ(Sheets(), 4u);
}

TEST_F(PrnhostRenderTest, TwoUpPrintsTwoSheets) {
  Print("--set MultipleUp=2Up");
  const std::string job = Job();
  size_t shows = 0;
  for (size_t at = job.find("\nshowpage\n"); at != std::string::npos; at = job.find("\nshowpage\n", at + 1)) ++shows;
  EXPECT_EQ(shows, 2u);
  EXPECT_EQ(Sheets(), 2u);
}

TEST_F(PrnhostRenderTest, HeaderAndHeldBytesGoOutInTheFirstSendPage) {
  const std::string out = Print("--trace writes,hooks");
  const size_t startDoc = out.find("hooks: DrvStartDoc -> TRUE, core called\n");
  const size_t firstSpool = out.find("writes: spool ");
  const size_t sendPage = out.find("hooks: DrvSendPage -> TRUE, core called\n");
  ASSERT_NE(startDoc, std::string::npos) << out;
  ASSERT_NE(sendPage, std::string::npos) << out;
  EXPECT_LT(startDoc, firstSpool);
  // The header, then the held bytes, both before the hook returns.
  const size_t secondSpool = out.find("writes: spool ", firstSpool + 1);
  EXPECT_LT(secondSpool, sendPage) << out;
  EXPECT_EQ(out.find("writes: spool ", startDoc), firstSpool);
  // Everything the core wrote before the first page was held.
  EXPECT_NE(out.rfind("writes: core ", firstSpool), std::string::npos) << out;
  EXPECT_GT(out.rfind("writes: core ", firstSpool), startDoc) << out;
}

TEST_F(PrnhostRenderTest, FailedFlushFailsTheFirstEndPage) {
  int status = 0;
  const std::string out = Shell("QV_SYSTEM_ROOT='" + Root() + "' '" + tool_ + "' print --printer 'QV Color MFP C4510 PS' --out '" +
                                  Root() + "/job.prn' --spool-fail 2 '" + Root() + "/doc.txt'",
                              &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("EndPage failed: error 29"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(Root() + "/job.prn"));
}

// A sheet drawn by Ghostscript as 8-bit grey (the pgmraw device).
struct GreySheet {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  unsigned char At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

std::vector<GreySheet> ReadGreySheets(const std::string& bytes) {
  std::vector<GreySheet> sheets;
  std::istringstream in(bytes);
  std::string magic;
  while (in >> magic) {
    GreySheet sheet;
    int maxval = 0;
    // The device writes a comment line after the magic number.
    in >> std::ws;
    if (in.peek() == '#') in.ignore(1 << 16, '\n');
    in >> sheet.width >> sheet.height >> maxval;
    in.get();
    if (magic != "P5" || maxval != 255 || sheet.width <= 0 || sheet.height <= 0) break;
    sheet.pixels.resize(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height));
    in.read(reinterpret_cast<char*>(sheet.pixels.data()), static_cast<std::streamsize>(sheet.pixels.size()));
    if (!in) break;
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

TEST_F(PrnhostRenderTest, CopiesOfTheJobDevmodeReachThePaper) {
  std::ofstream(Root() + "/one.txt") << "page\ntext 72 72 24 One\n";
  const struct {
    const char* settings;
    size_t sheets;
  } cases[] = {{"", 1}, {"--set Copies=3", 3}, {"--set Copies=3 --set Collate=Off", 3}, {"--set Copies=2", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    RunOk("print --printer 'QV Color MFP C4510 PS' --out '" + Root() + "/job.prn' " + c.settings + " '" + Root() +
          "/one.txt'");
    EXPECT_NE(Job().find("<</NumCopies " + std::to_string(c.sheets) + ">>setpagedevice"), std::string::npos);
    // The bbox device draws each page once: a raster device prints the copies.
    int status = 0;
    const std::string drawn =
        Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r10 -sOutputFile=- '" + Root() + "/job.prn'", &status);
    EXPECT_EQ(ReadGreySheets(drawn).size(), c.sheets);
  }
}

// A custom paper size is the sheet: set for the printer's default document
// settings in either order of its three settings, or for the job alone, the
// page is 150 x 200 mm (425 x 567 points), the stored size says so, and the
// page's grey fills it inside the custom size's margins.
TEST_F(PrnhostRenderTest, CustomPaperSizeIsTheSheet) {
  std::ofstream(Root() + "/one.txt") << "page\nrect 0 0 401 543 50\n";
  const std::string custom = "PaperSize=SpecifySize", width = "CustomPageWidth=1500", length = "CustomPageLength=2000";
  const struct {
    std::string stored, job;
  } cases[] = {{custom + " " + width + " " + length, ""},
               {width + " " + length + " " + custom, ""},
               {"", "--set " + custom + " --set " + width + " --set " + length}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored + c.job);
    if (!c.stored.empty()) {
      RunOk("set --printer 'QV Color MFP C4510 PS' --occasion 1 " + c.stored);
      EXPECT_NE(RunOk("get --printer 'QV Color MFP C4510 PS' --occasion 1 %CustomPageSize")
                    .find("%CustomPageSize=425 567 0 0 ShortEdge"),
                std::string::npos);
    }
    RunOk("print --printer 'QV Color MFP C4510 PS' --out '" + Root() + "/job.prn' " + c.job + " '" + Root() +
          "/one.txt'");
    int status = 0;
    const std::string drawn =
        Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r36 -sOutputFile=- '" + Root() + "/job.prn'", &status);
    EXPECT_EQ(drawn.find("Error"), std::string::npos) << drawn.substr(0, 400);
    const std::vector<GreySheet> sheets = ReadGreySheets(drawn);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_NEAR(sheets[0].width, 425 / 2, 1);
    EXPECT_NEAR(sheets[0].height, 567 / 2, 1);
    // The grey, 12 points (6 pixels) in from every edge.
    int left = sheets[0].width, top = sheets[0].height, right = -1, bottom = -1;
    for (int y = 0; y < sheets[0].height; ++y)
      for (int x = 0; x < sheets[0].width; ++x)
        if (std::abs(sheets[0].At(x, y) - 127) < 8)
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    EXPECT_NEAR(left, 6, 1);
    EXPECT_NEAR(top, 6, 1);
    EXPECT_NEAR(sheets[0].width - 1 - right, 6, 1);
    EXPECT_NEAR(sheets[0].height - 1 - bottom, 6, 1);
  }
}

// The zoom scales the page about the printable area's top left corner:
// A4's printable area (571 x 817 points) drawn at the application's scale or
// at the zoom the Basic tab stores (which applies only while it is on).
TEST_F(PrnhostRenderTest, ZoomScalesThePage) {
  std::ofstream(Root() + "/one.txt") << "page\nrect 0 0 571 817 50\n";
  const struct {
    const char* settings;
    int zoom;
  } cases[] = {{"--set AppZoomValue=50", 50},
               {"--set AppZoomValue=100", 100},
               {"--set SpecifyZoomValue=50", 50},
               {"--set SpecifyZoomValue=50 --set ApplicationZoom=Off", 100}};
  for (const auto& [settings, zoom] : cases) {
    SCOPED_TRACE(settings);
    RunOk("print --printer 'QV Color MFP C4510 PS' --out '" + Root() + "/job.prn' --set PaperSize=A4 " + settings +
          " '" + Root() + "/one.txt'");
    int status = 0;
    const std::vector<GreySheet> sheets = ReadGreySheets(
        Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r36 -sOutputFile=- '" + Root() + "/job.prn'", &status));
    ASSERT_EQ(sheets.size(), 1u);
    int left = sheets[0].width, top = sheets[0].height, right = -1, bottom = -1;
    for (int y = 0; y < sheets[0].height; ++y)
      for (int x = 0; x < sheets[0].width; ++x)
        if (std::abs(sheets[0].At(x, y) - 127) < 8)
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    EXPECT_NEAR(left, 6, 1);
    EXPECT_NEAR(top, 6, 1);
    EXPECT_NEAR(right - left + 1, 571 / 2 * zoom / 100, 2);
    EXPECT_NEAR(bottom - top + 1, 817 / 2 * zoom / 100, 2);
  }
}

// A job with covers, an insert and an exception carries its special-pages
// ticket in front of everything, for the printer; the job's PostScript part
// (--postscript) is plain PostScript that renders every page of the document.
TEST_F(PrnhostRenderTest, SpecialPagesJobsPostScriptPartRendersEveryPage) {
  RunOk("special-pages --printer 'QV Color MFP C4510 PS' --set CoverOptions=FrontOnly --set CoverPrintingOptions=Printed"
        " covers --set InsertQuantity=1 --set InsertPages=2 inserts --set ExceptionPages=3 --set SPPaperType=Thin"
        " exceptions --save");
  const std::string out = RunOk("print --printer 'QV Color MFP C4510 PS' --user --out '" + Root() + "/job.prn' --postscript '" +
                                Root() + "/job.ps' '" + Root() + "/doc.txt'");
  EXPECT_NE(out.find("postscript: "), std::string::npos) << out;
  const std::string job = Job();
  EXPECT_EQ(job.rfind("<?xml ", 0), 0u) << job.substr(0, 80);
  for (const char* element : {"<cover-front ", "<insert-sheet ", "<page-overrides "})
    EXPECT_NE(job.find(element), std::string::npos) << element;
  int status = 0;
  const std::string drawn =
      Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r10 -sOutputFile=- '" + Root() + "/job.ps'", &status);
  EXPECT_EQ(drawn.find("Error"), std::string::npos) << drawn.substr(0, 400);
  EXPECT_EQ(ReadGreySheets(drawn).size(), 4u);
}

// Offset stacking instructs the printer: the header carries the offset and
// the "every n" count chosen, with or without a finisher fitted, and a count
// stored for the printer's default document settings is the job's.
TEST_F(PrnhostRenderTest, OffsetStackingAndItsCountReachTheHeader) {
  for (const char* finisher : {"None", "AFinisher"}) {
    SCOPED_TRACE(finisher);
    RunOk(std::string("set --printer 'QV Color MFP C4510 PS' Finisher=") + finisher);
    const struct {
      std::string settings, offset, count;
    } cases[] = {
        {"--set OffsetStacking=OffsetPerPage --set PageOffset=5", "PAGES", "5"},
        {"--set OffsetStacking=OffsetPerCollate --set CollateOffset=2", "COPIES", "2"},
        {"", "PAGES", "10"},  // stored below
    };
    RunOk("set --printer 'QV Color MFP C4510 PS' --occasion 1 OffsetStacking=OffsetPerPage PageOffset=10");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.settings);
      Print(c.settings);
      const std::string job = Job();
      EXPECT_NE(job.find("@PJL SET JOBOFFSET=" + c.offset + "\r\n@PJL SET JOBATTR=\"@OCSN=" + c.count + "\"\r\n"),
                std::string::npos)
          << job.substr(0, job.find("%!PS"));
    }
    RunOk("set --printer 'QV Color MFP C4510 PS' --occasion 1 OffsetStacking=None");
  }
}

// A predefined watermark prints at the font height of the sample's list:
// loaded for the printer's default document settings and drawn level on a
// blank page, its marks are as high and as long as its text at that size.
TEST_F(PrnhostRenderTest, PredefinedWatermarksPrintAtTheirListedSize) {
  std::ofstream(Root() + "/blank.txt") << "page\n";
  const struct {
    const char* name;
    double height, length;  // points, at least: the capitals' height, the text's length
  } cases[] = {{"Confidential", 30, 300}, {"Draft", 45, 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(RunOk(std::string("watermarks --printer 'QV Color MFP C4510 PS' --occasion 1 --keep load ") + c.name)
                  .find("load: S_OK"),
              std::string::npos);
    RunOk("print --printer 'QV Color MFP C4510 PS' --out '" + Root() + "/job.prn' --set PaperSize=A4 --set wmAngle=0 '" +
          Root() + "/blank.txt'");
    int status = 0;
    const std::string box =
        Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -sOutputFile=/dev/null '" + Root() + "/job.prn'", &status);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const size_t at = box.find("%%HiResBoundingBox: ");
    ASSERT_NE(at, std::string::npos) << box;
    std::istringstream(box.substr(at + 20)) >> x0 >> y0 >> x1 >> y1;
    EXPECT_GE(y1 - y0, c.height) << box;
    EXPECT_LE(y1 - y0, c.height * 2) << box;
    EXPECT_GE(x1 - x0, c.length) << box;
  }
}

// An output size chosen on its own (as the Basic tab's Output Size does)
// fits the page to it: an A4 page printed on A5, scaled down whole.
TEST_F(PrnhostRenderTest, AnOutputSizeAloneFitsThePageToIt) {
  std::ofstream(Root() + "/one.txt") << "page\nrect 0 0 571 817 50\n";
  RunOk("print --printer 'QV Color MFP C4510 PS' --out '" + Root() + "/job.prn' --set PaperSize=A4"
        " --set OutputPaperSize=A5 '" + Root() + "/one.txt'");
  int status = 0;
  const std::vector<GreySheet> sheets = ReadGreySheets(
      Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r36 -sOutputFile=- '" + Root() + "/job.prn'", &status));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_NEAR(sheets[0].width, 210, 1);
  EXPECT_NEAR(sheets[0].height, 298, 1);
  int left = sheets[0].width, top = sheets[0].height, right = -1, bottom = -1;
  for (int y = 0; y < sheets[0].height; ++y)
    for (int x = 0; x < sheets[0].width; ++x)
      if (std::abs(sheets[0].At(x, y) - 127) < 8)
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
  ASSERT_GE(right, 0);
  EXPECT_GT(left, 0);
  EXPECT_GT(top, 0);
  EXPECT_LT(right, sheets[0].width - 1);
  EXPECT_LT(bottom, sheets[0].height - 1);
  // About 0.7 of the A4 page's 286 x 408 pixels.
  EXPECT_NEAR(right - left + 1, 286 * 0.7, 12);
  EXPECT_NEAR(bottom - top + 1, 408 * 0.7, 12);
}

// An output size an application sets through the settings interface by its
// code (A5, 11) is the one kept and printed while no booklet is printed,
// though booklet fitting is on by default: it reads back, and the A4 page
// comes out fitted to an A5 sheet.
TEST_F(PrnhostRenderTest, AnOutputSizeSetByItsCodeIsKeptAndPrinted) {
  std::ofstream(Root() + "/one.txt") << "page\nrect 0 0 571 817 50\n";
  RunOk("set --printer 'QV Color MFP C4510 PS' --occasion 1 PaperSize=A4");
  const std::string written = RunOk("app-settings --printer 'QV Color MFP C4510 PS' open begin write:262=11 commit");
  EXPECT_NE(written.find("commit: 1"), std::string::npos) << written;
  EXPECT_NE(RunOk("app-settings --printer 'QV Color MFP C4510 PS' open begin read").find("\n  262 int 11\n"),
            std::string::npos);
  // The settings interface writes the user's preferences.
  EXPECT_EQ(RunOk("get --printer 'QV Color MFP C4510 PS' --occasion 2 BookletFitToNewPage FitToNewPage OutputPaperSize"),
            "BookletFitToNewPage=On\nFitToNewPage=On\nOutputPaperSize=A5\n");
  RunOk("print --printer 'QV Color MFP C4510 PS' --user --out '" + Root() + "/job.prn' '" + Root() + "/one.txt'");
  int status = 0;
  const std::vector<GreySheet> sheets = ReadGreySheets(
      Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r36 -sOutputFile=- '" + Root() + "/job.prn'", &status));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_NEAR(sheets[0].width, 210, 1);
  EXPECT_NEAR(sheets[0].height, 298, 1);
}

// Each page fills its printable area with a grey of its own and has a black
// mark in its top left corner; the sheets are checked for every
// pages-per-sheet choice on portrait and landscape paper, in the page orders:
// every page of a sheet lies whole in a rectangle of its own, all of one
// size, none overlapping another, together covering most of the sheet; each
// page is upright as the sheet is read (portrait, or turned by a quarter for
// 2 and 6 portrait pages and for 4, 9 and 16 landscape pages), and the pages
// follow the order chosen in that reading.
class PrnhostPagesPerSheetTest : public PrnhostRenderTest,
                                 public ::testing::WithParamInterface<std::tuple<int, bool, const char*>> {
 protected:
  void Check(int perSheet, bool landscape, const std::string& order, const std::string& settings = "") {
    // A4's printable area in points, as the sample's PPD gives it.
    const int w = landscape ? 817 : 571, h = landscape ? 571 : 817;
    {
      const int pages = perSheet + 1;
      std::string document;
      for (int i = 0; i < pages; ++i)
        document += "page\nrect 0 0 " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(Grey(i)) +
                    "\nrect 0 0 " + std::to_string(w / 4) + " " + std::to_string(h / 8) + " 0\n";
      std::ofstream(Root() + "/layout.txt") << document;
      RunOk("print --printer 'QV Color MFP C4510 PS' --out '" + Root() + "/job.prn' --set PaperSize=A4 --set Orientation=" +
            (landscape ? "Landscape" : "Portrait") + " --set MultipleUp=" + std::to_string(perSheet) +
            "Up --set ImageOrder=" + order + " " + settings + " '" + Root() + "/layout.txt'");
      int status = 0;
      const std::vector<GreySheet> sheets = ReadGreySheets(
          Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r36 -sOutputFile=- '" + Root() + "/job.prn'", &status));
      ASSERT_EQ(sheets.size(), 2u);
      sheet_ = {sheets[0].width, sheets[0].height};
      for (size_t s = 0; s < sheets.size(); ++s) {
        SCOPED_TRACE("sheet " + std::to_string(s + 1));
        const int first = static_cast<int>(s) * perSheet, count = std::min(perSheet, pages - first);
        CheckSheet(sheets[s], perSheet, landscape, order, first, count, count == perSheet);
      }
    }
  }
  std::pair<int, int> sheet_;  // the first sheet's size in pixels

 private:
  static int Grey(int page) { return 20 + 4 * page; }  // percent, 20 to 84
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, pixels = 0;
    void Add(int x, int y) {
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      ++pixels;
    }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
  };

  // Where page `n` of a sheet of `columns` x `rows` cells lies in the order
  // chosen (a single column's converse orders run upwards).
  static std::pair<int, int> ExpectedCell(const std::string& order, int n, int columns, int rows) {
    const bool down = order.find("Vert") != std::string::npos, converse = order.rfind("Converse", 0) == 0;
    int column = down ? n / rows : n % columns, row = down ? n % rows : n / columns;
    if (converse && columns > 1) column = columns - 1 - column;
    if (converse && columns == 1) row = rows - 1 - row;
    return {column, row};
  }

  void CheckSheet(const GreySheet& sheet, int perSheet, bool landscape, const std::string& order, int first, int count,
                  bool full) {
    std::vector<Box> boxes(static_cast<size_t>(count));
    // Which page each grey value belongs to (-1: none).
    std::array<int, 256> pageOf;
    pageOf.fill(-1);
    for (int i = 0; i < count; ++i)
      for (int v = Grey(first + i) * 255 / 100 - 3; v <= Grey(first + i) * 255 / 100 + 3; ++v) pageOf[v] = i;
    for (int y = 0; y < sheet.height; ++y)
      for (int x = 0; x < sheet.width; ++x)
        if (const int i = pageOf[sheet.At(x, y)]; i >= 0) boxes[static_cast<size_t>(i)].Add(x, y);
    long covered = 0;
    int corner = -1;
    // Read turned by a quarter: 2 and 6 portrait pages, 4, 9 and 16 landscape.
    const bool turned = (perSheet == 2 || perSheet == 6) != landscape;
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE("page " + std::to_string(first + i + 1));
      const Box& b = boxes[static_cast<size_t>(i)];
      ASSERT_GT(b.pixels, 0) << "the page is not on its sheet";
      // Inside the sheet's printable area: the sample's papers keep 12
      // points (6 pixels at 36 dots an inch) on every side.
      EXPECT_GE(b.left, 6);
      EXPECT_GE(b.top, 6);
      EXPECT_LE(b.right, sheet.width - 1 - 6);
      EXPECT_LE(b.bottom, sheet.height - 1 - 6);
      // Whole: the page's grey and its black mark fill its rectangle.
      int mark = 0;
      long markX = 0, markY = 0;
      for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x)
          if (sheet.At(x, y) < 16) ++mark, markX += x, markY += y;
      EXPECT_GE(b.pixels + mark, b.Width() * b.Height() * 95 / 100);
      ASSERT_GT(mark, 0);
      // Upright as the sheet is read: the page's top left corner (its mark)
      // at the top left (0) of the sheet, or, turned, at the bottom left (2,
      // the top along the sheet's left edge) or the top right (1).
      const int quadrant = (markX / mark * 2 < b.left + b.right ? 0 : 1) + (markY / mark * 2 < b.top + b.bottom ? 0 : 2);
      if (turned)
        EXPECT_TRUE(quadrant == 1 || quadrant == 2) << "quadrant " << quadrant;
      else
        EXPECT_EQ(quadrant, 0);
      if (corner < 0) corner = quadrant;
      EXPECT_EQ(quadrant, corner);
      EXPECT_NEAR(b.Width(), boxes[0].Width(), 2);
      EXPECT_NEAR(b.Height(), boxes[0].Height(), 2);
      for (int j = 0; j < i; ++j) {
        const Box& o = boxes[static_cast<size_t>(j)];
        EXPECT_TRUE(b.right < o.left || o.right < b.left || b.bottom < o.top || o.bottom < b.top)
            << "pages " << first + j + 1 << " and " << first + i + 1 << " overlap";
      }
      covered += static_cast<long>(b.Width()) * b.Height();
    }
    // Scaled to fit: a full sheet's pages cover most of it.
    if (full) {
      EXPECT_GE(covered * 10, static_cast<long>(sheet.width) * sheet.height * 6);
    }
    if (corner < 0) return;
    // The order, in the sheet's reading: its frame is the sheet itself, or
    // the sheet turned so that the pages' top is up.
    const int frameWidth = turned ? sheet.height : sheet.width, frameHeight = turned ? sheet.width : sheet.height;
    int large = 1, small = 1;
    if (perSheet == 2) large = 2;
    if (perSheet == 4) large = small = 2;
    if (perSheet == 6) large = 3, small = 2;
    if (perSheet == 9) large = small = 3;
    if (perSheet == 16) large = small = 4;
    const int columns = frameWidth > frameHeight ? large : small, rows = frameWidth > frameHeight ? small : large;
    for (int i = 0; i < count; ++i) {
      const Box& b = boxes[static_cast<size_t>(i)];
      const int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
      int rx = x, ry = y;
      if (turned && corner == 2) rx = sheet.height - 1 - y, ry = x;
      if (turned && corner == 1) rx = y, ry = sheet.width - 1 - x;
      const std::pair<int, int> cell{rx * columns / frameWidth, ry * rows / frameHeight};
      EXPECT_EQ(cell, ExpectedCell(order, i, columns, rows)) << "page " << first + i + 1 << " of " << order;
    }
  }
};

TEST_P(PrnhostPagesPerSheetTest, EachPageLiesUprightInItsCellInTheOrderChosen) {
  Check(std::get<0>(GetParam()), std::get<1>(GetParam()), std::get<2>(GetParam()));
}

// Fitted to a smaller sheet, the pages of a sheet keep their cells on it.
TEST_F(PrnhostPagesPerSheetTest, FitToASmallerSheetKeepsEveryCellOnIt) {
  for (int perSheet : {2, 4, 6}) {
    SCOPED_TRACE(perSheet);
    Check(perSheet, false, "Regular_Horz", "--set FitToNewPage=On --set OutputPaperSize=A5");
    // A5, 420 x 595 points, at 36 dots an inch.
    EXPECT_NEAR(sheet_.first, 210, 1);
    EXPECT_NEAR(sheet_.second, 298, 1);
  }
}

// Fitted to a larger sheet, the pages drawn from their own corner keep
// their cells inside its printable area in every column.
TEST_F(PrnhostPagesPerSheetTest, FitToALargerSheetKeepsEveryCellInsideItsPrintableArea) {
  for (int perSheet : {2, 4, 6}) {
    SCOPED_TRACE(perSheet);
    Check(perSheet, false, "Regular_Horz", "--set FitToNewPage=On --set OutputPaperSize=A3");
    // A3, 842 x 1191 points, at 36 dots an inch.
    EXPECT_NEAR(sheet_.first, 421, 1);
    EXPECT_NEAR(sheet_.second, 596, 1);
  }
}

std::string PagesPerSheetName(const ::testing::TestParamInfo<std::tuple<int, bool, const char*>>& info) {
  std::string order = std::get<2>(info.param);
  order.erase(std::remove(order.begin(), order.end(), '_'), order.end());
  return std::to_string(std::get<0>(info.param)) + "Up" + (std::get<1>(info.param) ? "Landscape" : "Portrait") + order;
}

INSTANTIATE_TEST_SUITE_P(EveryChoiceOnBothOrientations, PrnhostPagesPerSheetTest,
                         ::testing::Combine(::testing::Values(2, 4, 6, 9, 16), ::testing::Bool(),
                                            ::testing::Values("Regular_Horz")),
                         PagesPerSheetName);
// The other orders where the grid has two ways to run.
INSTANTIATE_TEST_SUITE_P(EveryOrder, PrnhostPagesPerSheetTest,
                         ::testing::Combine(::testing::Values(2, 4, 6), ::testing::Bool(),
                                            ::testing::Values("Regular_Vert", "Converse_Horz", "Converse_Vert")),
                         PagesPerSheetName);

}  // namespace

namespace {

// A foreground text watermark, laid out on each page: on a sheet of several
// pages every page carries it where, as large and as turned as a page of its
// own does. Each page is a grey of its own with a black mark in its top left
// corner; the watermark's pixels are those of another shade inside the
// page's rectangle, measured in the page's own reading (its mark's corner as
// the top left) as fractions of the page.
class PrnhostWatermarkPerPageTest : public PrnhostRenderTest {
 protected:
  struct Fraction {
    double left = 0, top = 0, right = 0, bottom = 0;
  };
  static int Grey(int page) { return 70 + 5 * page; }  // percent, 70 to 95

  std::vector<Fraction> Watermarks(const std::string& multipleUp, int pages, bool landscape,
                                   const std::string& settings = "") {
    const int w = landscape ? 817 : 571, h = landscape ? 571 : 817;
    std::string document;
    for (int i = 0; i < pages; ++i)
      document += "page\nrect 0 0 " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(Grey(i)) +
                  "\nrect 0 0 " + std::to_string(w / 8) + " " + std::to_string(h / 16) + " 0\n";
    std::ofstream(Root() + "/wm.txt") << document;
    RunOk("print --printer 'QV Color MFP C4510 PS' --out '" + Root() + "/job.prn' --set PaperSize=A4 --set Orientation=" +
          (landscape ? "Landscape" : "Portrait") + " --set MultipleUp=" + multipleUp +
          " --set wmName=Draft --set wmType=Text --set wmText=DRAFT --set wmRepeatOnWholePage=Off"
          " --set WatermarkOptions=Foreground " + settings + " '" + Root() + "/wm.txt'");
    int status = 0;
    const std::vector<GreySheet> sheets = ReadGreySheets(
        Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r36 -sOutputFile=- '" + Root() + "/job.prn'", &status));
    std::vector<Fraction> found;
    if (sheets.size() != 1) {
      ADD_FAILURE() << sheets.size() << " sheets";
      return found;
    }
    const GreySheet& sheet = sheets[0];
    for (int i = 0; i < pages; ++i) {
      const int grey = Grey(i) * 255 / 100;
      int left = sheet.width, top = sheet.height, right = -1, bottom = -1;
      for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
          if (std::abs(sheet.At(x, y) - grey) <= 3)
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      if (right < 0) {
        ADD_FAILURE() << "page " << i + 1 << " is not on the sheet";
        continue;
      }
      // The mark's corner and the watermark's extent inside the page.
      long markX = 0, markY = 0, marks = 0;
      int wl = right, wt = bottom, wr = left - 1, wb = top - 1;
      for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
          const int v = sheet.At(x, y);
          if (v < 16) {
            markX += x, markY += y, ++marks;
          } else if (std::abs(v - grey) > 12 && x > left + 1 && x < right - 1 && y > top + 1 && y < bottom - 1) {
            wl = std::min(wl, x), wt = std::min(wt, y), wr = std::max(wr, x), wb = std::max(wb, y);
          }
        }
      if (marks == 0 || wr < wl) {
        ADD_FAILURE() << "page " << i + 1 << (marks == 0 ? " has no mark" : " has no watermark");
        continue;
      }
      const double pw = right - left + 1, ph = bottom - top + 1;
      Fraction f{(wl - left) / pw, (wt - top) / ph, (wr + 1 - left) / pw, (wb + 1 - top) / ph};
      const bool markLeft = markX / marks * 2 < left + right, markTop = markY / marks * 2 < top + bottom;
      // Turn the fractions so that the mark's corner is the top left.
      if (!markLeft && markTop) f = {f.top, 1 - f.right, f.bottom, 1 - f.left};       // top along the right edge
      if (markLeft && !markTop) f = {1 - f.bottom, f.left, 1 - f.top, f.right};       // top along the left edge
      if (!markLeft && !markTop) f = {1 - f.right, 1 - f.bottom, 1 - f.left, 1 - f.top};  // upside down
      found.push_back(f);
    }
    return found;
  }

  // Each of `counts` pages on a sheet (with `settings`) carries its
  // watermark where a page printed alone (with the same settings) has it.
  void ExpectEachPageAsAlone(const std::string& settings, const std::vector<int>& counts) {
    for (bool landscape : {false, true}) {
      const std::vector<Fraction> single = Watermarks("None", 1, landscape, settings);
      ASSERT_EQ(single.size(), 1u);
      for (int perSheet : counts) {
        SCOPED_TRACE(std::to_string(perSheet) + (landscape ? "Up landscape" : "Up portrait"));
        const std::vector<Fraction> pages = Watermarks(std::to_string(perSheet) + "Up", perSheet, landscape, settings);
        ASSERT_EQ(pages.size(), static_cast<size_t>(perSheet));
        for (size_t i = 0; i < pages.size(); ++i) {
          SCOPED_TRACE("page " + std::to_string(i + 1));
          EXPECT_NEAR(pages[i].left, single[0].left, 0.06);
          EXPECT_NEAR(pages[i].top, single[0].top, 0.06);
          EXPECT_NEAR(pages[i].right, single[0].right, 0.06);
          EXPECT_NEAR(pages[i].bottom, single[0].bottom, 0.06);
        }
      }
    }
  }
};

TEST_F(PrnhostWatermarkPerPageTest, EachPageOfASheetCarriesItsWatermarkAsAPageOfItsOwn) {
  ExpectEachPageAsAlone("", {2, 4, 6});
}

// Fitted to a smaller sheet, the pages of a sheet carry their watermarks
// as fitted pages of their own do (6 pages lie as 2 do).
TEST_F(PrnhostWatermarkPerPageTest, FittedPagesOfASheetCarryTheirWatermarksAsAPageOfItsOwn) {
  ExpectEachPageAsAlone("--set FitToNewPage=On --set OutputPaperSize=A5", {2, 4});
}

}  // namespace

namespace {

// Seeded combinations of five settings, each from another group: 100 jobs in
// twenty parts of five (each part a case of its own, which a sanitized run
// spreads over its processes), each part printed by one run of the tool (a
// batch) and rendered by one run of Ghostscript at 10 dots an inch, every
// job under a save of its own. Every job that the constraints let through
// renders without an error, on as many sheets as its pages per sheet and
// copies make, each of the paper it is printed on (the output size when it
// is fitted), each carrying the document's pages.
constexpr int kRandomParts = 20, kJobsPerPart = 5;

class PrnhostRandomRunTest : public PrnhostRenderTest, public ::testing::WithParamInterface<int> {
 protected:
  struct Job {
    std::string settings;
    int perSheet = 1, copies = 1;
    // Points; A4 unless a paper is chosen; 0 x 0 for the default paper.
    std::pair<int, int> sheet{595, 842};
  };

  // The 100 combinations, the same in every part's process.
  static std::vector<Job> Combinations() {
    struct Choice {
      std::string settings;
      int perSheet = 0, copies = 0;
      std::pair<int, int> paper{0, 0};
      bool fit = false;
    };
    const std::vector<std::vector<Choice>> groups = {
        {{"--set PaperSize=A4", 0, 0, {595, 842}},
         {"--set PaperSize=A5", 0, 0, {420, 595}},
         {"--set PaperSize=Letter", 0, 0, {612, 792}},
         {"--set PaperSize=SpecifySize --set CustomPageWidth=1500 --set CustomPageLength=2000", 0, 0, {425, 567}}},
        {{"--set Orientation=Landscape"}, {"--set Orientation=Portrait"}},
        {{"--set MultipleUp=2Up", 2}, {"--set MultipleUp=4Up", 4}, {"--set MultipleUp=6Up", 6},
         {"--set MultipleUp=9Up", 9}, {"--set MultipleUp=16Up", 16}},
        {{"--set ImageOrder=Regular_Vert"}, {"--set ImageOrder=Converse_Horz"}, {"--set ImageOrder=Converse_Vert"}},
        {{"--set AppZoomValue=50"}, {"--set AppZoomValue=150"}},
        {{"--set FitToNewPage=On --set OutputPaperSize=A5", 0, 0, {}, true}},
        {{"--set wmName=Draft --set wmType=Text --set wmText=DRAFT --set WatermarkOptions=Foreground"},
         {"--set wmName=Draft --set wmType=Text --set wmText=DRAFT --set WatermarkOptions=Background"}},
        {{"--set Copies=2", 0, 2}, {"--set Copies=2 --set Collate=Off", 0, 2}},
        {{"--set ImageRotation=All"}, {"--set MirroringImage=True"}},
    };
    std::mt19937 random(98);
    std::vector<Job> jobs;
    for (int run = 0; run < kRandomParts * kJobsPerPart; ++run) {
      std::vector<size_t> order(groups.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), random);
      Job job;
      bool fit = false;
      for (size_t g = 0; g < 5; ++g) {
        const auto& choices = groups[order[g]];
        const Choice& c = choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
        job.settings += " " + c.settings;
        if (c.perSheet != 0) job.perSheet = c.perSheet;
        if (c.copies != 0) job.copies = c.copies;
        if (c.paper.first != 0) job.sheet = c.paper;
        fit = fit || c.fit;
      }
      // Nine or sixteen pages on A5 take the default paper instead, the
      // country's (A4 or Letter), as the sample's constraints choose.
      if (job.sheet.first == 420 && job.perSheet >= 9) job.sheet = {0, 0};
      // Fitted to A5 (the paper's own size when the paper is A5).
      if (fit) job.sheet = {420, 595};
      jobs.push_back(job);
    }
    return jobs;
  }
};

TEST_P(PrnhostRandomRunTest, EveryJobRendersOnItsSheetsWithItsPages) {
  const int pages = 4;
  std::string document;
  // Each page a square inside the printable area of every paper and
  // orientation of the run (A5's is the smallest, 396 x 571 points).
  for (int i = 0; i < pages; ++i) document += "page\nrect 0 0 390 390 30\ntext 72 72 24 Page\n";
  std::ofstream(Root() + "/doc.txt") << document;
  ASSERT_EQ(Root().find_first_of("()\\'% "), std::string::npos) << "the root's path goes into PostScript strings";
  const std::vector<Job> all = Combinations();
  const std::vector<Job> jobs(all.begin() + GetParam() * kJobsPerPart, all.begin() + (GetParam() + 1) * kJobsPerPart);
  std::string batch;
  for (size_t i = 0; i < jobs.size(); ++i)
    batch += "print --printer 'QV Color MFP C4510 PS' --out " + Root() + "/job" + std::to_string(i) +
             ".prn --set PaperSize=A4" + jobs[i].settings + " " + Root() + "/doc.txt\n";
  std::ofstream(Root() + "/jobs.txt") << batch;
  const std::string out = RunOk("batch '" + Root() + "/jobs.txt'");

  // Ghostscript runs each job printed, under a save of its own (a job's
  // definitions, such as a redefined setpagedevice, stay out of the next),
  // and tells its error and the sheets counted so far.
  std::ofstream(Root() + "/run.ps") << "/qvrun{(==job ) print dup print (\\n) print flush userdict /qvsave save put\n"
                                       " {run} stopped {(==error ) print $error /errorname get == flush\n"
                                       " $error /newerror false put} if clear cleardictstack userdict /qvsave get restore\n"
                                       " (==sheets ) print mark currentdevice getdeviceprops .dicttomark /PageCount get ==\n"
                                       " flush}bind def\n";
  std::string runs;
  std::vector<size_t> printed;
  size_t from = 0;
  for (size_t i = 0; i < jobs.size(); ++i) {
    const std::string end = "batch: line " + std::to_string(i + 1) + " exit ";
    const size_t at = out.find(end, from);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string lines = out.substr(from, at - from);
    const int code = std::atoi(out.c_str() + at + end.size());
    from = out.find('\n', at) + 1;
    // A combination the constraints refuse prints nothing.
    if (code == 1 && lines.find("job ") == std::string::npos) continue;
    EXPECT_EQ(code, 0) << jobs[i].settings << "\n" << lines;
    if (code != 0) continue;
    printed.push_back(i);
    runs += "(" + Root() + "/job" + std::to_string(i) + ".prn) qvrun ";
  }
  EXPECT_GE(printed.size(), jobs.size() / 2) << "most combinations print";
  fs::create_directory(Root() + "/sheets");
  int status = 0;
  const std::string drawn = Shell("gs -q -dSAFER -dBATCH -dNOPAUSE --permit-file-read=" + Root() +
                                      "/ -sDEVICE=pgmraw -r10 -sOutputFile=" + Root() + "/sheets/%04d.pgm -f " +
                                      Root() + "/run.ps -c '" + runs + "'",
                                  &status);
  EXPECT_EQ(status, 0) << drawn;
  std::istringstream report(drawn);
  int sheetsBefore = 0;
  for (size_t i : printed) {
    const Job& job = jobs[i];
    SCOPED_TRACE("job " + std::to_string(i) + ":" + job.settings);
    std::string line, error;
    ASSERT_TRUE(std::getline(report, line)) << drawn;
    ASSERT_EQ(line, "==job " + Root() + "/job" + std::to_string(i) + ".prn") << drawn;
    ASSERT_TRUE(std::getline(report, line)) << drawn;
    if (line.rfind("==error ", 0) == 0) {
      ADD_FAILURE() << "Ghostscript stops: " << line;
      ASSERT_TRUE(std::getline(report, line)) << drawn;
    }
    ASSERT_EQ(line.rfind("==sheets ", 0), 0u) << drawn;
    const int sheetsAfter = std::atoi(line.c_str() + 9);
    EXPECT_EQ(sheetsAfter - sheetsBefore, (pages + job.perSheet - 1) / job.perSheet * job.copies);
    for (int n = sheetsBefore + 1; n <= sheetsAfter; ++n) {
      SCOPED_TRACE("sheet " + std::to_string(n - sheetsBefore));
      char name[24];
      std::snprintf(name, sizeof name, "/%04d.pgm", n);
      const std::vector<GreySheet> sheet = ReadGreySheets(Slurp(Root() + "/sheets" + name));
      ASSERT_EQ(sheet.size(), 1u);
      // 10 dots an inch; portrait or turned.
      const int w = std::min(sheet[0].width, sheet[0].height), h = std::max(sheet[0].width, sheet[0].height);
      if (job.sheet.first == 0) {
        EXPECT_TRUE((std::abs(w - 83) <= 1 && std::abs(h - 117) <= 1) || (std::abs(w - 85) <= 1 && std::abs(h - 110) <= 1))
            << w << " x " << h;
      } else {
        EXPECT_NEAR(w, job.sheet.first * 10 / 72, 1);
        EXPECT_NEAR(h, job.sheet.second * 10 / 72, 1);
      }
      int grey = 0, edge = 0;
      const GreySheet& g = sheet[0];
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
          if (std::abs(g.At(x, y) - 76) < 8) {
            ++grey;
            edge += x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1;
          }
      EXPECT_GT(grey, 0) << "the sheet carries none of the document's pages";
      // A page of its own stays inside the sheet's margins unless it is
      // zoomed beyond its paper (the cells of several pages divide the whole
      // sheet, so their margins shrink with them).
      if (job.perSheet == 1 && job.settings.find("AppZoomValue=150") == std::string::npos) {
        EXPECT_EQ(edge, 0) << "a page runs off the sheet";
      }
    }
    sheetsBefore = sheetsAfter;
  }
}

// A job costs about three seconds under the sanitizers (sixteen times the
// optimised build's): there one part in five, 20 jobs, keeps the run within
// its time; the optimised build prints all 100.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRandomPartStep = 5;
#else
constexpr int kRandomPartStep = 1;
#endif
INSTANTIATE_TEST_SUITE_P(SeededParts, PrnhostRandomRunTest, ::testing::Range(0, kRandomParts, kRandomPartStep));

}  // namespace
