// prnhost batch: the lines of a file run as commands of one process, each
// as a run of its own would run; a file with a mistake runs nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"

namespace {

class PrnhostBatchTest : public prntest::HostToolTest {
 protected:
  std::string Batch(const std::string& lines, int* status) {
    std::ofstream(Root() + "/lines.txt") << lines;
    return Run("batch '" + Root() + "/lines.txt'", status);
  }
};

TEST_F(PrnhostBatchTest, EachLineRunsInTurnWithItsOwnExitCode) {
  int status = -1;
  const std::string out = Batch(
      "# the paper first\n"
      "set --printer 'QV Color MFP C4510 PS' --occasion 1 PaperSize=A5\n"
      "\n"
      "get --printer \"QV Color MFP C4510 PS\" --occasion 1 PaperSize\n"
      "get --printer 'No Such Printer' PaperSize\n"
      "get --printer QV' Color MFP C4510 'PS --occasion 1 PaperSize --bogus\n"
      "get --printer 'QV Color MFP C4510 PS' --occasion 1 PaperSize\n",
      &status);
  EXPECT_EQ(status, 0) << out;
  const size_t set = out.find("batch: line 2 exit 0\n"), get = out.find("PaperSize=A5\nbatch: line 4 exit 0\n"),
               failed = out.find("batch: line 5 exit 1\n"), usage = out.find("batch: line 6 exit 2\n"),
               last = out.find("PaperSize=A5\nbatch: line 7 exit 0\n");
  ASSERT_NE(set, std::string::npos) << out;
  ASSERT_NE(get, std::string::npos) << out;
  ASSERT_NE(failed, std::string::npos) << out;
  ASSERT_NE(usage, std::string::npos) << out;
  ASSERT_NE(last, std::string::npos) << out;
  EXPECT_LT(set, get);
  EXPECT_LT(get, failed);
  EXPECT_LT(failed, usage);
  EXPECT_LT(usage, last);
  EXPECT_EQ(out.find("batch: line 1 "), std::string::npos) << "a comment runs nothing";
  EXPECT_EQ(out.find("batch: line 3 "), std::string::npos) << "an empty line runs nothing";
}

// The sample installed with its plug-ins, for the lines that open its sheet.
class PrnhostBatchSheetTest : public prntest::HostToolSampleSheetTest {};

TEST_F(PrnhostBatchSheetTest, AnActionOneLineCouldNotDoIsThatLinesAlone) {
  int status = -1;
  std::ofstream(Root() + "/lines.txt") <<
      "ui show --printer 'QV Color MFP C4510 PS' --page 2 --do click:9999\n"
      "ui show --printer 'QV Color MFP C4510 PS' --page 2\n";
  const std::string out = Run("batch '" + Root() + "/lines.txt'", &status);
  EXPECT_EQ(status, 0) << out;
  const size_t failed = out.find("impossible: click:9999"), first = out.find("batch: line 1 exit 3\n"),
               second = out.find("sheet cancelled\nbatch: line 2 exit 0\n");
  ASSERT_NE(failed, std::string::npos) << out;
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_EQ(out.find("impossible", first), std::string::npos) << out;
}

// Lines for two printers of two models: each line reads its own printer's
// description and resources, as a run of its own does, whichever printer an
// earlier line opened (the second printer's features were the first's, and
// its feature dialog, which the first printer's layout lacks, was not made).
TEST_F(PrnhostBatchSheetTest, EachLineSeesItsOwnPrinter) {
  InstallSample("qvp4510");
  const std::string ps = "'QV Color MFP C4510 PS'", pcl = "'QV Mono Laser P4510 PCL'";
  std::ofstream(Root() + "/lines.txt") << "ui dialog --printer " << ps << " --name DLG_D029_About\n"
                                       << "features --printer " << pcl << "\n"
                                       << "ui dialog --printer " << pcl << " --name DLG_D048_EditSetting\n"
                                       << "features --printer " << ps << "\n";
  int status = -1;
  const std::string out = Run("batch '" + Root() + "/lines.txt'", &status);
  EXPECT_EQ(status, 0) << out;
  // The output of line N: from the end of line N-1's mark to its own.
  std::vector<std::string> lines;
  for (size_t at = 0, n = 1;; ++n) {
    const std::string mark = "batch: line " + std::to_string(n) + " exit ";
    const size_t end = out.find(mark, at);
    if (end == std::string::npos) break;
    lines.push_back(out.substr(at, out.find('\n', end) + 1 - at));
    at = out.find('\n', end) + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << out;
  EXPECT_NE(lines[0].find("result 2\nbatch: line 1 exit 0\n"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"QVP4510R.DLL\""), std::string::npos) << lines[1].substr(0, 2000);
  EXPECT_NE(lines[2].find("result 2\nbatch: line 3 exit 0\n"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[1], RunOk("features --printer " + pcl) + "batch: line 2 exit 0\n");
  EXPECT_EQ(lines[3], RunOk("features --printer " + ps) + "batch: line 4 exit 0\n");
}

TEST_F(PrnhostBatchTest, AMistakeInTheFileRunsNoLine) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"get --printer 'QV Color MFP C4510 PS PaperSize", "line 2: a quote is not closed"},
      {"nosuch --printer x", "line 2: unknown command 'nosuch'"},
      {"batch other.txt", "line 2: a batch runs no batch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    int status = -1;
    const std::string out =
        Batch(std::string("set --printer 'QV Color MFP C4510 PS' --occasion 1 PaperSize=A5\n") + c.line + "\n", &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(out.find("batch: line 1 exit"), std::string::npos) << out;
  }
  EXPECT_EQ(RunOk("get --printer 'QV Color MFP C4510 PS' --occasion 1 PaperSize").find("PaperSize=A5"),
            std::string::npos);
  int status = -1;
  const std::string out = Run("batch '" + Root() + "/none.txt'", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("cannot be opened"), std::string::npos) << out;
}

}  // namespace
