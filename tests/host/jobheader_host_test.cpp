// prnhost job-header on the sample printer, run as its own process with the
// real UI plug-in and the sample's job-owner helper in the driver folder;
// the job it writes goes through Ghostscript.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/util/storedpassword.h"
#include "platform/internal.h"
#include "tests/host/core_test_support.h"
#include "tests/host/host_tool_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

namespace fs = std::filesystem;

// Runs the host tool once per call and checks the job header it produces, both as the listing it
// prints and as the bytes of the job file. The fixture prepares a root with the printer installed,
// and its Run fixes the user, the clock and the computer name so that expected header lines can be
// written out literally. Tests of the PCL model first install it on the same root through Run with
// the install command, then name that printer in later runs. ShownHeaderLines cuts the header out
// of the listing for checks of order and absence, while ReadJobHostFile serves the checks where
// exact line ends matter.
std::string ReadJobHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class JobHeaderHostTest : public prntest::HostToolTest {
 protected:
  // A skip in the base SetUp returns only from that function, so IsSkipped() has to be asked
  // before files are copied. Root() is usable only after the base has made the system root, which
  // is why out_ is filled here.
  void SetUp() override {
    prntest::HostToolTest::SetUp();
    if (IsSkipped()) return;
    CopyUiPluginToDriver();
    out_ = Root() + "/job.prn";
  }

  // Hides the base's Run and adds the fixed environment. RunOk still calls the base's version, so
  // a command sent through it lacks these variables. An empty printer leaves out --printer
  // altogether, as the install command needs, since it is given a model folder instead.
  std::string Run(const std::string& arguments, int* status,
                  const std::string& printer = "QV Color MFP C4510 PS", const std::string& command_ = "job-header") {
    // The single quotes carry values such as "PC 1" or a printer name with spaces through the
    // shell unchanged, so no value may itself hold a single quote. Standard error is joined to the
    // output, which lets a failed check show the tool's messages.
    const std::string command = "QV_SYSTEM_ROOT='" + Root() + "' QV_USER=ann QV_COMPUTERNAME='" + computer_ + "' " +
                                "QV_TEST_CLOCK=2026-03-05T09:07:03 '" + tool_ + "' " + command_ +
                                (printer.empty() ? std::string(" ") : " --printer '" + printer + "' ") + arguments +
                                " 2>&1";
    return prntest::RunShell(command, status);
  }

  std::string out_;
  // Read anew at each Run, so a test can change it between two runs.
  std::string computer_ = "DESK7";
};

