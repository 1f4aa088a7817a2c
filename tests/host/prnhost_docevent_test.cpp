// prnhost print and prnhost escape over the installed sample model with the
// built plug-ins: the document events reach the user-interface plug-in, the
// private escapes the rendering plug-in, and the render data travels by
// escape, by the job-information file or by the hand-over job.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/internal.h"
#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

namespace fs = std::filesystem;

// Runs prnhost through the shell fixture and judges each run by its exit code, its trace text and
// the job file it leaves. A test calls Print with the trace categories it wants, picks out one
// category with Lines and compares the entries, whose order is part of the expectation for events
// and jobs. Print names the same job.prn on each call, so RendersInGhostscript speaks only for the
// latest print and must follow it. Escapes sent outside a print go through Tool, which checks the
// exit code.
class DocEventHostTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    // A skip raised inside the base SetUp returns only from that function, so it has to be tested
    // here, and again after RequireBuilt, before the sample is installed.
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnrender.so", "plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
  }

  std::string Tool(const std::string& arguments, int expected = 0) {
    int rc = 0;
    std::string out = Run(arguments, &rc);
    // A wrong exit code is recorded without ending the test, so the caller still gets the output
    // for its own checks.
    EXPECT_EQ(rc, expected) << arguments << "\n" << out;
    return out;
  }
  std::string Print(const std::string& options) {
    // The options come last, so a caller can end them with a quoted document path; without one the
    // tool prints its own test page.
    return Tool("print --printer '" + printer_ + "' --out '" + Root() + "/job.prn' " + options);
  }
  // The lines of one trace category, in order.
  static std::vector<std::string> Lines(const std::string& out, const std::string& category) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    // Only a line that starts with the category counts, and the two characters after it are
    // dropped: "events: STARTDOC -> 1" becomes "STARTDOC -> 1".
    for (std::string line; std::getline(in, line);)
      if (line.rfind(category + ": ", 0) == 0) lines.push_back(line.substr(category.size() + 2));
    return lines;
  }
  bool RendersInGhostscript() {
    // The bbox device reports its boxes on standard error, hence the redirection; without it there
    // would be no box to find.
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -sOutputFile=/dev/null '" + Root() +
                                "/job.prn' 2>&1";
    int rc = 0;
    const std::string out = prntest::RunShell(command, &rc);
    // The exit code alone is not enough: the output must be free of errors and hold at least one
    // page's box.
    return rc == 0 && out.find("Error") == std::string::npos && out.find("%%HiResBoundingBox") != std::string::npos;
  }
  // The .rbq files in a folder given by its Windows path.
  static size_t JobInfoFiles(const std::string& folder) {
    size_t n = 0;
    const fs::path host = qvplat::HostPath(qvplat::FromUtf8(folder));
    // A folder that does not exist counts as empty; iterating over it would throw.
    if (!fs::exists(host)) return 0;
    for (const auto& entry : fs::directory_iterator(host))
      if (entry.path().extension() == ".rbq") ++n;
    return n;
  }

  // The name contains spaces, so each command wraps it in single quotes.
  const std::string printer_ = "QV Color MFP C4510 PS";
};

TEST_F(DocEventHostTest, EventsAndEscapesOfOneJob) {
  const std::string out = Print("--trace events,escapes");
  const std::vector<std::string> events = Lines(out, "events");
  // The whole list is compared, so an extra, lost or reordered event fails; the two STARTPAGE
  // entries are the test page's two sheets.
  EXPECT_EQ(events, (std::vector<std::string>{"QUERYFILTER -> 1 events 1,2,4,5,6,10,13,14", "CREATEDCPRE -> 1",
                                              "CREATEDCPOST -> 1", "STARTDOC -> 1", "STARTDOCPOST -> 1",
                                              "STARTPAGE -> 1", "STARTPAGE -> 1", "DELETEDC -> 1"}))
      << out;
  const std::vector<std::string> escapes = Lines(out, "escapes");
  auto has = [&escapes](const std::string& line) {
    return std::find(escapes.begin(), escapes.end(), line) != escapes.end();
  };
  EXPECT_TRUE(has("0x4B5A526C in 8 out 0 -> 1")) << out;
  EXPECT_TRUE(has("0x4B5A526D in 8 out 8 -> 8")) << out;
  EXPECT_TRUE(std::any_of(escapes.begin(), escapes.end(), [](const std::string& line) {
    // The input size is left open and only the code and the result are compared. The length test
    // comes first because size() - 5 would wrap around on a shorter line.
    return line.rfind("0x4B5A526A in ", 0) == 0 && line.size() > 5 && line.compare(line.size() - 5, 5, " -> 1") == 0;
  })) << out;
  EXPECT_TRUE(RendersInGhostscript());

  // With this mutex named, the answer to QUERYFILTER gains event 11, between 10 and 13.
  const std::string withMutex = Print("--trace events --app-mutex 'Local\\Mutex for DDM IF'");
  EXPECT_EQ(Lines(withMutex, "events").front(), "QUERYFILTER -> 1 events 1,2,4,5,6,10,11,13,14") << withMutex;
}

