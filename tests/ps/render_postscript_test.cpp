// What a printed job does when Ghostscript renders it: prnhost print over
// the installed sample model with the built plug-ins, the job's options set
// on the command line, the pages measured by Ghostscript (pgmraw for the
// sheet, bbox for the marks), the ticket checked by xmllint.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"

namespace pstest {
namespace {

namespace fs = std::filesystem;

class RenderPostScriptTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
  }

  // Any shell command; its output (both streams).
  static std::string Shell(const std::string& command, int* status = nullptr) {
    return prntest::RunShell(command + " 2>&1", status);
  }
  std::string Tool(const std::string& arguments) { return RunOk(arguments); }
  std::string Path(const std::string& name) const { return Root() + "/" + name; }
  // Prints `document` with `options`; the job's bytes.
  std::string Print(const std::string& document, const std::string& options = "") {
    std::ofstream(Path("doc.txt"), std::ios::binary) << document;
    Tool("print --printer 'QV Color MFP C4510 PS' --out '" + Path("job.prn") + "' " + options + " '" + Path("doc.txt") +
         "'");
    return Read(Path("job.prn"));
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Ghostscript over `file` with `device`; its messages must hold no error.
  std::string Ghostscript(const std::string& file, const std::string& device, const std::string& extra = "") {
    int status = 0;
    const std::string out =
        Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device + " " + extra + " '" + file + "'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    return out;
  }
  // The width and height of each page at 72 dpi.
  std::vector<std::pair<int, int>> PageSizes(const std::string& file) {
    Ghostscript(file, "pgmraw", "-r72 -sOutputFile='" + Path("page%d.pgm") + "'");
    std::vector<std::pair<int, int>> sizes;
    for (int n = 1; fs::exists(Path("page" + std::to_string(n) + ".pgm")); ++n) {
      std::ifstream in(Path("page" + std::to_string(n) + ".pgm"), std::ios::binary);
      std::string magic, line;
      int width = 0, height = 0;
      in >> magic;
      // Comment lines start with '#'.
      while (in >> std::ws && in.peek() == '#') std::getline(in, line);
      in >> width >> height;
      sizes.emplace_back(width, height);
      fs::remove(Path("page" + std::to_string(n) + ".pgm"));
    }
    return sizes;
  }
  // The marks' bounding boxes, one a page: x0 y0 x1 y1 in points.
  std::vector<std::array<double, 4>> Boxes(const std::string& file) {
    std::istringstream lines(Ghostscript(file, "bbox", "-sOutputFile=/dev/null"));
    std::vector<std::array<double, 4>> boxes;
    std::string line;
    while (std::getline(lines, line)) {
      std::array<double, 4> box{};
      if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) == 4)
        boxes.push_back(box);
    }
    return boxes;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

constexpr char kFourPages[] =
    "page\ntext 72 72 24 One\npage\ntext 72 72 24 Two\npage\ntext 72 72 24 Three\n"
    "page\ntext 72 72 24 Four\n";

TEST_F(RenderPostScriptTest, FitToNewPagePrintsOnTheOutputSheet) {
  const std::string job = Print(kFourPages, "--set PaperSize=A4 --set FitToNewPage=On --set OutputPaperSize=A5");
  EXPECT_NE(job.find("%%+ procset OEMFitToPage 2.0 0\r\n"), std::string::npos);
  const auto sizes = PageSizes(Path("job.prn"));
  ASSERT_EQ(sizes.size(), 4u);
  for (const auto& size : sizes) EXPECT_EQ(size, std::make_pair(420, 595));
  // Without the option the pages keep the A4 sheet.
  Print(kFourPages, "--set PaperSize=A4");
  EXPECT_EQ(PageSizes(Path("job.prn")).front(), std::make_pair(595, 842));
}

TEST_F(RenderPostScriptTest, ImageRotationTurnsEveryPage) {
  const std::string document = "page\nrect 0 0 20 20\npage\nrect 0 0 20 20\n";
  Print(document);
  const auto upright = Boxes(Path("job.prn"));
  Print(document, "--set ImageRotation=All");
  const auto turned = Boxes(Path("job.prn"));
  ASSERT_EQ(upright.size(), 2u);
  ASSERT_EQ(turned.size(), 2u);
  for (size_t page = 0; page < 2; ++page) {
    // Letter, 612 by 792 points: the top left square is now at the bottom
    // right (Ghostscript's y runs up).
    EXPECT_LT(upright[page][0], 100);
    EXPECT_GT(upright[page][1], 692);
    EXPECT_GT(turned[page][0], 512) << turned[page][0];
    EXPECT_LT(turned[page][3], 100) << turned[page][3];
    EXPECT_NEAR(turned[page][0], 612 - upright[page][2], 1.0);
    EXPECT_NEAR(turned[page][1], 792 - upright[page][3], 1.0);
  }
}

TEST_F(RenderPostScriptTest, TwoUpSuspendsTheFinalPageOnceAtTheSecondSheet) {
  const std::string job = Print(kFourPages, "--set MultipleUp=2Up");
  ASSERT_EQ(Count(job, "/qvreplacedfinalpage exch put"), 1u);
  const size_t suspend = job.find("/qvreplacedfinalpage exch put");
  EXPECT_LT(job.find("%%Page: 3 3"), suspend);
  EXPECT_GT(job.find("%%Page: 4 4"), suspend);
  EXPECT_EQ(Boxes(Path("job.prn")).size(), 2u);
}

TEST_F(RenderPostScriptTest, PageOnOtherPaperRewritesThePageSize) {
  const std::string job = Print("page\ntext 72 72 24 One\npage paper=A3\ntext 72 72 24 Two\n");
  const size_t page2 = job.find("%%Page: 2 2");
  ASSERT_NE(page2, std::string::npos);
  const std::string setup = job.substr(page2, job.find("%%EndPageSetup", page2) - page2);
  // The description's rewrite (the core never writes the page region), then
  // the core's own page-level code.
  EXPECT_NE(setup.find("%%BeginFeature: *PageRegion A3"), std::string::npos) << setup;
  EXPECT_EQ(Count(setup, "%%BeginFeature: *PageSize A3"), 2u) << setup;
  const auto sizes = PageSizes(Path("job.prn"));
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[1], std::make_pair(842, 1191));
}

