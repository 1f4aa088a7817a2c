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

// Each page fills its printable area with a grey of its own and has a black
// mark in its top left corner; the sheets are checked for every
// pages-per-sheet choice on portrait and landscape paper: every page of a
// sheet lies whole in a rectangle of its own, all of one size, none
// overlapping another, all turned the same way, together covering most of
// the sheet.
class PrnhostPagesPerSheetTest : public PrnhostRenderTest,
                                 public ::testing::WithParamInterface<std::tuple<int, bool>> {
 protected:
  void Check(int perSheet, bool landscape) {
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
            (landscape ? "Landscape" : "Portrait") + " --set MultipleUp=" + std::to_string(perSheet) + "Up '" +
            Root() + "/layout.txt'");
      int status = 0;
      const std::vector<GreySheet> sheets = ReadGreySheets(
          Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r48 -sOutputFile=- '" + Root() + "/job.prn'", &status));
      ASSERT_EQ(sheets.size(), 2u);
      for (size_t s = 0; s < sheets.size(); ++s) {
        SCOPED_TRACE("sheet " + std::to_string(s + 1));
        const int first = static_cast<int>(s) * perSheet, count = std::min(perSheet, pages - first);
        CheckSheet(sheets[s], first, count, count == perSheet);
      }
    }
  }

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

  void CheckSheet(const GreySheet& sheet, int first, int count, bool full) {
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
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE("page " + std::to_string(first + i + 1));
      const Box& b = boxes[static_cast<size_t>(i)];
      ASSERT_GT(b.pixels, 0) << "the page is not on its sheet";
      EXPECT_GT(b.left, 0);
      EXPECT_GT(b.top, 0);
      EXPECT_LT(b.right, sheet.width - 1);
      EXPECT_LT(b.bottom, sheet.height - 1);
      // Whole: the page's grey and its black mark fill its rectangle.
      int mark = 0;
      long markX = 0, markY = 0;
      for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x)
          if (sheet.At(x, y) < 16) ++mark, markX += x, markY += y;
      EXPECT_GE(b.pixels + mark, b.Width() * b.Height() * 95 / 100);
      ASSERT_GT(mark, 0);
      // Turned the same way: the mark sits in the same corner of every page.
      const int quadrant = (markX / mark * 2 < b.left + b.right ? 0 : 1) + (markY / mark * 2 < b.top + b.bottom ? 0 : 2);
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
  }
};

TEST_P(PrnhostPagesPerSheetTest, EachPageLiesWholeInACellOfItsOwn) {
  Check(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EveryChoiceOnBothOrientations, PrnhostPagesPerSheetTest,
                         ::testing::Combine(::testing::Values(2, 4, 6, 9, 16), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return std::to_string(std::get<0>(info.param)) + "Up" +
                                  (std::get<1>(info.param) ? "Landscape" : "Portrait");
                         });

}  // namespace
