// A booklet from prnhost print on the installed sample model with the built
// plug-ins: Page Layout "Booklet" reaches the core as its booklet, which
// imposes the pages behind the plug-in's job header; Ghostscript renders
// the job's PostScript part.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
