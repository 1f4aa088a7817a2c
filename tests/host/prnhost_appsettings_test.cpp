// prnhost app-settings over the installed sample models with the built
// plug-ins: the host plays an application of the settings interface, from
// the named mutex to the committed devmode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

class AppSettingsHostTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    Install("qvc4510");
  }
  void Install(const std::string& model) { InstallSample(model); }
  std::string Tool(const std::string& arguments, int expected = 0) {
    int rc = 0;
    const std::string out = Run(arguments, &rc);
    EXPECT_EQ(rc, expected) << arguments << "\n" << out;
    return out;
  }
  std::string App(const std::string& arguments, int expected = 0) {
    return Tool("app-settings --printer '" + printerName_ + "' " + arguments, expected);
  }
  // The printer's settings saved once: the spooler then keeps a devmode.
  void SaveSettings() { Tool("set --printer '" + printerName_ + "' --occasion 1 Copies=2"); }
  static std::vector<std::string> Lines(const std::string& out, const std::string& prefix = "") {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  // The value lines of identifier `id` (external), in order.
  static std::vector<std::string> Values(const std::string& out, int id) {
    return Lines(out, "  " + std::to_string(id) + " ");
  }
  // The request lines: those that answer a request, not its values.
  static std::vector<std::string> Requests(const std::string& out) {
    std::vector<std::string> kept;
    for (const std::string& line : Lines(out))
      if (line.rfind("  ", 0) != 0) kept.push_back(line);
    return kept;
  }
  // The request lines, "read: ... entries N" without its count, and the
  // value lines of the external identifiers named only.
  static std::vector<std::string> Picked(const std::vector<std::string>& lines, const std::set<int>& ids) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
      if (line.rfind("  ", 0) != 0) {
        kept.push_back(line.substr(0, line.find(" entries ")));
      } else if (ids.count(std::atoi(line.c_str() + 2)) != 0) {
        kept.push_back(line);
      }
    }
    return kept;
  }
  static std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) != 0) kept.push_back(line);
    return kept;
  }

  std::string printerName_ = "QV Color MFP C4510 PS";
};

TEST_F(AppSettingsHostTest, BeginWaitsForAStoredDevmodeAndTheMutexLetsTheEscapeThrough) {
  EXPECT_EQ(Lines(App("open begin size:2")), (std::vector<std::string>{"open: 1", "begin: -10", "size:2: 1 size 0"}));
  SaveSettings();
  EXPECT_EQ(Lines(App("--no-mutex open begin")), (std::vector<std::string>{"open: not handled", "begin: not handled"}));
  const std::vector<std::string> lines = Lines(App("open begin begin open size:2"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"open: 1", "begin: 1", "begin: -10", "open: not handled"}));
  EXPECT_TRUE(std::regex_match(lines[4], std::regex("size:2: 1 size [1-9][0-9]+"))) << lines[4];
}

TEST_F(AppSettingsHostTest, SettingsTravelByIdentifierAndCommitThroughAFullAccessHandle) {
  SaveSettings();
  const std::string out = App("open begin read write:11=5,297=Draft,551=Arial/-20/700/1 read commit:new-handle");
  const std::vector<std::string> requests = Requests(out);
  ASSERT_EQ(requests.size(), 6u) << out;
  EXPECT_TRUE(std::regex_match(requests[2], std::regex("read: 1 entries [0-9]+"))) << requests[2];
  EXPECT_EQ(std::vector<std::string>(requests.begin() + 3, requests.end()),
            (std::vector<std::string>{"write: 1", requests[2], "commit:new-handle: 1"}));
  const std::vector<std::string> paper = Values(out, 8);
  ASSERT_EQ(paper.size(), 2u) << out;
  EXPECT_TRUE(std::regex_match(paper[0], std::regex("  8 int [0-9]+"))) << paper[0];
  EXPECT_EQ(paper[1], paper[0]);
  EXPECT_EQ(Values(out, 11), (std::vector<std::string>{"  11 int 2", "  11 int 5"}));
  EXPECT_EQ(Values(out, 297), (std::vector<std::string>{"  297 text 65 \"\"", "  297 text 65 \"Draft\""}));
  const std::vector<std::string> font = Values(out, 551);
  ASSERT_EQ(font.size(), 2u) << out;
  EXPECT_TRUE(std::regex_match(font[0], std::regex("  551 font \".*\" -?[0-9]+ [0-9]+ 0"))) << font[0];
  EXPECT_EQ(font[1], "  551 font \"Arial\" -20 700 1");
  // A later session begins from what was committed.
  const std::string again = App("open begin read");
  EXPECT_EQ(Values(again, 11), (std::vector<std::string>{"  11 int 5"}));
  EXPECT_EQ(Values(again, 297), (std::vector<std::string>{"  297 text 65 \"Draft\""}));
}

TEST_F(AppSettingsHostTest, CommitOfThePrintersOwnDefaultsNeedsTheNewHandle) {
  SaveSettings();
  EXPECT_EQ(Lines(App("--global open begin write:11=7 commit commit:new-handle")),
            (std::vector<std::string>{"open: 1", "begin: 1", "write: 1", "commit: -10", "commit:new-handle: 1"}));
  EXPECT_EQ(Lines(App("--global open begin read"), "  11 "), (std::vector<std::string>{"  11 int 7"}));
}