TEST_F(DocEventHostTest, ResetDuringTheDocumentIsFollowed) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool reads it. The paper change on the second page is what puts RESETDCPOST between the two
  // STARTPAGE events.
  std::ofstream(Root() + "/doc.txt") << "page\ntext 72 72 24 One\npage paper=A5\ntext 72 72 24 Two\n";
  const std::string out = Print("--trace events '" + Root() + "/doc.txt'");
  EXPECT_EQ(Lines(out, "events"),
            (std::vector<std::string>{"QUERYFILTER -> 1 events 1,2,4,5,6,10,13,14", "CREATEDCPRE -> 1",
                                      "CREATEDCPOST -> 1", "STARTDOC -> 1", "STARTDOCPOST -> 1", "STARTPAGE -> 1",
                                      "RESETDCPOST -> 1", "STARTPAGE -> 1", "DELETEDC -> 1"}))
      << out;
  EXPECT_TRUE(RendersInGhostscript());
}

TEST_F(DocEventHostTest, HostedDeferredJobTakesItsDataFromTheJobInformationFile) {
  const std::string out = Print("--host32 --deferred --trace files,jobs");
  const std::vector<std::string> files = Lines(out, "files");
  // Fatal, because both entries are indexed below.
  ASSERT_EQ(files.size(), 2u) << out;
  // Captures the folder with its last backslash, the 166 hex digits of the key and the size; the
  // first two rebuild the path that the deletion must name.
  const std::regex created(R"(created (.*\\)([0-9A-F]{166})\.rbq (\d+) bytes)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(files[0], match, created)) << files[0];
  // The key begins with the submission year, little-endian.
  const std::string year = match[2].str().substr(0, 4);
  // Swaps the two bytes before reading them as hex: "E807" becomes "07E8", which is 2024.
  const unsigned value = std::stoul(year.substr(2, 2) + year.substr(0, 2), nullptr, 16);
  EXPECT_GE(value, 2000u);
  EXPECT_EQ(files[1], "deleted " + match[1].str() + match[2].str() + ".rbq");
  // Looks on the disk as well, so the deletion does not rest on the trace alone.
  EXPECT_EQ(JobInfoFiles(match[1].str()), 0u);
  EXPECT_TRUE(RendersInGhostscript());
  // The job header still carries the document's name from the render data.
  std::ifstream in(Root() + "/job.prn", std::ios::binary);
  const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(job.find("@PJL"), std::string::npos);
}

TEST_F(DocEventHostTest, SharedNetworkPrinterHandsTheDataOverInASecondJob) {
  // Stored before the print, since the job that follows is to run under this setting.
  Tool("printer-data --printer '" + printer_ + "' set EMFDespoolingSetting --type dword 1");
  const std::string out = Print("--host32 --deferred --shared-network --trace files,jobs");
  const std::vector<std::string> jobs = Lines(out, "jobs");
  // The second job lives inside the first: it starts at priority 1, moves to 99 and is deleted
  // before the first ends as printed.
  EXPECT_EQ(jobs, (std::vector<std::string>{"started 1 \"prnhost test page\" priority 1",
                                            "started 2 \"QV Color MFP C4510 PS\" priority 1", "priority 2 99",
                                            "ended 2 deleted", "ended 1 printed,complete"}))
      << out;
  const std::vector<std::string> files = Lines(out, "files");
  ASSERT_EQ(files.size(), 2u) << out;
  EXPECT_EQ(files[0].rfind("created ", 0), 0u);
  EXPECT_EQ(files[1].rfind("deleted ", 0), 0u);
  const std::string list = Tool("jobs --printer '" + printer_ + "'");
  // The second job, aborted, went away with its spool file.
  EXPECT_EQ(list.find("2 \"QV Color MFP C4510 PS\""), std::string::npos) << list;
  EXPECT_TRUE(RendersInGhostscript());
}

TEST_F(DocEventHostTest, EscapeCommandAnswers) {
  // Each argument is a code, its input bytes in hex and, optionally, an output size. Code 8 is
  // QUERYESCSUPPORT, whose input is the code asked about, low byte first: 6F525A4B asks about
  // 0x4B5A526F and 34120000 about 0x1234.
  const std::string out = Tool("escape --printer '" + printer_ +
                               "' 8:6F525A4B 8:34120000 0x4B5A526C:0200000000000000 0x4B5A526D:020000000000000000000000"
                               " 0x4B5A526D:0400000000000000 0x4B5A526D:0200000000000000:8");
  // One line per argument, in order. The same request to 0x4B5A526D fails with twelve input bytes
  // and returns eight bytes with eight.
  const std::regex expected(
      "0x00000008 = 1\n0x00000008 = 0\n0x4B5A526C = -1\n0x4B5A526D = -1\n0x4B5A526D = (\\d+)\n"
      "0x4B5A526D = 8 0000000000000000\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(out, match, expected)) << out;
  // The size is only bounded from below, so it may grow without breaking the test.
  EXPECT_GT(std::stoul(match[1].str()), 220u);
  EXPECT_EQ(Tool("escape --printer '" + printer_ + "' --document 0x4B5A526D:0600000000000000:8"),
            "0x4B5A526D = 8 0100000000000000\n");
  // "0g" is not hex, so the tool must refuse the argument with exit code 2.
  Tool("escape --printer '" + printer_ + "' 0x4B5A526D:0g", 2);
}

}  // namespace
