// Watermarks printed as an application prints them: prnhost print over the
// installed sample model with the built plug-ins writes the job, and
// Ghostscript renders every page; the watermark's marks are looked for in
// the rendered pixels against the same job without one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

namespace fs = std::filesystem;

// One rendered page, 24 bits a pixel.
struct RenderedPage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;

  const unsigned char* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
  // Pixels that are not white in the middle half of the page (both ways).
  size_t MiddleMarks() const {
    size_t n = 0;
    for (int y = height / 4; y < 3 * height / 4; ++y)
      for (int x = width / 4; x < 3 * width / 4; ++x) {
        const unsigned char* p = At(x, y);
        if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++n;
      }
    return n;
  }
  size_t RedPixels() const {
    size_t n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = At(x, y);
        if (p[0] > 200 && p[1] < 80 && p[2] < 80) ++n;
      }
    return n;
  }
};

constexpr char kPrinterName[] = "QV Color MFP C4510 PS";
constexpr char kProcedureStart[] = "currentglobal true setglobal globaldict /DrawWatermark {";
constexpr char kWatermarkText[] = "--set wmName=Draft --set wmType=Text --set wmText=DRAFT --set wmRepeatOnWholePage=Off";

class WatermarkPrintTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    prntest::PlatformTest::SetUp();
    build_ = prntest::TestProgramFolder().parent_path();
    tool_ = (build_ / "host" / "prnhost").string();
    if (!fs::exists(tool_) || !fs::exists(build_ / "plugins" / "prnrender.so") ||
        !fs::exists(build_ / "plugins" / "prnui.so"))
      GTEST_SKIP() << "prnhost or the plug-ins are not built";
    if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
    Run("'" + tool_ + "' install --model '" + (build_ / "samples" / "qvc4510").string() + "' --plugins '" +
        (build_ / "plugins").string() + "'");
    Document("three.txt", 3);
    Document("one.txt", 1);
  }

  // Runs a shell command on this root; its output (both streams).
  std::string Run(const std::string& command, int expected = 0) {
    int rc = 0;
    std::string out = prntest::RunShell("QV_SYSTEM_ROOT='" + Root() + "' " + command + " 2>&1", &rc);
    EXPECT_EQ(rc, expected) << command << "\n" << out;
    return out;
  }
  // A document of A4 pages, each with its number near the top left corner.
  void Document(const std::string& name, int pages) {
    std::ofstream out(Root() + "/" + name);
    for (int i = 1; i <= pages; ++i) out << "page paper=A4\ntext 72 72 24 Page " << i << "\n";
  }
  // Prints the document into `job` (a file of the root) and answers the
  // job's bytes; the tool's output goes to `trace`.
  std::string Print(const std::string& job, const std::string& options, const std::string& document = "three.txt",
                    std::string* trace = nullptr) {
    const std::string out = Run("'" + tool_ + "' print --printer '" + kPrinterName + "' --set PaperSize=A4 " +
                                options + " --out '" + Root() + "/" + job + "' '" + Root() + "/" + document + "'");
    if (trace != nullptr) *trace = out;
    std::ifstream in(Root() + "/" + job, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Ghostscript's pages of a job, at 36 dpi.
  std::vector<RenderedPage> Render(const std::string& job) {
    const std::string pattern = Root() + "/" + job + "-%d.ppm";
    const std::string out = Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r36 -sOutputFile='" + pattern +
                                "' '" + Root() + "/" + job + "'");
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    std::vector<RenderedPage> pages;
    for (int i = 1;; ++i) {
      std::ifstream in(Root() + "/" + job + "-" + std::to_string(i) + ".ppm", std::ios::binary);
      if (!in) break;
      RenderedPage page;
      std::string magic;
      int most = 0;
      in >> magic >> std::ws;
      while (in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
      }
      in >> page.width >> page.height >> most;
      in.get();
      EXPECT_EQ(magic, "P6");
      page.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      EXPECT_GE(page.pixels.size(), static_cast<size_t>(page.width) * page.height * 3);
      if (page.pixels.size() < static_cast<size_t>(page.width) * page.height * 3) break;
      pages.push_back(std::move(page));
    }
    return pages;
  }
  // The job's pages: the text from each "%%Page:" to the next (the last to
  // "%%Trailer"); [0] is everything before the first page.
  static std::vector<std::string> Pages(const std::string& job) {
    std::vector<std::string> parts;
    size_t at = job.find("%%Page: ");
    parts.push_back(job.substr(0, at));
    while (at != std::string::npos) {
      size_t next = job.find("%%Page: ", at + 1);
      const size_t end = next != std::string::npos ? next : job.find("%%Trailer", at);
      parts.push_back(job.substr(at, end - at));
      at = next;
    }
    return parts;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  static std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t a = text.find(from);
    if (a == std::string::npos) return {};
    const size_t b = text.find(to, a);
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
  }

  fs::path build_;
  std::string tool_;
};

