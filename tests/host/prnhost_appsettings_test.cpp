// prnhost app-settings over the installed sample models with the built
// plug-ins: the host plays an application of the settings interface, from
// the named mutex to the committed devmode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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
  // The values of each read, in order: external identifier to the rest of
  // its line ("int 9", "text 42 \"\"").
  static std::vector<std::map<int, std::string>> Reads(const std::string& out) {
    std::vector<std::map<int, std::string>> reads;
    bool inRead = false;
    for (const std::string& line : Lines(out)) {
      if (line.rfind("  ", 0) != 0) {
        inRead = line.rfind("read: 1", 0) == 0;
        if (inRead) reads.emplace_back();
        continue;
      }
      if (!inRead) continue;
      const size_t space = line.find(' ', 2);
      reads.back()[std::stoi(line.substr(2, space - 2))] = line.substr(space + 1);
    }
    return reads;
  }
  static std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) != 0) kept.push_back(line);
    return kept;
  }

  std::string printerName_ = "QV Color MFP C4510 PS";
};

TEST_F(AppSettingsHostTest, AFreshPrinterIsReadAndTheMutexLetsTheEscapeThrough) {
  // Nothing stored yet: the spooler gives the driver's default devmode.
  const std::vector<std::string> fresh = Requests(App("open begin size:2 read"));
  ASSERT_EQ(fresh.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(fresh.begin(), fresh.begin() + 2), (std::vector<std::string>{"open: 1", "begin: 1"}));
  EXPECT_TRUE(std::regex_match(fresh[2], std::regex("size:2: 1 size [1-9][0-9]+"))) << fresh[2];
  EXPECT_TRUE(std::regex_match(fresh[3], std::regex("read: 1 entries [1-9][0-9]*"))) << fresh[3];
  EXPECT_EQ(Lines(App("--global open begin"), "begin"), (std::vector<std::string>{"begin: 1"}));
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
  // A size beyond what the record carries, a row the table does not list,
  // a second open, and a block whose size disagrees with its header.
  EXPECT_EQ(Lines(App("open raw:2:2:0:100 raw:1:6 raw:0:1000 begin raw:3:1:0:9:000000000000000000")),
            (std::vector<std::string>{"open: 1", "raw: -10 size 100 data", "raw: not handled size 0 data",
                                      "raw: not handled size 0 data", "begin: 1",
                                      "raw: -10 size 9 data 000000000000000000"}));
  App("open write:0=1", 2);
  App("open size:x", 2);
  App("open raw:1", 2);
  App("open frobnicate", 2);
  Tool("app-settings --printer nosuch open", 1);
}

// Records shorter than their header are not handled and nothing is read
// beyond them; an empty text is sent as the empty text and clears the
// mailbox number.
TEST_F(AppSettingsHostTest, ShortRecordsAndTheEmptyText) {
  SaveSettings();
  const std::string out = App(
      "open raw:0:1001:0:0::15 raw:0:1001:0:0::3 raw:0:1001:0:0::0 begin raw:1:1:0:0::15 raw:2:1:0:8:0000000000000000:23 "
      "write:435=12 read write:435= read");
  EXPECT_EQ(Requests(out), (std::vector<std::string>{"open: 1", "raw: not handled size 0 data",
                                                     "raw: not handled size 0 data", "raw: not handled size 0 data",
                                                     "begin: 1", "raw: not handled size 0 data",
                                                     "raw: -10 size 8 data 0000000000000000", "write: 1",
                                                     "read: 1 entries 264", "write: 1", "read: 1 entries 264"}));
  // The sample's mailbox number is a number: cleared, it reads 0.
  EXPECT_EQ(Values(out, 435), (std::vector<std::string>{"  435 text 5 \"12\"", "  435 text 5 \"0\""}));
  // A number refuses the empty text.
  App("open begin write:11=", 2);
}

