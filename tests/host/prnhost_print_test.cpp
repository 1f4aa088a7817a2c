// prnhost print over the sample printer (the core alone: the test root's
// driver file is no code module): the document format and its errors, the
// output line, --out, --trace and the spooler faults.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

class PrnhostPrintTest : public prntest::HostToolTest {
 protected:
  std::string Document(const std::string& text, const std::string& name = "doc.txt") {
    const std::string path = Root() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Out() const { return Root() + "/job.prn"; }
  std::string ReadOut() const {
    std::ifstream in(Out(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(PrnhostPrintTest, DefaultDocumentPrintsTwoPagesToTheOutputFile) {
  const std::string out = RunOk("print " + printer_ + " --out '" + Out() + "'");
  EXPECT_NE(out.find("job 1 \"prnhost test page\": 2 pages, "), std::string::npos) << out;
  EXPECT_NE(out.find(" bytes -> " + Out()), std::string::npos) << out;
  const std::string job = ReadOut();
  EXPECT_NE(job.find("(Page 1 of 2) qvtext"), std::string::npos);
  EXPECT_NE(job.find("(Page 2 of 2) qvtext"), std::string::npos);
  EXPECT_NE(job.find("rectstroke"), std::string::npos);
  EXPECT_NE(out.find(std::to_string(job.size()) + " bytes"), std::string::npos) << out;
  const std::string gs =
      prntest::RunShell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -sOutputFile=/dev/null '" + Out() + "' 2>&1");
  size_t sheets = 0;
  for (size_t at = gs.find("%%HiResBoundingBox"); at != std::string::npos; at = gs.find("%%HiResBoundingBox", at + 1))
    ++sheets;
  EXPECT_EQ(sheets, 2u) << gs;
  EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
}

TEST_F(PrnhostPrintTest, DocumentStatementsAndTitle) {
  const std::string doc = Document(
      "# a comment\n"
      "text 72 72 24 Hello (world) # all of it\n"
      "page paper=A4 orientation=landscape\n"
      "rect 72 144 200 100 50\n"
      "frame 72 300 200 100\n"
      "page\n");
  const std::string out = RunOk("print " + printer_ + " --title Report --out '" + Out() + "' '" + doc + "'");
  EXPECT_NE(out.find("job 1 \"Report\": 2 pages"), std::string::npos) << out;
  const std::string job = ReadOut();
  EXPECT_NE(job.find("%%Title: Report"), std::string::npos);
  EXPECT_NE(job.find("(Hello \\(world\\) # all of it) qvtext"), std::string::npos) << job;
  EXPECT_NE(job.find("%%BeginFeature: *PageSize A4"), std::string::npos) << "page 1 is A4: before CreateDCW";
  EXPECT_NE(job.find("%%Orientation: Landscape"), std::string::npos);
  // 200 by 100 points at 600 dpi, half grey.
  EXPECT_NE(job.find("0.498 setgray 600 1200 1667 833 rectfill"), std::string::npos) << job;
  EXPECT_EQ(RunOk("print " + printer_ + " '" + doc + "'").find("job 2 \"doc.txt\": 2 pages"), 0u);
}

TEST_F(PrnhostPrintTest, UsageErrorsExitWithTwo) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"page\nline 1 2 3 4\n", "doc.txt:2: unknown statement line"},
      {"page paper=Poster\n", "doc.txt:1: paper Poster is not a PaperSize option"},
      {"page orientation=upside\n", "doc.txt:1: page takes paper=OPTION and orientation=portrait|landscape"},
      {"text 10 10 0 Zero\n", "doc.txt:1: text: SIZE is a length in points above 0"},
      {"text 10 ten 12 Word\n", "doc.txt:1: text: X and Y are lengths in points"},
      {"\n\nrect 1 2 3\n", "doc.txt:3: rect takes X Y W H [GREY]"},
      {"rect 1 2 3 4 101\n", "doc.txt:1: rect: GREY is a whole number from 0 (black) to 100 (white)"},
      {"frame 1 2 3 -4\n", "doc.txt:1: frame: X Y W H are lengths in points"},
  };
  for (const auto& c : cases) {
    int status = 0;
    const std::string out = Run("print " + printer_ + " '" + Document(c.text) + "'", &status);
    EXPECT_EQ(status, 2) << c.text << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  for (const std::string& words : {std::string("--trace calls,pixels"), std::string("--spool-fail 0"),
                                   std::string("--spool-limit x"), std::string("a.txt b.txt")}) {
    int status = 0;
    const std::string out = Run("print " + printer_ + " " + words, &status);
    EXPECT_EQ(status, 2) << words << out;
  }
}

TEST_F(PrnhostPrintTest, SettingsTheJobDevmodeDoesNotCarryAreRefused) {
  // Printer data, the user's settings, the document properties, the user's
  // driver settings and a setting kept nowhere.
  const std::string before = RunOk("get " + printer_ + " AccountingSystem MailNotify HeaderFooterText");
  for (const std::string setting : {"AccountingSystem=UseTool", "MailNotify=On", "UseLoginName=Off",
                                    "HeaderFooterText=mine", "PaperSize_Tray1=A4", "JobOwnerName_Popup=ann"}) {
    SCOPED_TRACE(setting);
    int status = 0;
    const std::string out =
        Run("print " + printer_ + " --set JobType=NormalPrint --set " + setting + " --out '" + Out() + "'", &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("--set " + setting.substr(0, setting.find('=')) + ": the job's devmode does not carry"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("prnhost set"), std::string::npos) << out;
    EXPECT_EQ(out.find("job "), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(Out()));
  }
  EXPECT_EQ(RunOk("get " + printer_ + " AccountingSystem MailNotify HeaderFooterText"), before);
  EXPECT_EQ(RunOk("jobs " + printer_), "") << "no job was spooled";
  // The devmode's own settings, the public fields and the core's print.
  const std::string out = RunOk("print " + printer_ + " --set JobType=NormalPrint --set Copies=2 --set Duplex=None");
  EXPECT_NE(out.find("job 1 "), std::string::npos) << out;
}

TEST_F(PrnhostPrintTest, TraceAndSpoolerFaults) {
  int status = 0;
  std::string out = Run("print " + printer_ + " --trace writes --spool-limit 100", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("writes: spool 100 of "), std::string::npos) << out;
  EXPECT_NE(out.find("pages, "), std::string::npos);

  out = Run("print " + printer_ + " --out '" + Out() + "' --spool-fail 3", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("StartPage failed: error 29"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(Out())) << "the aborted job is not copied";
}

}  // namespace