// The procedure is defined once in the setup and called in every page's
// setup; every rendered page carries marks in its middle that the same job
// without the watermark does not have.
TEST_F(WatermarkPrintTest, BackgroundTextThroughTheProcedure) {
  const std::string job = Print("wm.prn", std::string(kWatermarkText) + " --set WatermarkOptions=Background");
  const std::vector<std::string> pages = Pages(job);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(Count(job, kProcedureStart), 1u);
  EXPECT_EQ(Count(pages[0], kProcedureStart), 1u);
  EXPECT_LT(pages[0].find(kProcedureStart), pages[0].find("%%EndSetup"));
  for (size_t i = 1; i <= 3; ++i) {
    const std::string setup = Between(pages[i], "%%BeginPageSetup", "%%EndPageSetup");
    EXPECT_EQ(Count(setup, "\r\nDrawWatermark\r\n"), 1u) << "page " << i;
    EXPECT_EQ(Count(pages[i], "DrawWatermark"), 1u) << "page " << i;
  }
  // The text is outlines, never a PostScript string.
  EXPECT_EQ(job.find("DRAFT"), std::string::npos);

  Print("plain.prn", "");
  const std::vector<RenderedPage> marked = Render("wm.prn");
  const std::vector<RenderedPage> plain = Render("plain.prn");
  ASSERT_EQ(marked.size(), 3u);
  ASSERT_EQ(plain.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(marked[i].width, 298) << i;  // A4 at 36 dpi
    EXPECT_EQ(marked[i].height, 421) << i;
    EXPECT_EQ(plain[i].MiddleMarks(), 0u) << i;
    EXPECT_GT(marked[i].MiddleMarks(), 500u) << i;
  }
  // The format the person looks at renders every page as well.
  const std::string png = Root() + "/wm-%d.png";
  Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r36 -sOutputFile='" + png + "' '" + Root() + "/wm.prn'");
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(fs::exists(Root() + "/wm-" + std::to_string(i) + ".png")) << i;
  EXPECT_FALSE(fs::exists(Root() + "/wm-4.png"));
}

// A grayscale job draws its watermark in grey; the same watermark of a
// colour job keeps its colour (mid red here).
TEST_F(WatermarkPrintTest, WatermarkFollowsTheJobsColourMode) {
  const std::string red = std::string(kWatermarkText) + " --set wmColor=128 --set WatermarkOptions=Background";
  for (const char* mode : {"Color", "Gray"}) {
    SCOPED_TRACE(mode);
    Print("mode.prn", red + " --set OutputColor=" + mode, "one.txt");
    const std::vector<RenderedPage> pages = Render("mode.prn");
    ASSERT_EQ(pages.size(), 1u);
    size_t coloured = 0, marks = 0;
    const RenderedPage& page = pages[0];
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        const unsigned char* p = page.At(x, y);
        if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
        ++marks;
        if (p[0] != p[1] || p[1] != p[2]) ++coloured;
      }
    EXPECT_GT(marks, 500u);
    if (std::string(mode) == "Gray")
      EXPECT_EQ(coloured, 0u);
    else
      EXPECT_GT(coloured, 500u);
  }
}