TEST_F(AppSettingsHostTest, TheDocumentPropertiesFileGoesWithTheDeviceContext) {
  SaveSettings();
  const std::string file = Root() + "/devmode.bin";
  const std::string out = App("--trace files open begin devmode-get:" + file + ":2 devmode-set:" + file + ":1");
  const std::vector<std::string> files = Lines(out, "files: ");
  ASSERT_EQ(files.size(), 2u) << out;
  std::smatch created;
  ASSERT_TRUE(std::regex_match(files[0], created, std::regex(R"(files: created (.*\\ddm[^\\]*\.tmp) [1-9][0-9]* bytes)")))
      << files[0];
  EXPECT_EQ(files[1], "files: deleted " + created[1].str());
  const std::vector<std::string> lines = Without(Lines(out), "files: ");
  ASSERT_EQ(lines.size(), 4u) << out;
  std::smatch size;
  ASSERT_TRUE(std::regex_match(lines[2], size, std::regex("devmode-get: 1 size ([0-9]+)"))) << lines[2];
  EXPECT_EQ(fs::file_size(file), std::stoull(size[1].str()));
  EXPECT_EQ(lines[3], "devmode-set: 1");
}

TEST_F(AppSettingsHostTest, RawRecordsAndMalformedRequests) {
  SaveSettings();
  // A size beyond what the record carries, a list row not yet served, a
  // second open, and a block whose size disagrees with its header.
  EXPECT_EQ(Lines(App("open raw:2:2:0:100 raw:1:3 raw:0:1000 begin raw:3:1:0:9:000000000000000000")),
            (std::vector<std::string>{"open: 1", "raw: -10 size 100 data", "raw: not handled size 0 data",
                                      "raw: not handled size 0 data", "begin: 1",
                                      "raw: -10 size 9 data 000000000000000000"}));
  App("open write:0=1", 2);
  App("open size:x", 2);
  App("open raw:1", 2);
  App("open frobnicate", 2);
  Tool("app-settings --printer nosuch open", 1);
}

TEST_F(AppSettingsHostTest, ThePclModelAnswersThroughItsOwnMutex) {
  Install("qvp4510");
  printerName_ = "QV Mono Laser P4510 PCL";
  SaveSettings();
  const std::string out = App("open begin write:8=5 read");
  const std::vector<std::string> requests = Requests(out);
  ASSERT_EQ(requests.size(), 4u) << out;
  EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 3),
            (std::vector<std::string>{"open: 1", "begin: 1", "write: 1"}));
  EXPECT_EQ(Values(out, 8), (std::vector<std::string>{"  8 int 5"}));
}

// The adapters of each model as an application sees them: which
// identifiers the read block lists, and values written and read back.
TEST_F(AppSettingsHostTest, ThePostScriptModelsBlockAndValues) {
  SaveSettings();
  const std::vector<std::string> lines =
      Lines(App("open begin read write:321=1,550=1500,396=0x2000,805=0,262=1 read write:396=0x0C00,321=2,262=267 "
                "read"));
  // In registration order: tray composition, density, the first form slot
  // (the printer's first form), stamp scale, page composition, output size.
  const std::set<int> shown = {262, 321, 550, 396, 805, 1311, 1321, 1331, 803, 968, 8212};
  const std::string form = "  1311 int 1000|  1321 int 1480|  1331 text 32 \"QV Postcard\"";
  auto expected = [&](const std::string& tray, const std::string& density, const std::string& scale,
                      const std::string& compose, const std::string& output) {
    std::vector<std::string> block{"read: 1", "  805 int " + tray, "  396 int " + density};
    std::istringstream slot(form);
    for (std::string line; std::getline(slot, line, '|');) block.push_back(line);
    block.insert(block.end(), {"  550 int " + scale, "  321 int " + compose, "  262 int " + output});
    return block;
  };
  std::vector<std::string> all{"open: 1", "begin: 1"};
  // The sample fits booklets, whose sizes carry no codes: the output size
  // reads 267 and a code written to it changes nothing.
  for (const auto& block : {expected("1", "2048", "1000", "0", "267"), std::vector<std::string>{"write: 1"},
                            // the poster is refused on PostScript models
                            expected("0", "8192", "1500", "0", "267"), std::vector<std::string>{"write: 1"},
                            // two density bits store level 0
                            expected("0", "2048", "1500", "2", "267")})
    all.insert(all.end(), block.begin(), block.end());
  EXPECT_EQ(Picked(lines, shown), all);
}

TEST_F(AppSettingsHostTest, ThePclModelsBlockAndValues) {
  Install("qvp4510");
  printerName_ = "QV Mono Laser P4510 PCL";
  SaveSettings();
  const std::vector<std::string> lines =
      Lines(App("open begin read write:271=0,270=0,486=1,383=1,968=1,979=1,803=0 read"));
  // Memory and gradation, then the required identifiers with their fixed
  // values, whatever was written.
  const std::set<int> shown = {271, 270, 486, 383, 968, 979, 293, 803};
  const std::vector<std::string> fixed = {"  271 int 1", "  486 int 0", "  270 int 1", "  383 int 0", "  968 int 0"};
  std::vector<std::string> all{"open: 1", "begin: 1", "read: 1", "  803 int 0", "  979 int 0"};
  all.insert(all.end(), fixed.begin(), fixed.end());
  all.insert(all.end(), {"write: 1", "read: 1", "  803 int 0", "  979 int 1"});
  all.insert(all.end(), fixed.begin(), fixed.end());
  EXPECT_EQ(Picked(lines, shown), all);
}

}  // namespace