// Each model as an application uses it: the block read is written back
// whole and changes nothing, values outside their range are refused, and
// what a session reads and writes a commit stores for the next session.
TEST_F(AppSettingsHostTest, EveryModelKeepsTheContractOfItsBlock) {
  struct Model {
    const char* folder;
    const char* printer;
    std::string outside;  // written, each outside its range
    std::string kept;     // written, then read back in a new session
    std::map<int, std::string> expected;
  };
  const std::vector<Model> models = {
      // Copies 1 to 999, the watermark scale 10 to 400 per cent; the
      // booklet's output size takes its code from the first write; A4 is
      // hidden by the locale's filter and the paper stays Letter.
      {"qvc4510", "QV Color MFP C4510 PS", "write:11=100000,550=0", "write:287=0,4100=5,4101=30,262=9,8=9",
       {{11, "int 2"}, {550, "int 1000"}, {287, "int 0"}, {4100, "int 5"}, {4101, "int 30"}, {262, "int 9"},
        {8, "int 1"}}},
      // The header font size 6 to 72 points; the PCL sample's finishing, toner,
      // gradation, font size, colour temperature and mailbox password.
      {"qvp4510", "QV Mono Laser P4510 PCL", "write:359=-3,550=5000",
       "write:445=1,326=2313,331=1,488=1,979=1,385=120,287=0,36869=abc",
       {{359, "int 10"}, {550, "int 1000"}, {445, "int 1"}, {326, "int 2313"}, {331, "int 1"}, {488, "int 1"}, {979, "int 1"},
        {385, "int 120"}, {287, "int 0"}}},
      {"qvp4510-qdn", "QV Mono Laser P4510 QDN", "write:359=73", "write:359=12", {{359, "int 12"}}},
  };
  for (const Model& model : models) {
    if (std::string(model.folder) != "qvc4510") Install(model.folder);
    printerName_ = model.printer;
    SaveSettings();
    const std::string out =
        App("open begin read write-back read " + model.outside + " read " + model.kept + " commit:new-handle");
    EXPECT_EQ(Lines(out, "write-back: "), (std::vector<std::string>{"write-back: 1"})) << model.folder;
    const std::vector<std::map<int, std::string>> reads = Reads(out);
    ASSERT_EQ(reads.size(), 3u) << out;
    EXPECT_EQ(reads[1], reads[0]) << model.folder;
    EXPECT_EQ(reads[2], reads[0]) << model.folder << ": a value outside its range was stored";
    EXPECT_EQ(Lines(out, "commit:new-handle: "), (std::vector<std::string>{"commit:new-handle: 1"})) << out;
    const std::vector<std::map<int, std::string>> again = Reads(App("open begin read"));
    ASSERT_EQ(again.size(), 1u) << model.folder;
    for (const auto& [id, value] : model.expected) EXPECT_EQ(again[0].at(id), value) << model.folder << " " << id;
    if (std::string(model.folder) == "qvp4510") {
      EXPECT_NE(again[0].at(552), "text 13 \"\"");
    }
  }
}