// A foreground watermark is drawn at the show page, over the page's marks:
// each page's block starts on the sheet's own coordinates at 600 dpi.
TEST_F(WatermarkPrintTest, ForegroundShowPageBlockStart) {
  const std::string job = Print("fg.prn", std::string(kWatermarkText) + " --set WatermarkOptions=Foreground");
  const std::vector<std::string> pages = Pages(job);
  ASSERT_EQ(pages.size(), 4u);
  const std::string start = "gsave\r\ninitclip\r\ninitmatrix\r\n0 842 translate\r\n0.12 -0.12 scale\r\n";
  for (size_t i = 1; i <= 3; ++i) {
    const size_t block = pages[i].find(start);
    ASSERT_NE(block, std::string::npos) << "page " << i;
    EXPECT_GT(block, pages[i].find("%%EndPageSetup")) << "page " << i;
    EXPECT_LT(block, pages[i].rfind("showpage")) << "page " << i;
    EXPECT_EQ(Count(Between(pages[i], "%%BeginPageSetup", "%%EndPageSetup"), "DrawWatermark"), 0u) << i;
  }
  for (const RenderedPage& page : Render("fg.prn")) EXPECT_GT(page.MiddleMarks(), 500u);
}

// With the first page only, pages 2 and 3 render exactly as without the
// watermark.
TEST_F(WatermarkPrintTest, FirstPageOnly) {
  Print("first.prn", std::string(kWatermarkText) + " --set WatermarkOptions=Background --set WatermarkFirstPageOnly=On");
  Print("plain.prn", "");
  const std::vector<RenderedPage> marked = Render("first.prn");
  const std::vector<RenderedPage> plain = Render("plain.prn");
  ASSERT_EQ(marked.size(), 3u);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_NE(marked[0].pixels, plain[0].pixels);
  EXPECT_GT(marked[0].MiddleMarks(), 500u);
  EXPECT_EQ(marked[1].pixels, plain[1].pixels);
  EXPECT_EQ(marked[2].pixels, plain[2].pixels);
}