TEST_F(RenderPostScriptTest, InputSlotEntryOnlyForAChosenBin) {
  // The core writes its own input slot once; the description's entry follows
  // only when the bin is not left to the printer.
  EXPECT_EQ(Count(Print(kFourPages), "%%BeginFeature: *InputSlot Auto"), 1u);
  EXPECT_EQ(Count(Print(kFourPages, "--set InputBin=Tray1"), "%%BeginFeature: *InputSlot Tray1"), 2u);
}

TEST_F(RenderPostScriptTest, SpecialPagesTicketLeadsTheJob) {
  // Two inserts of A4 after pages 1 and 3.
  const std::string value =
      "02000000"
      "0311010900010100000100010000000000"
      "0311010900010100000100030000000000"
      "00";
  const std::string job = Print(kFourPages, "--set SpecialPagesSummary=" + value);
  ASSERT_EQ(job.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << job.substr(0, 200);
  const size_t exit = job.find("\x1B%-12345X");
  ASSERT_NE(exit, std::string::npos);
  const std::string ticket = job.substr(0, exit);
  EXPECT_EQ(Count(ticket, "<insert-sheet syntax=\"1setOf\">"), 1u);
  EXPECT_EQ(Count(ticket, "<value syntax=\"collection\">"), 2u);
  std::ofstream(Path("ticket.xml"), std::ios::binary) << ticket;
  std::ofstream(Path("rest.prn"), std::ios::binary) << job.substr(exit);
  int status = 0;
  const std::string lint = Shell("xmllint --noout '" + Path("ticket.xml") + "'", &status);
  EXPECT_EQ(status, 0) << lint;
  EXPECT_EQ(Boxes(Path("rest.prn")).size(), 4u);
  // Covers (upper-case digits are taken as the lower-case form): in a
  // booklet the back cover is the front cover's other half.
  const std::string covers =
      "02000000"
      "010E0009000101000000000000"
      "00"
      "020E0009000101000000000000"
      "00"
      "00";
  const std::string both = Print(kFourPages, "--set SpecialPagesSummary=" + covers);
  EXPECT_NE(both.find("<cover-back syntax=\"collection\">"), std::string::npos) << both.substr(0, 400);
  const std::string folded = Print(kFourPages, "--set BookletLayout=On --set SpecialPagesSummary=" + covers);
  EXPECT_NE(folded.find("<cover-front syntax=\"collection\">"), std::string::npos);
  EXPECT_EQ(folded.find("<cover-back"), std::string::npos);
  // Without the value there is no ticket.
  EXPECT_EQ(Print(kFourPages).rfind("\x1B%-12345X", 0), 0u);
}

TEST_F(RenderPostScriptTest, EveryInvocationOnStillRenders) {
  const std::string options =
      "--set ImageRotation=Portrait --set MirroringImage=True --set DrawOutlines=Off --set MultipleUp=2Up "
      "--set MarginShiftPosition=Landscape_Left --set MarginShiftSide1=125 --set MarginShiftSide2=37 "
      "--set PrintPosition=Adjust --set UpDownShift=-20 --set AdjustColorBalance=On --set LineCorrection=On "
      "--set QVIntSheet=Plain --set SeparatorLocation01=2 --set SeparatorLocation02=3 --set CenterMargin=On "
      "--set CenterMarginWidth=25";
  const std::string job = Print(kFourPages, options);
  for (const char* text :
       {"OEMPluginImageShift 3 12.500 4 3.700", "OEMPluginFrameNup False", "OEMPluginColorDensity /Cyan/High 0",
        "/SeparatorPages[2 3]put", "OEMPluginsetimageshiftmmper10 2 20 0 0", "/OrgMx matrix currentmatrix d",
        "OEMPluginSignatureImageShift 5.000", "OEMPluginDict /VerticalRotation get exec", "180 rotate"})
    EXPECT_NE(job.find(text), std::string::npos) << text;
  EXPECT_EQ(Boxes(Path("job.prn")).size(), 2u);
}

}  // namespace
}  // namespace pstest