// A devmode that prnhost set stores has been through the first merge: a
// printer-global session that writes nothing keeps the paper it says.
TEST_F(AppSettingsHostTest, ASessionThatWritesNothingChangesNothing) {
  Tool("set --printer '" + printerName_ + "' --occasion 1 PaperSize=A4");
  const std::string first = Root() + "/first.bin", second = Root() + "/second.bin";
  const std::string out = App("--global open begin devmode-get:" + first + " read commit:new-handle");
  EXPECT_EQ(Lines(out, "commit:new-handle: "), (std::vector<std::string>{"commit:new-handle: 1"})) << out;
  EXPECT_EQ(Values(out, 8), (std::vector<std::string>{"  8 int 9"}));
  const std::string again = App("--global open begin devmode-get:" + second + " read");
  EXPECT_EQ(Values(again, 8), (std::vector<std::string>{"  8 int 9"}));
  std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
  const std::string after((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(before.empty());
  EXPECT_TRUE(before == after);
  EXPECT_EQ(Tool("get --printer '" + printerName_ + "' --occasion 1 PaperSize"), "PaperSize=A4\n");
}

// The driver's facts and the public DEVMODE's fields by identifier, and a
// forwarder, on the PostScript model.
TEST_F(AppSettingsHostTest, DevmodeFieldsAndDriverFactsByIdentifier) {
  SaveSettings();
  // A form name of 31 characters is the longest the field's 32 bytes carry.
  const std::string form31(31, 'F');
  const std::string out =
      App("open begin read write:14=" + std::to_string(1200 * 65536 + 5) + ",19=" + form31 + ",298=Stamp read");
  const std::vector<std::string> requests = Requests(out);
  ASSERT_EQ(requests.size(), 5u) << out;
  for (const int id : {258, 257, 1307, 513})
    EXPECT_EQ(Values(out, id), std::vector<std::string>(2, "  " + std::to_string(id) + " int 24835")) << id;
  EXPECT_EQ(Values(out, 14), (std::vector<std::string>{"  14 int 39322200", "  14 int 78643800"}));
  EXPECT_EQ(Values(out, 259), std::vector<std::string>(2, "  259 text 32 \"QV Color MFP C4510 PS\""));
  EXPECT_EQ(Values(out, 19).back(), "  19 text 32 \"" + form31 + "\"");
  // 298 writes the text that 297 reads.
  EXPECT_EQ(Values(out, 297).back(), "  297 text 65 \"Stamp\"");
  EXPECT_EQ(Values(out, 298).back(), "  298 text 32 \"Stamp\"");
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
  // The offset per page waits while an offset per job is chosen; the N-up
  // order and the few-colour constant.
  const std::string pairs =
      App("open begin write:331=1,4121=1,264=4 read write:331=0,4121=1,262=9 read write:262=267 read");
  EXPECT_EQ(Values(pairs, 331), (std::vector<std::string>{"  331 int 1", "  331 int 0", "  331 int 0"}));
  EXPECT_EQ(Values(pairs, 4121), (std::vector<std::string>{"  4121 int 0", "  4121 int 1", "  4121 int 1"}));
  EXPECT_EQ(Values(pairs, 264), std::vector<std::string>(3, "  264 int 0"));
  EXPECT_EQ(Values(pairs, 1030), std::vector<std::string>(3, "  1030 int 516"));
  // The output size by its paper code, fitted; 267 takes the fitting away.
  EXPECT_EQ(Values(pairs, 262), (std::vector<std::string>{"  262 int 267", "  262 int 9", "  262 int 267"}));
}

// The sample's trays, finishing positions and address as an application
// sees them: external identifiers, each write read back.
TEST_F(AppSettingsHostTest, TraysFinishingAndAddressOfThePostScriptSample) {
  SaveSettings();
  Tool("set --printer '" + printerName_ + "' --occasion 0 TrayComposition=4TrayHC");
  const std::string added =
      Tool("custom-forms --printer '" + printerName_ + "' add --common --name 'Office A4' --width 210 --length 297");
  std::smatch option;
  ASSERT_TRUE(std::regex_search(added, option, std::regex("added (QVC_[0-9]+)"))) << added;
  const std::string out = App(
      "open begin read write:1386=2100,1401=2970 write:1341=275 write:1387=500,1402=500 write:1342=275 "
      "write:1356=1 read write:1356=5 write:326=2313 read write:344=771 read "
      "write:1427=192.168.0.10 read write:1427=fe80::1 read write:1427=192.168.0.10 commit:new-handle");
  EXPECT_EQ(Lines(out, "commit:new-handle: ").size(), 1u) << out;
  const std::vector<std::map<int, std::string>> reads = Reads(out);
  ASSERT_EQ(reads.size(), 6u) << out;

  // The 120 tray identifiers; tray 1 holds A4, position 9 no tray, and
  // "4TrayHC" leaves position 3 out.
  int trays = 0;
  for (const auto& [first, last] : {std::pair{1341, 1415}, std::pair{1557, 1561}, std::pair{1572, 1576},
                                    std::pair{1587, 1591}, std::pair{1602, 1606}, std::pair{1617, 1621},
                                    std::pair{1632, 1651}})
    for (int id = first; id <= last; ++id) trays += static_cast<int>(reads[0].count(id));
  EXPECT_EQ(trays, 120);
  EXPECT_EQ(reads[0].at(1341), "int 9");
  EXPECT_EQ(reads[0].at(1349), "int 0");
  EXPECT_EQ(reads[0].at(1343), "int 273");
  EXPECT_EQ(reads[0].at(1388), "int 0");
  EXPECT_EQ(reads[0].at(1356), "int 1");
  EXPECT_EQ(reads[0].at(1371), "int 5");  // "Plain"
  EXPECT_EQ(reads[0].at(1632), "int 1");  // "White"

  // The A4 size selects the A4 form, the 21st of the list, which has no
  // code of its own; 50 x 50 mm is a custom size.
  EXPECT_EQ(reads[1].at(1341), "int 275");
  EXPECT_EQ(reads[1].at(1342), "int 275");
  EXPECT_EQ(reads[1].at(1356), "int 1");
  EXPECT_EQ(reads[2].at(1356), "int 0");
  EXPECT_EQ(reads[2].at(326), "int 2313");
  // Punching is off: the edge changes the staples' edge, the punch reads 0.
  EXPECT_EQ(reads[3].at(326), "int 2827");
  EXPECT_EQ(reads[3].at(344), "int 0");
  EXPECT_EQ(reads[4].at(1427), "text 42 \"192.168.0.10\"");
  EXPECT_EQ(reads[4].at(1672), "text 42 \"\"");
  EXPECT_EQ(reads[5].at(1427), "text 42 \"\"");
  EXPECT_EQ(reads[5].at(1672), "text 42 \"fe80::1\"");

  // What the commit stored: the form's option, the custom size, the
  // address of the printer data.
  EXPECT_EQ(Tool("get --printer '" + printerName_ + "' PaperSize_Tray1 PaperSize_Tray2 PaperDirection_Tray1 NetworkAddress"),
            "PaperSize_Tray1=" + option[1].str() + "\nPaperSize_Tray2=*Size:50000,50000\n"
            "PaperDirection_Tray1=*Undefined\nNetworkAddress=192.168.0.10\n");
}

// The delayed-print time of the PCL sample: hour and minute in one number;
// an hour or minute that no clock shows is refused and the time kept.
TEST_F(AppSettingsHostTest, DelayedPrintTimeOfThePclSample) {
  Install("qvp4510");
  printerName_ = "QV Mono Laser P4510 PCL";
  SaveSettings();
  const std::vector<std::map<int, std::string>> reads =
      Reads(App("open begin write:4100=20,4101=30 read write:4100=300,4101=60 read write:4100=24,4101=-1 read "
                "write:4100=23,4101=59 read"));
  ASSERT_EQ(reads.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reads[i].at(4100), "int 20") << i;
    EXPECT_EQ(reads[i].at(4101), "int 30") << i;
  }
  EXPECT_EQ(reads[3].at(4100), "int 23");
  EXPECT_EQ(reads[3].at(4101), "int 59");
}

// The adapters of each model as an application sees them: which
// identifiers the read block lists, and values written and read back.
TEST_F(AppSettingsHostTest, ThePostScriptModelsBlockAndValues) {
  SaveSettings();
  const std::string out =
      App("open begin read write:321=1,550=1500,396=0x2000,805=0,262=11 read write:396=0x0C00,321=2,262=267 read");
  const std::vector<std::string> lines = Lines(out);
  // The centre margin and the separators are there; N-up only on the
  // newer system.
  for (const int id : {459, 460, 481, 441}) EXPECT_EQ(Reads(out).front().count(id), 1u) << id;
  EXPECT_EQ(Reads(out).front().count(264), 0u);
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
  // No booklet is printed, so the sample's booklet fitting, on by default,
  // does not count: the output size reads none and a code written (A5) fits
  // the pages to it. Then a booklet is printed (321=2), so 267 switches the
  // booklet's fitting off, and the plain output size reads on.
  for (const auto& block : {expected("1", "2048", "1000", "0", "267"), std::vector<std::string>{"write: 1"},
                            // the poster is refused on PostScript models
                            expected("0", "8192", "1500", "0", "11"), std::vector<std::string>{"write: 1"},
                            // two density bits store level 0
                            expected("0", "2048", "1500", "2", "11")})
    all.insert(all.end(), block.begin(), block.end());
  EXPECT_EQ(Picked(lines, shown), all);
}

// The paper size is Letter: Letter as the output size is still a size of
// its own, stored as such, and "same as paper size" is written as 267.
TEST_F(AppSettingsHostTest, TheOutputSizeMayEqualThePaperSize) {
  SaveSettings();
  const std::string out = App("open begin write:262=1 read commit:new-handle read write:262=267 read");
  EXPECT_EQ(Values(out, 262), (std::vector<std::string>{"  262 int 1", "  262 int 1", "  262 int 267"}));
  EXPECT_EQ(Tool("get --printer '" + printerName_ + "' --occasion 2 OutputPaperSize FitToNewPage PaperSize"),
            "OutputPaperSize=Letter\nFitToNewPage=On\nPaperSize=Letter\n");
}

TEST_F(AppSettingsHostTest, ThePclModelsBlockAndValues) {
  Install("qvp4510");
  printerName_ = "QV Mono Laser P4510 PCL";
  SaveSettings();
  const std::string out = App("open begin read write:271=0,270=0,486=1,383=1,968=1,979=1,803=0 read");
  const std::vector<std::string> lines = Lines(out);
  EXPECT_EQ(Reads(out).front().count(264), 1u);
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

// The lists beside the devmode on the PCL model, whose table of font
// substitutions the plug-in keeps: what one session commits, the next reads.
TEST_F(AppSettingsHostTest, FontSubstitutionsAndSecurityMarkingOfThePclModel) {
  Install("qvp4510");
  printerName_ = "QV Mono Laser P4510 PCL";
  SaveSettings();
  const std::string out =
      App("open begin 'fonts-set:Arial=Univers,Times New Roman=CG Times' fonts-set:Empty= vsb vsb-set:0102ff vsb "
          "commit:new-handle");
  EXPECT_EQ(Requests(out), (std::vector<std::string>{"open: 1", "begin: 1", "fonts-set: 1", "fonts-set: -10",
                                                     "vsb: 1 size 0 data", "vsb-set: 1", "vsb: 1 size 3 data 0102ff",
                                                     "commit:new-handle: 1"}));
  const std::string again = App("open begin fonts vsb");
  EXPECT_EQ(Requests(again), (std::vector<std::string>{"open: 1", "begin: 1", "fonts: 1", "vsb: 1 size 3 data 0102ff"}));
  const std::vector<std::string> pairs = Lines(again, "  ");
  for (const char* pair : {R"(  "Arial" "Univers")", R"(  "Times New Roman" "CG Times")"})
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), std::string(pair)), 1) << again;
  App("open fonts-set:=Univers", 2);
}

