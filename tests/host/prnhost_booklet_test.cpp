// A booklet from prnhost print on the installed sample model with the built
// plug-ins: Page Layout "Booklet" reaches the core as its booklet, which
// imposes the pages behind the plug-in's job header; Ghostscript renders
// the job's PostScript part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/ps_job_part.h"
#include "tests/host/booklet_sides.h"
#include "tests/host/host_tool_fixture.h"

namespace {

class PrnhostBookletTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnrender.so", "plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
};

TEST_F(PrnhostBookletTest, PageLayoutBookletPrintsTheFoldedSidesBehindTheHeader) {
  // Each page a grey of its own (percent) over Letter's printable area, with
  // a black mark at its top left corner.
  std::vector<int> greys;
  std::string document;
  for (int page = 1; page <= 4; ++page) {
    const int percent = 20 + 15 * page;
    greys.push_back(static_cast<int>(std::lround(255.0 * percent / 100)));
    document += "page\nrect 0 0 588 768 " + std::to_string(percent) + "\nrect 0 0 140 90 0\n";
  }
  std::ofstream(Root() + "/doc.txt") << document;
  RunOk("print " + printer_ + " --set PageLayout=Booklet --out '" + Root() + "/job.prn' '" + Root() + "/doc.txt'");
  const std::string job = Slurp(Root() + "/job.prn");
  // The header the plug-in held back until the first page stays in front.
  EXPECT_EQ(job.rfind("\x1B%-12345X@PJL", 0), 0u) << job.substr(0, 80);
  EXPECT_NE(job.find("@PJL SET JOBATTR=\"@NLPP=N2\""), std::string::npos);
  std::string why;
  const auto postscript = prnhost::core::PostScriptPartOf(job, &why);
  ASSERT_TRUE(postscript.has_value()) << why;
  EXPECT_EQ(postscript->rfind("%!PS-Adobe-3.0\n", 0), 0u);
  for (const char* line : {"%%Page: 4,1 1\n", "%%Page: 2,3 2\n", "%%Pages: 2\n", "*Duplex DuplexTumble"})
    EXPECT_NE(postscript->find(line), std::string::npos) << line;
  const std::string path = Root() + "/job.ps";
  std::ofstream(path, std::ios::binary) << *postscript;
  const std::string drawn =
      prntest::RunShell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r20 -sOutputFile=- '" + path + "' 2>&1");
  EXPECT_EQ(drawn.find("Error"), std::string::npos) << drawn.substr(0, 400);
  const std::vector<prntest::GreySide> sides = prntest::ReadGreySides(drawn);
  ASSERT_EQ(sides.size(), 2u);
  const int expected[2][2] = {{4, 1}, {2, 3}};
  for (size_t s = 0; s < sides.size(); ++s) {
    const auto halves = prntest::ReadBookletSide(sides[s], greys);
    for (size_t cell = 0; cell < 2; ++cell) {
      SCOPED_TRACE("side " + std::to_string(s + 1) + (cell == 0 ? " left" : " right"));
      EXPECT_EQ(halves[cell].page, expected[s][cell]);
      EXPECT_TRUE(halves[cell].upright);
    }
  }
}

// A poster: each page of the document enlarged over its grid of sheets,
// one DSC page a sheet. The page fills its printable area with grey and has
// a black mark at its top left corner; Ghostscript draws each sheet, and
// the mark (enlarged with the page) lies only on the sheet that shows the
// page's top left part.
TEST_F(PrnhostBookletTest, PosterModeEnlargesEachPageOverItsSheets) {
  std::ofstream(Root() + "/doc.txt") << "page\nrect 0 0 588 768 60\nrect 0 0 140 90 0\n";
  const struct {
    const char* mode;
    size_t sheets;
    double scale;   // the page's enlargement on Letter
    bool turned;    // the sheets read landscape (the page's top along the paper's left edge)
  } cases[] = {{"2x2", 4, 2.0, false}, {"1x2", 2, 792.0 / 612.0, true}, {"3x3", 9, 3.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string path = Root() + "/poster.ps";
    RunOk("print " + printer_ + " --set PageLayout=Poster --set PosterMode=" + c.mode + " --postscript '" + path +
          "' '" + Root() + "/doc.txt'");
    const std::string postscript = Slurp(path);
    EXPECT_NE(postscript.find("%%Page: 1-" + std::to_string(c.sheets) + " " + std::to_string(c.sheets) + "\n"),
              std::string::npos);
    EXPECT_NE(postscript.find("%%Pages: " + std::to_string(c.sheets) + "\n"), std::string::npos);
    const std::string drawn =
        prntest::RunShell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r20 -sOutputFile=- '" + path + "' 2>&1");
    EXPECT_EQ(drawn.find("Error"), std::string::npos) << drawn.substr(0, 400);
    const std::vector<prntest::GreySide> sheets = prntest::ReadGreySides(drawn);
    ASSERT_EQ(sheets.size(), c.sheets);
    const int grey = static_cast<int>(std::lround(255.0 * 60 / 100));
    for (size_t n = 0; n < sheets.size(); ++n) {
      SCOPED_TRACE("sheet " + std::to_string(n + 1));
      const prntest::GreySide& sheet = sheets[n];
      long inked = 0, marks = 0, markLeft = sheet.width, markRight = -1, markTop = sheet.height, markBottom = -1;
      for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
          const int v = sheet.At(x, y);
          if (std::abs(v - grey) <= 3 || v < 16) ++inked;
          if (v < 16) {
            ++marks;
            markLeft = std::min<long>(markLeft, x), markRight = std::max<long>(markRight, x);
            markTop = std::min<long>(markTop, y), markBottom = std::max<long>(markBottom, y);
          }
        }
      // Every sheet shows a part of the enlarged page, not a blank sheet.
      EXPECT_GT(inked * 10, static_cast<long>(sheet.pixels.size()) * 6);
      if (n != 0) {
        EXPECT_EQ(marks, 0);
        continue;
      }
      ASSERT_GT(marks, 0);
      // The mark, enlarged: 140 x 90 points times the scale, at 20 dpi; on
      // a turned sheet its width runs up the paper.
      const double across = 140 * c.scale * 20 / 72, down = 90 * c.scale * 20 / 72;
      const long width = markRight - markLeft + 1, height = markBottom - markTop + 1;
      EXPECT_NEAR(c.turned ? height : width, across, 3);
      EXPECT_NEAR(c.turned ? width : height, down, 3);
      if (c.turned) {
        EXPECT_LT(markRight, sheet.width / 2);
        EXPECT_GT(markTop, sheet.height / 2);
      } else {
        EXPECT_LT(markLeft, sheet.width / 4);
        EXPECT_LT(markTop, sheet.height / 4);
      }
    }
  }
}

}  // namespace