TEST_F(JobHeaderHostTest, SecureJobAroundTheSampleDocumentPrintsThroughGhostscript) {
  const std::string body = prntest::SourceRoot() + "/samples/documents/hello.ps";
  int status = -1;
  const std::string printed = Run("--document Report --set JobType=SecurePrint --set SecurePrintUserID=ann --body '" +
                                      body + "' --out '" + out_ + "' --info",
                                  &status);
  ASSERT_EQ(status, 0) << printed;
  // rfind with position 0 can match only at the very start, so this means "begins with". The job
  // number is 1 because each test has a fresh root.
  EXPECT_EQ(printed.rfind("job 1 \"Report\"\nspool ", 0), 0u) << printed;
  // The number before a text is one more than its characters: 7 for "Report", 4 for "ann" and,
  // below, 12 for "SecurePrint".
  EXPECT_NE(printed.find("entry 1 2 4 1\nentry 2 4 7 \"Report\"\nentry 3 4 4 \"ann\"\n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("entry 16 3 536 record\nentry 17 4 12 \"SecurePrint\"\nentry 18 4 4 \"ann\"\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("| \\x1B%-12345X@PJL SET STRINGCODESET=UTF8\n"), std::string::npos) << printed;
  // The 19 bytes are the escape byte, the 8 characters of %-12345X, the 8 of "@PJL EOJ" and the CR
  // and LF. The listing shows the escape byte as the four characters \x1B and the line end as a
  // plain line feed.
  EXPECT_NE(printed.find("trailer 19 bytes\n| \\x1B%-12345X@PJL EOJ\n"), std::string::npos) << printed;

  const std::string job = ReadJobHostFile(out_);
  const std::string document = ReadJobHostFile(body);
  EXPECT_EQ(job.rfind("\x1b%-12345X@PJL SET STRINGCODESET=UTF8\r\n", 0), 0u);
  // The lines in the emission order (the helper's host address depends on
  // the machine and sits between the client identifier and the host name).
  size_t at = 0;
  // Each search starts where the previous match ended, so the lines must come in this order,
  // though others may stand between them. The date and time come from QV_TEST_CLOCK. The last
  // element joins the language switch, the whole document and the trailer, so nothing may be
  // inserted between those three.
  for (const std::string& line : std::vector<std::string>{
           "@PJL SET JOBATTR=\"@JCID=QV0001\"\r\n", "@PJL SET JOBATTR=\"@HADR=", "@PJL SET JOBATTR=\"@CNAM=DESK7\"\r\n",
        "@PJL SET JOBATTR=\"@ACNA=Report\"\r\n", "@PJL SET USERNAME=\"ann\"\r\n", "@PJL SET JOBNAME=\"Report\"\r\n",
        "@PJL SET JOBATTR=\"@BANR=OFF\"\r\n", "@PJL SET JOBATTR=\"@LUNA=ann\"\r\n", "@PJL SET JOBATTR=\"@MDOC=1\"\r\n",
        "@PJL COMMENT DNAME=Report\r\n", "@PJL COMMENT DATE=03/05/2026\r\n", "@PJL COMMENT TIME=09:07:03\r\n",
        "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + document + "\x1b%-12345X@PJL EOJ\r\n"}) {
    const size_t found = job.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << job;
    at = found + line.size();
  }
  // The last match has to end the file, so nothing follows the EOJ line.
  EXPECT_EQ(at, job.size());

  // The header checks have already run at this point, so a machine without Ghostscript loses only
  // the rendering part. A failure recorded earlier still counts as a failure despite the skip.
  if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
  // The txtwrite device sends the page's text to standard output, where RunShell collects it.
  // -dBATCH and -dNOPAUSE keep gs from waiting for input after the file or after a page.
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- '" + out_ + "' 2>&1";
  int gsStatus = -1;
  const std::string text = prntest::RunShell(gs, &gsStatus);
  EXPECT_EQ(gsStatus, 0) << text;
  EXPECT_NE(text.find("Hello from the sample document"), std::string::npos) << text;
}

TEST_F(JobHeaderHostTest, HostNameOutsideTheSamplesCharacterRangeIsUnknown) {
  // The sample's host-name range is printable ASCII without the space.
  const struct {
    const char* computer;
    // One character outside the range replaces the whole name: the space in "PC 1" gives
    // UnknownHost. The tilde is the last printable ASCII character, so "PC~1" tests the upper edge
    // and is kept.
    const char* written;
  } cases[] = {{"PC 1", "UnknownHost"}, {"PC~1", "PC~1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.computer);
    computer_ = c.computer;
    int status = -1;
    const std::string printed = Run("", &status);
    ASSERT_EQ(status, 0) << printed;
    EXPECT_NE(printed.find(std::string("| @PJL SET JOBATTR=\"@CNAM=") + c.written + "\"\n"), std::string::npos)
        << printed;
  }
}

TEST_F(JobHeaderHostTest, SettingsAreForThisJobOnlyAndARefusedOneIsAnError) {
  int status = -1;
  std::string printed = Run("--set JobType=Nope", &status);
  EXPECT_EQ(status, 1) << printed;
  EXPECT_NE(printed.find("JobType=Nope"), std::string::npos) << printed;

  printed = Run("--set JobType=DelayedPrint", &status);
  ASSERT_EQ(status, 0) << printed;
  // Still job 1: the refused run before it used up no job number. Without --document the tool
  // supplies the name "prnhost job", and without --body the body is empty.
  EXPECT_NE(printed.find("job 1 \"prnhost job\"\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("| @PJL SET JOBNAME=\"prnhost job\"\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("body 0 bytes\n"), std::string::npos) << printed;
  // Nothing was saved: the next job is a normal one again, without a name.
  printed = Run("", &status);
  ASSERT_EQ(status, 0) << printed;
  EXPECT_EQ(printed.find("JOBNAME"), std::string::npos) << printed;
  EXPECT_NE(printed.find("job 2 "), std::string::npos) << printed;
}

// The lines of a header between "| " and the line end, as the tool shows
// them.
std::vector<std::string> ShownHeaderLines(const std::string& printed) {
  std::vector<std::string> lines;
  // Without a header line the result is empty. Without a body line the end is npos and the scan
  // runs to the end of the output. Lines marked "| " after the body line, such as the trailer's,
  // are left out.
  size_t at = printed.find("\nheader ");
  const size_t end = printed.find("\nbody ");
  while (at != std::string::npos && (at = printed.find("\n| ", at)) != std::string::npos && at < end) {
    const size_t next = printed.find('\n', at + 1);
    // The match begins at the line feed before the bar, so the text starts 3 characters on. For
    // "\n| ABC\n" found at 0, next is 6 and the piece is substr(3, 3), "ABC".
    lines.push_back(printed.substr(at + 3, next - at - 3));
    // Stays on the line feed instead of stepping past it, because the next match begins with that
    // same character; one step further would miss every second line of a run.
    at = next;
  }
  return lines;
}

TEST_F(JobHeaderHostTest, PclJobWithDuplexStaplesAndCopies) {
  const fs::path build = prntest::TestProgramFolder().parent_path();
  int status = -1;
  // Installs the PCL model beside the printer the fixture already has. The empty printer argument
  // drops --printer, and "install" replaces the job-header command.
  std::string printed = Run("--model '" + (build / "samples" / "qvp4510").string() + "' --plugins '" +
                                (build / "plugins").string() + "'",
                            &status, "", "install");
  ASSERT_EQ(status, 0) << printed;
  printed = Run("--set Duplex=DuplexLongEdge --set StapleInMenu=Staple2 --set 2Staple=P_L_L_T --set Copies=3 "
                "--set PJLCollate=Off --out '" + out_ + "'",
                &status, "QV Mono Laser P4510 PCL");
  ASSERT_EQ(status, 0) << printed;
  const std::vector<std::string> lines = ShownHeaderLines(printed);
  // Gives -1 for a line that is absent. The neighbour checks below need the first line asserted
  // present: with it missing, -1 + 1 is 0 and would match a second line standing at the top.
  const auto index = [&lines](const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(index("@PJL SET DUPLEX=ON"), 0) << printed;
  EXPECT_EQ(index("@PJL SET BINDING=LONGEDGE"), index("@PJL SET DUPLEX=ON") + 1);
  EXPECT_GE(index("@PJL SET STAPLE=LEFTDUAL"), 0) << printed;
  ASSERT_GE(index("@PJL SET COPIES=3"), 0) << printed;
  // Three uncollated copies appear as COPIES=3 with QTY=1 directly after it.
  EXPECT_EQ(index("@PJL SET QTY=1"), index("@PJL SET COPIES=3") + 1);
  // back() needs a non-empty list, which the assertions above have ensured.
  EXPECT_EQ(lines.back(), "@PJL ENTER LANGUAGE=PCLXL");

  // Every line of the job ends in a line feed alone.
  const std::string job = ReadJobHostFile(out_);
  EXPECT_EQ(job.find('\r'), std::string::npos);
  EXPECT_NE(job.find("@PJL SET DUPLEX=ON\n@PJL SET BINDING=LONGEDGE\n"), std::string::npos) << job;
  EXPECT_NE(job.find("@PJL ENTER LANGUAGE=PCLXL\n"), std::string::npos) << job;
}

TEST_F(JobHeaderHostTest, PclOffsetStackingFollowsTheLargeStackMacros) {
  const fs::path build = prntest::TestProgramFolder().parent_path();
  int status = -1;
  std::string printed = Run("--model '" + (build / "samples" / "qvp4510").string() + "' --plugins '" +
                                (build / "plugins").string() + "'",
                            &status, "", "install");
  ASSERT_EQ(status, 0) << printed;
  // Both runs share these settings and differ in the paper type alone, so the change from ON for
  // Plain to OFF for Thick1 comes from the paper.
  const std::string settings = "--set Finisher=AFinisher --set PaperSize=A4 --set OffsetStacking=OffsetPerJob ";
  printed = Run(settings + "--set PaperType=Plain", &status, "QV Mono Laser P4510 PCL");
  ASSERT_EQ(status, 0) << printed;
  EXPECT_NE(printed.find("| @PJL SET JOBOFFSET=ON\n"), std::string::npos) << printed;
  printed = Run(settings + "--set PaperType=Thick1", &status, "QV Mono Laser P4510 PCL");
  ASSERT_EQ(status, 0) << printed;
  // One search string spans both lines, so the zero step must directly follow the OFF line.
  EXPECT_NE(printed.find("| @PJL SET JOBOFFSET=OFF\n| @PJL SET JOBATTR=\"@OCSN=0\"\n"), std::string::npos) << printed;
}

TEST_F(JobHeaderHostTest, PostScriptOffsetStackingOffersTheHeadersOptions) {
  // The PostScript header writes the per-page and per-set offsets only.
  const struct {
    const char* settings;
    std::vector<std::string> lines;
  } cases[] = {
      {"--set OffsetStacking=OffsetPerPage --set PageOffset=5", {"@PJL SET JOBOFFSET=PAGES", "@PJL SET JOBATTR=\"@OCSN=5\""}},
      {"--set OffsetStacking=OffsetPerCollate --set CollateOffset=2",
       {"@PJL SET JOBOFFSET=COPIES", "@PJL SET JOBATTR=\"@OCSN=2\""}},
      {"--set OffsetStacking=OffsetPerSet", {}},
      {"--set OffsetStacking=OffsetPerJob", {}},
      {"--set OffsetStacking=None", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    int status = -1;
    const std::string printed = Run(c.settings, &status);
    ASSERT_EQ(status, 0) << printed;
    std::vector<std::string> offset;
    // Collects both kinds of line in header order, so an empty expected list means that neither
    // the offset mode nor a step was written.
    for (const std::string& line : ShownHeaderLines(printed))
      if (line.find("JOBOFFSET") != std::string::npos || line.find("@OCSN") != std::string::npos) offset.push_back(line);
    EXPECT_EQ(offset, c.lines) << printed;
  }
}

TEST_F(JobHeaderHostTest, PclColourBalanceTakesNegativeStepsAndStopsOutsideThree) {
  const fs::path build = prntest::TestProgramFolder().parent_path();
  int status = -1;
  std::string printed = Run("--model '" + (build / "samples" / "qvp4510").string() + "' --plugins '" +
                                (build / "plugins").string() + "'",
                            &status, "", "install");
  ASSERT_EQ(status, 0) << printed;
  const struct {
    const char* settings;
    // A step is written as its value plus 3: -3 gives 0, an untouched 0 gives 3, and 3 gives 6.
    // The codes run through C, M, Y and K, each with H, M and L. The first value outside -3 to 3
    // ends the list: cyan L at -4 leaves two codes, and black L at -5 leaves eleven of twelve.
    std::vector<std::string> codes;
  } cases[] = {
      {"--set LowDensity_Cyan=-4", {"AJCH=3", "AJCM=3"}},
      {"--set HighDensity_Cyan=-3 --set MiddleDensity_Cyan=3 --set LowDensity_Black=-5",
       {"AJCH=0", "AJCM=6", "AJCL=3", "AJMH=3", "AJMM=3", "AJML=3", "AJYH=3", "AJYM=3", "AJYL=3", "AJKH=3",
        "AJKM=3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    printed = Run(std::string("--set ColorSwitch=Color --set AdjustColorBalance=On ") + c.settings, &status,
                  "QV Mono Laser P4510 PCL");
    ASSERT_EQ(status, 0) << printed;
    std::vector<std::string> codes;
    // The prefix up to and including the at sign before AJ is 19 characters, and the count also
    // drops the closing quote. A line of 26 characters ending in @AJCH=3 and a quote gives
    // substr(19, 6), "AJCH=3".
    for (const std::string& line : ShownHeaderLines(printed))
      if (line.rfind("@PJL SET JOBATTR=\"@AJ", 0) == 0) codes.push_back(line.substr(19, line.size() - 20));
    EXPECT_EQ(codes, c.codes) << printed;
  }
}

TEST_F(JobHeaderHostTest, BothModelsSelectTheAccountIdentifiersThePrintTimeChecksName) {
  const fs::path build = prntest::TestProgramFolder().parent_path();
  int status = -1;
  std::string printed = Run("--model '" + (build / "samples" / "qvp4510").string() + "' --plugins '" +
                                (build / "plugins").string() + "'",
                            &status, "", "install");
  ASSERT_EQ(status, 0) << printed;
  for (const char* printer : {"QV Color MFP C4510 PS", "QV Mono Laser P4510 PCL"}) {
    SCOPED_TRACE(printer);
    // Uses the options command, which lists features with their choices instead of writing a job.
    // The star marks the current option, and each expected text is one contiguous block, so the
    // order of the options counts too.
    printed = Run("", &status, printer, "options");
    ASSERT_EQ(status, 0) << printed;
    EXPECT_NE(printed.find("AccountIDSelection \"Account Identifier\" = UserID_AccountID\n"
                           "  * UserID_AccountID \"User ID and Account ID\"\n    BillingID \"Billing ID\"\n"
                           "    UseAll \"All IDs\"\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("AccountSpecify \"Specify Account\" = JobOwner\n  * JobOwner ?\n    BillingID ?\n"),
              std::string::npos)
        << printed;
  }
}

TEST_F(JobHeaderHostTest, PclSmoothingIsOffWhileTheConstraintsDimIt) {
  const fs::path build = prntest::TestProgramFolder().parent_path();
  int status = -1;
  std::string printed = Run("--model '" + (build / "samples" / "qvp4510").string() + "' --plugins '" +
                                (build / "plugins").string() + "'",
                            &status, "", "install");
  ASSERT_EQ(status, 0) << printed;
  // Smoothing is requested in both runs; only the image quality changes. With HighResolution both
  // header lines turn OFF although the setting still asks for On.
  const std::string settings = "--set BitmapSmoothing=On --set ImageEnhancement=On ";
  printed = Run(settings + "--set ImageQuality=Standard", &status, "QV Mono Laser P4510 PCL");
  ASSERT_EQ(status, 0) << printed;
  EXPECT_NE(printed.find("| @PJL SET RET=ON\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("| @PJL SET JOBATTR=\"@IREC=ON\"\n"), std::string::npos) << printed;
  printed = Run(settings + "--set ImageQuality=HighResolution", &status, "QV Mono Laser P4510 PCL");
  ASSERT_EQ(status, 0) << printed;
  EXPECT_NE(printed.find("| @PJL SET RET=OFF\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("| @PJL SET JOBATTR=\"@IREC=OFF\"\n"), std::string::npos) << printed;
}

TEST_F(JobHeaderHostTest, PclJobOfTheBelmoraImagerShowsItsScreensAndRenderingMode) {
  const fs::path build = prntest::TestProgramFolder().parent_path();
  int status = -1;
  std::string printed = Run("--model '" + (build / "samples" / "qvp4510").string() + "' --plugins '" +
                                (build / "plugins").string() + "'",
                            &status, "", "install");
  ASSERT_EQ(status, 0) << printed;
  printed = Run("--set pfsst_ImagerType=BelmoraZRC --set pfsst_DevicePF=Belmora --set ImageAdjustmentMode=Recommended "
                "--set OutputColor=Auto --set ImageType=Photo --set Screen=Auto",
                &status, "QV Mono Laser P4510 PCL");
  ASSERT_EQ(status, 0) << printed;
  // The nine lines are one search string and must follow each other without a gap. The @ISCR and
  // @ITRC codes are 14 where the others are 13.
  EXPECT_NE(printed.find("| @PJL SET RESOLUTION=600\n| @PJL SET BITSPERPIXEL=8\n| @PJL SET JOBATTR=\"@DRDM=ZRC\"\n"
                         "| @PJL SET JOBATTR=\"@TSCR=13\"\n| @PJL SET JOBATTR=\"@GSCR=13\"\n"
                         "| @PJL SET JOBATTR=\"@ISCR=14\"\n| @PJL SET JOBATTR=\"@TTRC=13\"\n"
                         "| @PJL SET JOBATTR=\"@GTRC=13\"\n| @PJL SET JOBATTR=\"@ITRC=14\"\n"),
            std::string::npos)
      << printed;
}

TEST_F(JobHeaderHostTest, SecurePrintHoldsTheJobUnderItsStoredPasscodeAndGhostscriptPrintsIt) {
  const std::string body = prntest::SourceRoot() + "/samples/documents/hello.ps";
  int status = -1;
  const std::string printed =
      Run("--set JobType=SecurePrint --set SecurePrintPasscode=1234 --set pfsst_DevicePF=Belmora "
          "--set LetterheadDuplex=Enable --body '" + body + "' --out '" + out_ + "'",
          &status);
  ASSERT_EQ(status, 0) << printed;
  const std::string job = ReadJobHostFile(out_);
  // Letterhead duplex is the one image attribute of PostScript jobs.
  EXPECT_NE(job.find("\"@SQFD=OFF\"\r\n@PJL SET JOBATTR=\"@DDPM=ON\"\r\n@PJL SET JOBATTR=\"@MSDA="), std::string::npos)
      << job;
  // Ends with the opening quote, so the position after it is the first character of the key.
  const std::string head = "@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=SECURE\r\n@PJL SET HOLDKEY=\"";
  const size_t at = job.find(head);
  ASSERT_NE(at, std::string::npos) << job;
  const size_t keyStart = at + head.size();
  // The key ends at a quote followed by CR and LF, so a quote alone would not cut it short.
  const size_t keyEnd = job.find("\"\r\n", keyStart);
  ASSERT_NE(keyEnd, std::string::npos);
  // Decoding the key and comparing the passcode keeps the test independent of the encoded form.
  EXPECT_EQ(Qvpf::DecodeStoredPassword(job.substr(keyStart, keyEnd - keyStart)), "1234");
  // The plain passcode appears nowhere (the universal exits aside).
  size_t plain = 0, exits = 0;
  // Each universal exit %-12345X contains "1234" once, so the two counts are equal only if the
  // digits occur nowhere else. The body is part of the job, so the sample document must not
  // contain these digits either.
  for (size_t i = job.find("1234"); i != std::string::npos; i = job.find("1234", i + 1)) ++plain;
  for (size_t i = job.find("%-12345X"); i != std::string::npos; i = job.find("%-12345X", i + 1)) ++exits;
  EXPECT_EQ(plain, exits);

  if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- '" + out_ + "' 2>&1";
  int gsStatus = -1;
  const std::string text = prntest::RunShell(gs, &gsStatus);
  EXPECT_EQ(gsStatus, 0) << text;
  EXPECT_NE(text.find("Hello from the sample document"), std::string::npos) << text;
}

}  // namespace