// Watermarks and margins of the PostScript model: a stored user watermark
// and a selected predefined one reach the next session through the commit.
// The first margins entry starts bound to the locale's paper (Letter, 1).
TEST_F(AppSettingsHostTest, WatermarksAndMarginsOfThePostScriptModel) {
  SaveSettings();
  const std::string out = App(
      "open begin watermarks write:297=Mine watermark:store:Mine watermark:store:Draft watermark:select:Confidential "
      "watermark:delete:Nothing margins margin-values-set:10,20,30,40 margin-values margins:delete:0 "
      "commit:new-handle");
  EXPECT_EQ(Lines(out),
            (std::vector<std::string>{"open: 1", "begin: 1", "watermarks: 1", R"(  "Confidential")",
                                      R"(  "Date Stamp")", R"(  "Draft")", "write: 1", "watermark:store: 1",
                                      "watermark:store: -10", "watermark:select: 1", "watermark:delete: -22",
                                      "margins: 1", R"(  "1")", R"(  "0")", "margin-values-set: 1",
                                      "margin-values: 1 10 20 30 40", "margins:delete: -10",
                                      "commit:new-handle: 1"}));
  const std::string again = App("open begin watermarks read");
  EXPECT_EQ(Lines(again, "  \""), (std::vector<std::string>{R"(  "Confidential")", R"(  "Date Stamp")",
                                                            R"(  "Draft")", R"(  "Mine")"}));
  EXPECT_EQ(Values(again, 297), (std::vector<std::string>{"  297 text 65 \"CONFIDENTIAL\""}));
  App("open watermark:rename:Mine", 2);
}

}  // namespace
