// The page overlays of the PCL sample model through prnhost print on the
// Unidrv core: the header and footer drawing with its escapes, the render
// data the renderer stand-in logs, the watermark with the extra page at the
// end of the document, and the 32-bit print host's refusal.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"
#include "tests/host/png_picture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> OverlayLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

size_t OverlayCount(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  for (const std::string& l : lines) n += l == line ? 1 : 0;
  return n;
}

// Index of the first line at or after `from` that starts with `prefix`; -1
// when none does.
long OverlayFind(const std::vector<std::string>& lines, const std::string& prefix, long from = 0) {
  for (size_t i = static_cast<size_t>(std::max(from, 0L)); i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
  return -1;
}

class PrnhostUnidrvOverlayTest : public prntest::HostToolTest {
 protected:
  void SetUp() override {
    prntest::HostToolTest::SetUp();
    if (IsSkipped()) return;
    InstallSample("qvp4510");
    log_ = Root() + "/standin.log";
    script_ = Root() + "/standin.ini";
    setenv("QV_STANDIN_LOG", log_.c_str(), 1);
    Script("");
  }
  void TearDown() override {
    unsetenv("QV_STANDIN_LOG");
    unsetenv("QV_STANDIN_SCRIPT");
    prntest::HostToolTest::TearDown();
  }
  // The renderer's answers; its three blocks are never empty here.
  void Script(const std::string& unidrv) {
    const bool blocks = unidrv.find("blocks=") != std::string::npos;
    std::ofstream(script_, std::ios::binary) << "[unidrv]\n" << (blocks ? "" : "blocks=00\n") << unidrv;
    setenv("QV_STANDIN_SCRIPT", script_.c_str(), 1);
  }
  std::string Log() const {
    std::ifstream in(log_, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string Print(const std::string& arguments, int* status) {
    return Run("print --printer 'QV Mono Laser P4510 PCL' " + arguments, status);
  }

  std::string log_, script_;
};

TEST_F(PrnhostUnidrvOverlayTest, HeaderAndFooterAreDrawnInsideTheirBracketsOnEveryPage) {
  int status = -1;
  const std::string printed = Print(
      "--set HFUserNameToPrint=On --set HFPageNumberToPrint=On "
      "--trace gdi,escapes",
      &status);
  ASSERT_EQ(status, 0) << printed;
  const std::vector<std::string> lines = OverlayLines(printed);
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  long at = 0;
  for (int page = 1; page <= 2; ++page) {
    // Phase 0 at the end of the page, then the bracket around the items.
    at = OverlayFind(lines, "escapes: 0x00005001 in 4 out 44 -> 1 input 00000000", at);
    ASSERT_GE(at, 0) << "page " << page << "\n" << printed;
    const long open = OverlayFind(lines, "escapes: 0x00005008 in 4 out 4 -> 1 input 01000000", at);
    const long name = OverlayFind(lines, std::string("gdi: TextOutW 0,0 \"") + user->pw_name + "\"", at);
    const long number = OverlayFind(lines, "gdi: TextOutW 0,0 \"Page " + std::to_string(page) + "\"", at);
    const long close = OverlayFind(lines, "escapes: 0x00005008 in 4 out 4 -> 1 input 00000000", at);
    ASSERT_GE(open, 0) << printed;
    EXPECT_GT(name, open) << printed;
    EXPECT_GT(number, name) << printed;
    EXPECT_GT(close, number) << printed;
    // The renderer is told where the page number goes: the bottom centre of
    // the printable area of Letter at 600 dpi (4,900 by 6,400).
    EXPECT_EQ(lines[static_cast<size_t>(number) - 1], "escapes: 0x00005004 in 8 out 0 -> 1 input 06090000A0180000");
    at = close;
  }
  // Items that are off have empty texts in the block and are left out: no
  // empty text and no separator between two of them.
  for (const std::string& line : lines)
    if (line.rfind("gdi: TextOutW ", 0) == 0) {
      EXPECT_EQ(line.find("\"\""), std::string::npos) << line;
      EXPECT_EQ(line.find("\" : \""), std::string::npos) << line;
    }
  // The end of the document asks phase 1; the stand-in wants nothing there.
  EXPECT_GE(OverlayFind(lines, "escapes: 0x00005001 in 4 out 44 -> 1 input 01000000", at), 0) << printed;
  EXPECT_EQ(OverlayFind(lines, "gdi: StartPage"), -1) << printed;

  // The render data: the block with its text on, the renderer's own 12
  // bytes and its start data, in this order; no security-marking record.
  const std::string log = Log();
  EXPECT_NE(log.find("unirender: record 0x2004 768 bytes 01000000"), std::string::npos) << log;
  std::vector<std::string> records;
  for (const std::string& line : OverlayLines(log))
    if (line.rfind("unirender: record ", 0) == 0) records.push_back(line.substr(18, 6));
  EXPECT_EQ(records, (std::vector<std::string>{"0x1002", "0x2001", "0x2004", "0x2008", "0x2009"})) << log;
  EXPECT_NE(log.find("unirender: record 0x2008 12 bytes 000000000000000000000000\n"), std::string::npos) << log;
}

TEST_F(PrnhostUnidrvOverlayTest, PagePicturesPlaceTheHeaderAndFooterWhereTheRendererIsTold) {
  // The plug-in draws each item at (0, 0) after telling the renderer its
  // place; the picture shows the user name at the top left and the page
  // number at the bottom centre. The renderer's frames are the printable
  // area of the page the core started, the model's Letter paper (4,900 by
  // 6,400 at 600 dpi); the picture at 75 dpi is 638 by 825 pixels.
  const std::string pages = Root() + "/pages";
  int status = -1;
  const std::string printed = Print(
      "--set HFUserNameToPrint=On --set HFPageNumberToPrint=On "
      "--png '" + pages + "'",
      &status);
  ASSERT_EQ(status, 0) << printed;
  const std::string plain = Root() + "/plain";
  const std::string plainRun = Print("--png '" + plain + "'", &status);
  ASSERT_EQ(status, 0) << plainRun;
  struct Region {
    const char* name;
    int left, top, right, bottom;
  };
  // Inside the frame the application draws at 13 pixels from the edges.
  const prntest::PngPicture page = prntest::PngPicture::Read(pages + "/page-1.png");
  const prntest::PngPicture plainPage = prntest::PngPicture::Read(plain + "/page-1.png");
  ASSERT_FALSE(page.Empty());
  ASSERT_FALSE(plainPage.Empty());
  for (const Region& r : {Region{"top left", 14, 14, 200, 45}, Region{"bottom centre", 210, 780, 430, 812}}) {
    EXPECT_GT(page.Darker(r.left, r.top, r.right, r.bottom, 200), 10) << r.name;
    EXPECT_EQ(plainPage.Darker(r.left, r.top, r.right, r.bottom, 200), 0) << r.name;
  }
  // A renderer that refuses the offset leaves the drawing where it was drawn.
  Script("fail=0x5004\n");
  const std::string refused = Root() + "/refused";
  const std::string refusedRun = Print(
      "--set HFPageNumberToPrint=On --png '" + refused + "'", &status);
  ASSERT_EQ(status, 0) << refusedRun;
  const prntest::PngPicture refusedPage = prntest::PngPicture::Read(refused + "/page-1.png");
  ASSERT_FALSE(refusedPage.Empty());
  EXPECT_EQ(refusedPage.Darker(210, 780, 430, 812, 200), 0);
  EXPECT_GT(refusedPage.Darker(14, 14, 200, 45, 200), 10);
}

TEST_F(PrnhostUnidrvOverlayTest, HeaderAndFooterStayInThePrintableAreaOfEveryPaperAndOrientation) {
  // One job whose pages change paper and orientation: each page's overlays
  // are laid out in that page's printable area (the sample's papers keep
  // 1/6 inch on every side: 100 device units at 600 dpi). The user name sits
  // at the top left, the page number at the bottom centre and the date,
  // moved there by the printer's default settings, at the bottom right.
  RunOk("set --printer 'QV Mono Laser P4510 PCL' --occasion 1 HFDatePosition=RightBottom");
  struct Case {
    const char* paper;
    const char* orientation;
    long width, height;  // the printable area in device units
  };
  const Case cases[] = {
      {"Letter", "portrait", 4900, 6400}, {"Letter", "landscape", 6400, 4900}, {"A4", "portrait", 4761, 6816},
      {"A4", "landscape", 6816, 4761},    {"Legal", "portrait", 4900, 8200},   {"Legal", "landscape", 8200, 4900},
  };
  std::string document;
  for (const Case& c : cases) document += std::string("page paper=") + c.paper + " orientation=" + c.orientation + "\n";
  std::ofstream(Root() + "/papers.txt") << document;
  const std::string job = Root() + "/papers.job";
  int status = -1;
  const std::string printed = Print(
      "--set HFUserNameToPrint=On --set HFPageNumberToPrint=On --set HFDateToPrint=On --out '" + job + "' '" +
          Root() + "/papers.txt'",
      &status);
  ASSERT_EQ(status, 0) << printed;
  std::ifstream in(job, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string records = bytes.str();
  // The page records: "text X,Y HEIGHT ..." in device units from the
  // printable origin, after the offsets the renderer was given.
  struct Item {
    long x = -1, y = -1, height = 0;
  };
  struct Page {
    long paperWidth = 0, paperHeight = 0;
    Item name, number, date;
  };
  std::vector<Page> pages;
  for (const std::string& line : OverlayLines(records)) {
    long a = 0, b = 0, h = 0;
    if (std::sscanf(line.c_str(), "%%QV-UNIDRV-PAGE %*d %ldx%ld", &a, &b) == 2) {
      pages.push_back(Page{a, b, {}, {}, {}});
    } else if (!pages.empty() && std::sscanf(line.c_str(), "text %ld,%ld %ld", &a, &b, &h) == 3) {
      Page& page = pages.back();
      const Item item{a, b, h < 0 ? -h : h};
      if (line.find("\"Page ") != std::string::npos) page.number = item;
      else if (line.find('/') != std::string::npos) page.date = item;
      else page.name = item;
    }
  }
  ASSERT_EQ(pages.size(), std::size(cases)) << records;
  // What each item keeps from the edges it is placed against is the same
  // on every page: its own height and width.
  const long below = cases[0].height - pages[0].number.y;
  const long right = cases[0].width - pages[0].date.x;
  const long centre = cases[0].width - 2 * pages[0].number.x;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Page& page = pages[i];
    SCOPED_TRACE(std::string(c.paper) + " " + c.orientation);
    EXPECT_EQ(page.paperWidth, c.width + 200) << records;
    EXPECT_EQ(page.paperHeight, c.height + 200) << records;
    EXPECT_EQ(page.name.x, 0) << records;
    EXPECT_EQ(page.name.y, 0) << records;
    for (const Item* footer : {&page.number, &page.date}) {
      EXPECT_EQ(c.height - footer->y, below) << records;
      EXPECT_GE(below, footer->height) << records;
      EXPECT_LE(below, 2 * footer->height) << records;
    }
    EXPECT_EQ(c.width - page.date.x, right) << records;
    EXPECT_GT(right, 0) << records;
    EXPECT_LT(right, c.width / 2) << records;
    EXPECT_LE(std::abs(c.width - 2 * page.number.x - centre), 1) << records;
    EXPECT_GT(centre, 0) << records;
  }
}

TEST_F(PrnhostUnidrvOverlayTest, StoredPlaceMovesTheItem) {
  // The places are settings of their own, which reach the renderer in the
  // feature record: the printer's default document settings move the page
  // number to the right top.
  RunOk("set --printer 'QV Mono Laser P4510 PCL' --occasion 1 HFPageNumberPosition=RightTop");
  int status = -1;
  const std::string printed = Print("--set HFPageNumberToPrint=On --trace gdi,escapes", &status);
  ASSERT_EQ(status, 0) << printed;
  const std::vector<std::string> lines = OverlayLines(printed);
  const long number = OverlayFind(lines, "gdi: TextOutW 0,0 \"Page 1");
  ASSERT_GT(number, 0) << printed;
  const std::string offset = lines[static_cast<size_t>(number) - 1];
  ASSERT_EQ(offset.rfind("escapes: 0x00005004 in 8 out 0 -> 1 input ", 0), 0u) << printed;
  const std::string hex = offset.substr(offset.size() - 16);
  const auto word = [&hex](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v * 256 + static_cast<uint32_t>(std::stoul(hex.substr(at + 2 * i, 2), nullptr, 16));
    return v;
  };
  EXPECT_GT(word(0), 4000u) << offset;  // Letter's printable area at 600 dpi is 4,900 wide
  EXPECT_EQ(word(8), 0u) << offset;
  const std::string log = Log();
  EXPECT_NE(log.find("unirender: record 0x2001 "), std::string::npos) << log;
}

TEST_F(PrnhostUnidrvOverlayTest, WatermarkAndTheEndOfDocumentExtraPage) {
  // The renderer's blocks come back in the render data.
  Script("phase0=0 1 0\nphase1=1 0 1\nblocks=A1A2A3A4A5A6A7A8A9AAABAC,0506,C1C2C3\n");
  const std::string pages = Root() + "/pages";
  int status = -1;
  const std::string printed =
      Print("--set wmName=Secret --set HFPageNumberToPrint=On --trace gdi,escapes --png '" + pages + "'", &status);
  ASSERT_EQ(status, 0) << printed;
  const std::vector<std::string> lines = OverlayLines(printed);
  // Each page's watermark between its brackets.
  EXPECT_EQ(OverlayCount(lines, "escapes: 0x00005003 in 4 out 4 -> 1 input 01000000"), 3u) << printed;
  const long mark = OverlayFind(lines, "gdi: TextOutW ");
  ASSERT_GT(mark, 0) << printed;
  EXPECT_NE(lines[static_cast<size_t>(mark)].find("\"CONFIDENTIAL\""), std::string::npos) << printed;
  EXPECT_LT(OverlayFind(lines, "escapes: 0x00005003 in 4 out 4 -> 1 input 01000000"), mark) << printed;
  EXPECT_GT(OverlayFind(lines, "escapes: 0x00005003 in 4 out 4 -> 1 input 00000000"), mark) << printed;

  // Exactly one extra page at the end, with the watermark and the page
  // number on it, between ExtraPageEscape 1 and 0.
  EXPECT_EQ(OverlayCount(lines, "gdi: StartPage"), 1u) << printed;
  EXPECT_EQ(OverlayCount(lines, "gdi: EndPage"), 1u) << printed;
  const long phase1 = OverlayFind(lines, "escapes: 0x00005001 in 4 out 44 -> 1 input 01000000");
  const long start = OverlayFind(lines, "gdi: StartPage", phase1);
  const long begin = OverlayFind(lines, "escapes: 0x00005044 in 4 out 0 -> 1 input 01000000", start);
  const long watermark = OverlayFind(lines, "gdi: TextOutW 484,", begin);
  const long number = OverlayFind(lines, "gdi: TextOutW 0,0 \"Page 3\"", begin);
  const long end = OverlayFind(lines, "gdi: EndPage", begin);
  const long finish = OverlayFind(lines, "escapes: 0x00005044 in 4 out 0 -> 1 input 00000000", end);
  ASSERT_GT(start, phase1) << printed;
  EXPECT_EQ(begin, start + 1) << printed;
  EXPECT_GT(watermark, begin) << printed;
  EXPECT_GT(number, watermark) << printed;
  EXPECT_GT(end, number) << printed;
  EXPECT_GT(finish, end) << printed;

  // Record 0x2008 hands the 12-byte block back; 0x2009 the start data.
  const std::string log = Log();
  EXPECT_NE(log.find("unirender: record 0x2008 12 bytes A1A2A3A4A5A6A7A8A9AAABAC\n"), std::string::npos) << log;
  EXPECT_NE(log.find("unirender: record 0x2009 3 bytes C1C2C3\n"), std::string::npos) << log;

  // The pages: the watermark darkens the middle of every page, the extra
  // page included; a job without it leaves the middle white.
  ASSERT_TRUE(fs::exists(pages + "/page-3.png")) << printed;
  for (const char* page : {"/page-1.png", "/page-3.png"})
    EXPECT_GT(prntest::PngPicture::Read(pages + page).Darker(100, 380, 540, 500, 200), 500) << page;
  Script("");
  const std::string plain = Root() + "/plain";
  const std::string plainRun = Print("--png '" + plain + "'", &status);
  ASSERT_EQ(status, 0) << plainRun;
  const prntest::PngPicture plainPage = prntest::PngPicture::Read(plain + "/page-1.png");
  ASSERT_FALSE(plainPage.Empty());
  EXPECT_EQ(plainPage.Darker(100, 380, 540, 500, 200), 0);
  EXPECT_FALSE(fs::exists(plain + "/page-3.png"));  // no extra page without overlays
}

TEST_F(PrnhostUnidrvOverlayTest, BothWatermarkAnswersAtTheEndOfAPageDrawItTwice) {
  Script("phase0=1 1 0\nphase1=0 0 0\n");
  int status = -1;
  const std::string printed = Print("--set wmName=Secret --trace gdi,escapes", &status);
  ASSERT_EQ(status, 0) << printed;
  const std::vector<std::string> lines = OverlayLines(printed);
  EXPECT_EQ(OverlayCount(lines, "escapes: 0x00005003 in 4 out 4 -> 1 input 01000000"), 4u) << printed;
  size_t marks = 0;
  for (const std::string& line : lines) marks += line.find("\"CONFIDENTIAL\"") != std::string::npos ? 1 : 0;
  EXPECT_EQ(marks, 4u) << printed;
  EXPECT_EQ(OverlayFind(lines, "gdi: StartPage"), -1) << "no extra page within the document\n" << printed;
}

TEST_F(PrnhostUnidrvOverlayTest, ThirtyTwoBitPrintHostRefusesOverlaysItCannotDraw) {
  int status = -1;
  std::string printed = Print("--set wmName=Secret --host32", &status);
  EXPECT_NE(printed.find("message box \"Print\": \"Headers, footers and watermarks cannot be printed"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("StartDocW failed: error 63"), std::string::npos) << printed;
  printed = Print("--set HFDateToPrint=On --host32", &status);
  EXPECT_NE(printed.find("StartDocW failed: error 63"), std::string::npos) << printed;
  // Without overlays the same host prints.
  printed = Print("--host32", &status);
  EXPECT_EQ(status, 0) << printed;
  EXPECT_EQ(printed.find("message box"), std::string::npos) << printed;
}

}  // namespace
