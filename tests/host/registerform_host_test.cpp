// prnhost register-form on the sample printer, run as its own process with
// the real UI plug-in in the driver folder: a job saved to a file with
// prnhost job-header is registered as a form, and the form job's spool file
// goes through Ghostscript.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "platform/internal.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "tests/host/host_tool_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFormHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RunFormShell(const std::string& command, int* status) {
  return prntest::RunShell(command + " 2>&1", status);
}

class RegisterFormHostTest : public prntest::HostToolTest {
 protected:
  void SetUp() override {
    prntest::HostToolTest::SetUp();
    if (IsSkipped()) return;
    CopyUiPluginToDriver();
  }

  std::string Run(const std::string& arguments, int* status) {
    return RunFormShell("QV_SYSTEM_ROOT='" + Root() + "' QV_USER=ann QV_COMPUTERNAME=DESK7 " +
                            "QV_TEST_CLOCK=2026-03-05T09:07:03 '" + tool_ + "' " + arguments,
                        status);
  }
};

TEST_F(RegisterFormHostTest, ASavedJobIsRegisteredUnderAFreshHeaderAndPrints) {
  const std::string body = prntest::SourceRoot() + "/samples/documents/hello.ps";
  const std::string form = Root() + "/Invoice.prn";
  int status = -1;
  std::string printed = Run("job-header --printer 'QV Color MFP C4510 PS' --body '" + body + "' --out '" + form + "'",
                            &status);
  ASSERT_EQ(status, 0) << printed;

  printed = Run("register-form --printer 'QV Color MFP C4510 PS' '" + form + "'", &status);
  ASSERT_EQ(status, 0) << printed;
  const std::string document = ReadFormHostFile(body);
  const std::string expectedJob = "job 2 \"Invoice\" printed ";
  ASSERT_EQ(printed.rfind("RegisterForm: true\n" + expectedJob, 0), 0u) << printed;

  const std::string spool = ReadFormHostFile(qvplat::HostPath(qvplat::SpoolFilePath(2)));
  EXPECT_NE(printed.find(expectedJob + std::to_string(spool.size()) + " bytes\n"), std::string::npos) << printed;
  // A header of its own for a form job: no account, user or job name.
  EXPECT_EQ(spool.rfind("\x1b%-12345X@PJL SET STRINGCODESET=UTF8\r\n", 0), 0u) << spool;
  for (const char* absent : {"@ACNA=", "USERNAME=", "JOBNAME=", "@LUNA="})
    EXPECT_EQ(spool.find(absent), std::string::npos) << absent << "\n" << spool;
  size_t at = 0;
  for (const std::string& part : {std::string("@PJL COMMENT DNAME=Invoice\r\n"),
                                  "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + document + "\x1b%-12345X@PJL EOJ\r\n"}) {
    const size_t found = spool.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << "\n" << spool;
    at = found + part.size();
  }
  EXPECT_EQ(at, spool.size());
  // One language line: the file's own header is not sent.
  EXPECT_EQ(spool.find("ENTER LANGUAGE"), spool.rfind("ENTER LANGUAGE"));

  if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
  const std::string text = RunFormShell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- '" +
                                            qvplat::HostPath(qvplat::SpoolFilePath(2)) + "'",
                                        &status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("Hello from the sample document"), std::string::npos) << text;
}

TEST_F(RegisterFormHostTest, AFileWithoutAFormIsRefusedWithItsReasonAndNoJob) {
  const std::string form = Root() + "/Plain.prn";
  std::ofstream(form, std::ios::binary) << "%!PS\nshowpage\n";
  int status = -1;
  std::string printed = Run("register-form --printer 'QV Color MFP C4510 PS' '" + form + "'", &status);
  EXPECT_EQ(status, 1) << printed;
  // Refused with the reason before any job is made.
  EXPECT_EQ(printed, "prnhost register-form: cannot register " + form +
                         ": it holds no language line (\"@PJL ENTER LANGUAGE=\" or \"@PL>\") before the page "
                         "description\n");
  EXPECT_EQ(Run("jobs", &status), "");
  printed = Run("register-form --printer 'QV Color MFP C4510 PS'", &status);
  EXPECT_EQ(status, 2) << printed;
}

// A person registers a form on the Watermark/Form tab: the register
// button asks for the form file in the form folder, the form job is
// spooled, the completion message names the file, and the overlay name
// box then holds the form's name.
TEST_F(RegisterFormHostTest, TheWatermarkFormTabRegistersAFormAndTakesItsName) {
  // The form folder: the model's folder in the common documents.
  WCHAR documents[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, documents), S_OK);
  const std::string folder = Qvpf::WideToUtf8(documents) + "\\QV Color MFP C4510\\Forms";
  fs::create_directories(qvplat::HostPath(Qvpf::Utf8ToWide(folder)));
  const std::string form = qvplat::HostPath(Qvpf::Utf8ToWide(folder + "\\Invoice.prn"));
  const std::string body = prntest::SourceRoot() + "/samples/documents/hello.ps";
  int status = -1;
  std::string printed = Run("job-header --printer 'QV Color MFP C4510 PS' --body '" + body + "' --out '" + form + "'",
                            &status);
  ASSERT_EQ(status, 0) << printed;

  const std::string tree = Root() + "/watermarkform.txt";
  printed = Run("ui show --printer 'QV Color MFP C4510 PS' --caller preferences --page 9 --trace --do click:9141"
                " --do 'file:" + folder + "\\Invoice.prn' --tree '" + tree + "'",
                &status);
  ASSERT_EQ(status, 0) << printed;
  EXPECT_NE(printed.find("file dialog: open item title \"Select a Form File\" filter \"Form files (*.prn)\" \"*.prn\" "
                         "folder \"" + folder + "\" name \"\" flags 0x00001800 ok-label \"&Register\" -> \"" + folder +
                         "\\Invoice.prn\"\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("message box \"Form Registration\": \"Invoice.prn has been sent to the printer to be "
                         "registered as a form.\""),
            std::string::npos)
      << printed;
  const std::string dump = ReadFormHostFile(tree);
  EXPECT_NE(dump.find("Edit #9143 \"Invoice\""), std::string::npos) << dump;
  // The security-marking button: the description does not enable it.
  EXPECT_NE(Line(dump, "Button #9142").find(" hidden"), std::string::npos) << dump;
  EXPECT_NE(Line(dump, "Button #9141").find("\"&Register Form...\""), std::string::npos) << dump;

  printed = Run("jobs --printer 'QV Color MFP C4510 PS'", &status);
  EXPECT_EQ(status, 0) << printed;
  EXPECT_NE(printed.find("\"Invoice\""), std::string::npos) << printed;
}

}  // namespace
