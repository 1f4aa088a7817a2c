// Slips that must not end the tool: a folder given where a file is read,
// and the debug log switched on for a command's whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/internal.h"
#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

class PrnhostSlipsTest : public prntest::HostToolSampleSheetTest {
 protected:
  static bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }
};

TEST_F(PrnhostSlipsTest, AFolderWhereAFileIsReadIsRefusedAsAFileThatCannotBeRead) {
  const std::string folder = Root() + "/a folder";
  fs::create_directories(folder);
  const std::string dir = "'" + folder + "'";
  const std::string printer = printer_;
  const std::string cases[] = {
      "send " + printer + " " + dir,
      "ui devmode " + printer + " convert --in " + dir,
      "ui devmode " + printer + " merge --base " + dir,
      "ui caps " + printer + " --in " + dir + " DC_PAPERS",
      "ui job-attributes " + printer + " --in " + dir,
      "ui sheet " + printer + " --kind document --in " + dir,
      "app-settings " + printer + " open begin devmode-set:" + dir + ":1",
      "job-header " + printer + " --body " + dir,
  };
  for (const std::string& arguments : cases) {
    int status = 0;
    const std::string out = Run(arguments, &status);
    EXPECT_TRUE(status == 1 || status == 2) << arguments << "\n" << status << "\n" << out;
    EXPECT_TRUE(Has(out, "cannot read " + folder + ": it is a folder")) << arguments << "\n" << out;
    EXPECT_FALSE(Has(out, "terminate called")) << arguments << "\n" << out;
    // A missing file is said the same way.
    const std::string missing = std::regex_replace(arguments, std::regex("a folder"), "no such thing");
    const std::string gone = Run(missing, &status);
    EXPECT_TRUE(Has(gone, "cannot read " + Root() + "/no such thing: no such file")) << missing << "\n" << gone;
  }
}

TEST_F(PrnhostSlipsTest, AnUnknownOptionIsRefusedWithTheUsageLineAndDoesNothing) {
  const std::string cases[] = {"jobs", "status " + printer_, "job-header " + printer_};
  for (const std::string& arguments : cases) {
    int status = 0;
    const std::string out = Run(arguments + " --bogus", &status);
    const std::string name = arguments.substr(0, arguments.find(' '));
    EXPECT_EQ(status, 2) << arguments << "\n" << out;
    EXPECT_TRUE(Has(out, "prnhost " + name + ": unknown option --bogus\nusage: prnhost " + name)) << out;
  }
  // The refused job header wrote no job.
  EXPECT_EQ(RunOk("jobs"), "");
}

TEST_F(PrnhostSlipsTest, JobsDeletesOneJobThePrintedOnesOrAll) {
  RunOk("jobs " + printer_ + " --keep-printed-jobs on");
  for (int i = 0; i < 3; ++i) RunOk("print " + printer_);
  EXPECT_EQ(RunOk("jobs " + printer_ + " --delete 2"), "deleted 1 job\n");
  int status = 0;
  EXPECT_EQ(Run("jobs " + printer_ + " --delete 2", &status), "prnhost jobs: no job 2\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(RunOk("jobs " + printer_ + " --delete printed"), "deleted 2 jobs\n");
  EXPECT_EQ(RunOk("jobs"), "");
  // Without kept jobs the printer's next job takes the printed one away.
  RunOk("jobs " + printer_ + " --keep-printed-jobs off");
  RunOk("print " + printer_);
  RunOk("print " + printer_);
  const std::string left = RunOk("jobs");
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 1) << left;
  EXPECT_EQ(RunOk("jobs --delete all"), "deleted 1 job\n");
}

TEST_F(PrnhostSlipsTest, CommandsRunToTheirEndWithTheDebugLogOn) {
  const std::string config = qvplat::HostPath(qvplat::DriverFolder()) + "/qvc4510.cfg";
  std::ifstream in(config, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t at = text.find("[Log]\nLog=0");
  ASSERT_NE(at, std::string::npos) << config;
  text.replace(at, 11, "[Log]\nLog=7");
  std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
  // The log's folder is not there: the log makes it.
  const std::string log = qvplat::HostPath(u"C:\\DEBUG_LOG\\DEBUG_LOG.txt");
  ASSERT_FALSE(fs::exists(fs::path(log).parent_path()));
  // Each command under a time limit: one that spins at its end is killed.
  const std::string commands[] = {
      "print " + printer_,
      "ui devmode " + printer_ + " default --out '" + Root() + "/default.dm'",
      "ui sheet " + printer_ + " --kind document",
  };
  for (const std::string& arguments : commands) {
    int status = 0;
    const std::string out = prntest::RunShell("timeout 60 env " + Command(arguments) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << arguments << "\n" << out;
  }
  EXPECT_TRUE(fs::exists(log));
}

}  // namespace
