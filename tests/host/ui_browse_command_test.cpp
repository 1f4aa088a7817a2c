// prnhost ui browse on the sample printer: an item-based open dialog that
// chooses a file and moves the current directory, a classic save dialog
// that makes its folder and is cancelled, impossible and undone actions,
// and the usage and printer errors.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"
#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"

namespace {

// Runs the host tool's file dialog command as a separate process and checks its text and exit
// status. Each test starts with a folder holding one file, made through the Win32 layer, and
// passes scripted actions through Browse, which also picks the Windows version the tool sees. That
// version decides the dialog style the output reports: "item" under 10.0, "classic" under 5.1.
class UiBrowseCommandTest : public prntest::HostToolTest {
 protected:
  void SetUp() override {
    HostToolTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it must be checked again before
    // files are made.
    if (IsSkipped()) return;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Work", nullptr));
    // CREATE_NEW fails if the file already exists, so each test needs a root without it.
    HANDLE file = CreateFileW(u"C:\\Work\\a.icm", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  std::string Browse(const std::string& arguments, int* status, const std::string& version = "10.0") const {
    // Error output is merged into the result, so the exact comparisons below also fail on a stray
    // diagnostic.
    return prntest::RunShell("QV_OS_VERSION=" + version + " " + Command("ui browse " + printer_ + " " + arguments) +
                                 " 2>&1",
                             status);
  }
};

TEST_F(UiBrowseCommandTest, AnItemOpenDialogChoosesTheFileAndMovesTheCurrentDirectory) {
  int status = -1;
  const std::string out =
      Browse("open --title 'Open a Color Profile' --folder 'C:\\Work' --filter 'Color profiles (*.icm)=*.icm' "
             "--filter 'All files (*.*)=*.*' --flags 0x1800 --do 'file:a.icm'",
             &status);
  EXPECT_EQ(status, 0) << out;
  // The result's folder ends in a backslash, while the current directory is printed without one.
  EXPECT_EQ(out,
            "file dialog: open item title \"Open a Color Profile\" filter \"Color profiles (*.icm)\" \"*.icm\" "
            "filter \"All files (*.*)\" \"*.*\" folder \"C:\\Work\" name \"\" flags 0x00001800 ok-label \"\" -> "
            "\"C:\\Work\\a.icm\"\n"
            "result: true folder \"C:\\Work\\\" name \"a.icm\"\n"
            "current directory: \"C:\\Work\"\n");
}

TEST_F(UiBrowseCommandTest, AClassicSaveDialogMakesItsFolderAndIsCancelled) {
  int status = -1;
  const std::string out =
      Browse("save --folder 'C:\\New\\Sub' --name Fav.ini --flags 2050 --do 'file:'", &status, "5.1");
  EXPECT_EQ(status, 0) << out;
  // Flags are given in decimal and printed in hex: 2050 = 2048 + 2 = 0x802. A cancelled dialog
  // still exits 0.
  EXPECT_EQ(out,
            "file dialog: save classic title \"\" folder \"C:\\New\\Sub\" name \"Fav.ini\" flags 0x00000802 "
            "ok-label \"\" -> cancel\n"
            "result: false\n"
            "current directory: \"C:\\Windows\\System32\"\n");
  // The folder stays although the dialog was cancelled.
  EXPECT_TRUE(PathIsDirectoryW(u"C:\\New\\Sub"));
}

TEST_F(UiBrowseCommandTest, ImpossibleAndUndoneActionsExitThree) {
  int status = -1;
  const std::string out =
      Browse("open --folder 'C:\\Work' --flags 0x1000 --do 'file:C:\\Work\\none.icm' --do click:1", &status);
  EXPECT_EQ(status, 3) << out;
  EXPECT_NE(out.find("-> cancel\nresult: false\n"), std::string::npos) << out;
  EXPECT_NE(out.find("impossible: file:C:\\Work\\none.icm: missing: no file C:\\Work\\none.icm\n"), std::string::npos)
      << out;
  // The click is reported separately, so one failed action does not hide the next.
  EXPECT_NE(out.find("impossible: click:1: no window takes it\n"), std::string::npos) << out;
}

TEST_F(UiBrowseCommandTest, MalformedArgumentsAndAMissingPrinter) {
  int status = -1;
  std::string out = Browse("open --filter nopattern", &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("NAME=PATTERN"), std::string::npos) << out;
  // Browse always inserts printer_, so this command is built directly.
  out = prntest::RunShell(Command("ui browse --printer 'No Such Printer' open") + " 2>&1", &status);
  EXPECT_EQ(status, 1) << out;
}

}  // namespace