// Four pages a sheet with the watermark over the whole sheet: eight pages
// give two sheets with one watermark each, drawn with each sheet's first
// page.
TEST_F(WatermarkPrintTest, WholeSheetOfFourUp) {
  Document("eight.txt", 8);
  const std::string options = " --set MultipleUp=4Up --set WatermarkOptions=Background";
  const std::string job = Print("whole.prn",
                                "--set wmName=Draft --set wmType=Text --set wmText=DRAFT --set wmRepeatOnWholePage=On" +
                                    options,
                                "eight.txt");
  const std::vector<std::string> pages = Pages(job);
  ASSERT_EQ(pages.size(), 9u);
  for (size_t i = 1; i <= 8; ++i) {
    const std::string setup = Between(pages[i], "%%BeginPageSetup", "%%EndPageSetup");
    EXPECT_EQ(setup.find("DrawWatermark") != std::string::npos, i == 1 || i == 5) << "page " << i;
  }
  Print("plain4.prn", "--set MultipleUp=4Up", "eight.txt");
  const std::vector<RenderedPage> marked = Render("whole.prn");
  const std::vector<RenderedPage> plain = Render("plain4.prn");
  ASSERT_EQ(marked.size(), 2u);
  ASSERT_EQ(plain.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_GT(marked[i].MiddleMarks(), plain[i].MiddleMarks() + 500) << i;
}

// A 24-bit bitmap is drawn inline on every page, in its own colour.
TEST_F(WatermarkPrintTest, BitmapDrawnInlineInItsColour) {
  // 40 x 20 red pixels, rows of 120 bytes (bottom up, blue green red).
  const int width = 40, height = 20, row = 120;
  std::string bmp = "BM";
  auto put = [&bmp](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(54 + row * height, 4), put(0, 4), put(54, 4);
  put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(24, 2), put(0, 4), put(row * height, 4);
  put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  for (int i = 0; i < width * height; ++i) bmp += std::string("\x00\x00\xFF", 3);
  const std::string folder = qvplat::HostPath(u"C:\\marks");
  fs::create_directories(folder);
  std::ofstream(folder + "/red.bmp", std::ios::binary) << bmp;

  const std::string job = Print("bmp.prn",
                                "--set wmName=Logo --set wmType=Bitmap --set 'wmBitmap=C:\\marks\\red.bmp' "
                                "--set wmScale=400 --set WatermarkOptions=Background");
  const std::vector<std::string> pages = Pages(job);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(job.find(kProcedureStart), std::string::npos);
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(Count(pages[i], "%%DrawWatermark"), 1u) << i;
    EXPECT_NE(pages[i].find("ASCII85Decode"), std::string::npos) << i;
  }
  const std::vector<RenderedPage> rendered = Render("bmp.prn");
  ASSERT_EQ(rendered.size(), 3u);
  for (const RenderedPage& page : rendered) {
    // 160 x 80 device pixels at 600 dpi come to about 80 x 40 at 36 dpi.
    EXPECT_GT(page.RedPixels(), 2000u);
    EXPECT_LT(page.RedPixels(), 4500u);
  }

  // A file that is no bitmap draws nothing; the job still prints.
  std::ofstream(folder + "/red.bmp", std::ios::binary) << "BM not a bitmap";
  const std::string broken = Print("broken.prn",
                                   "--set wmName=Logo --set wmType=Bitmap --set 'wmBitmap=C:\\marks\\red.bmp' "
                                   "--set WatermarkOptions=Background");
  EXPECT_EQ(broken.find("ASCII85Decode"), std::string::npos);
  const std::vector<RenderedPage> plain = Render("broken.prn");
  ASSERT_EQ(plain.size(), 3u);
  for (const RenderedPage& page : plain) EXPECT_EQ(page.RedPixels(), 0u);
}

// The escapes of the watermark job: three records of 65,548 bytes on the
// first page (page setup, procedure, show page) and two on each later one.
TEST_F(WatermarkPrintTest, EscapesPerPage) {
  std::string trace;
  Print("esc.prn", std::string(kWatermarkText) + " --set WatermarkOptions=Background --trace escapes,events",
        "three.txt", &trace);
  std::vector<size_t> perPage;
  size_t count = 0;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("escapes: 0x4B5A526F ", 0) == 0) {
      EXPECT_NE(line.find(" in 65548 "), std::string::npos) << line;
      ++count;
    } else if (line.rfind("events: STARTPAGE ", 0) == 0) {
      perPage.push_back(count);
      count = 0;
    }
  }
  EXPECT_EQ(perPage, (std::vector<size_t>{3, 2, 2})) << trace;
  EXPECT_EQ(count, 0u);
}

// A watermark text with PostScript's string delimiters and escape stays
// outlines: the job renders without an error and the text is nowhere in it.
TEST_F(WatermarkPrintTest, TextWithPostScriptDelimitersStaysOutlines) {
  const std::string job = Print("delim.prn", "--set wmName=Odd --set wmType=Text --set 'wmText=(A) \\ B) show' "
                                             "--set WatermarkOptions=Foreground --set wmRepeatOnWholePage=Off");
  EXPECT_EQ(job.find("(A)"), std::string::npos);
  EXPECT_EQ(job.find(") show"), std::string::npos);
  EXPECT_EQ(job.find("\\ B"), std::string::npos);
  const std::vector<RenderedPage> pages = Render("delim.prn");
  ASSERT_EQ(pages.size(), 3u);
  for (const RenderedPage& page : pages) EXPECT_GT(page.MiddleMarks(), 200u);
}

}  // namespace
