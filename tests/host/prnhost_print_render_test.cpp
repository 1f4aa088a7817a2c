// prnhost print over the installed sample model with the built plug-ins: the
// rendering plug-in through its real entry puts the job header in front of
// the PostScript and the trailer behind it; Ghostscript renders the job.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

namespace fs = std::filesystem;

class PrnhostRenderTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    prntest::PlatformTest::SetUp();
    build_ = prntest::TestProgramFolder().parent_path();
    tool_ = (build_ / "host" / "prnhost").string();
    if (!fs::exists(tool_) || !fs::exists(build_ / "plugins" / "prnrender.so") ||
        !fs::exists(build_ / "plugins" / "prnui.so"))
      GTEST_SKIP() << "prnhost or the plug-ins are not built";
    RunOk("install --model '" + (build_ / "samples" / "qvc4510").string() + "' --plugins '" +
          (build_ / "plugins").string() + "'");
    std::ofstream(Root() + "/doc.txt") << "page\ntext 72 72 24 One\npage\ntext 72 72 24 Two\n"
                                          "page\ntext 72 72 24 Three\npage\ntext 72 72 24 Four\n";
  }

  std::string Run(const std::string& command, int* status) {
    return prntest::RunShell(command + " 2>&1", status);
  }
  std::string RunOk(const std::string& arguments) {
    int status = 0;
    const std::string out = Run("QV_SYSTEM_ROOT='" + Root() + "' '" + tool_ + "' " + arguments, &status);
    EXPECT_EQ(status, 0) << arguments << "\n" << out;
    return out;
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
        Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -sOutputFile=/dev/null '" + Root() + "/job.prn'", &status);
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

  fs::path build_;
  std::string tool_;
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
  const std::string out = Run("QV_SYSTEM_ROOT='" + Root() + "' '" + tool_ + "' print --printer 'QV Color MFP C4510 PS' --out '" +
                                  Root() + "/job.prn' --spool-fail 2 '" + Root() + "/doc.txt'",
                              &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("EndPage failed: error 29"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(Root() + "/job.prn"));
}

}  // namespace
