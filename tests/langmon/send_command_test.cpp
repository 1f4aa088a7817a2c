// prnhost install, send and jobs against the virtual printer on 127.0.0.1,
// run as a person runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/vprinter/vprinter.h"
#include "tests/langmon/monitored_printer.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

// Takes the path of the running test binary and drops two levels, the file name and the folder
// around it, so build/tests/some_test gives build. The tool, the sample model and the plug-ins are
// all found from this folder, so the tests do not depend on the working directory.
std::filesystem::path BuildFolder() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  // readlink does not end the text with a zero, so its result sets the length. A failed call
  // returns -1, which becomes length 0 and an empty path.
  return std::filesystem::path(std::string(self, n > 0 ? static_cast<size_t>(n) : 0)).parent_path().parent_path();
}

// Gives each test its own running virtual printer and a small PostScript document under the
// fixture's root. Every Run starts a new prnhost process, so whatever install sets up for the
// later commands has to outlive the process that made it.
class SendCommandTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    tool_ = (BuildFolder() / "host" / "prnhost").string();
    // Skipping returns from SetUp here, but TearDown still runs. device_ is then still null, which
    // is why TearDown checks it.
    if (!std::filesystem::exists(tool_)) GTEST_SKIP() << "prnhost is not built";
    qvhost::VirtualPrinterOptions options;
    // No fixed port is asked for; the tests read the one in use from UsbPort() when they build the
    // --device argument.
    options.usbPort = 0;
    device_ = std::make_unique<qvhost::VirtualPrinter>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(&error)) << error;
    document_ = Root() + "/report.ps";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any command opens it.
    std::ofstream(document_) << "%!PS-Adobe-3.0\n(Report) show showpage\n";
  }
  // The device is stopped before the base fixture is taken down, in the reverse order of SetUp.
  void TearDown() override {
    if (device_) device_->Stop();
    PlatformTest::TearDown();
  }

  // Builds one shell command line that points the tool at this test's root and joins stderr to
  // stdout, so error messages show up in the returned text. The arguments are pasted in as they
  // are: callers put their own single quotes around names with spaces, such as 'QV USB'.
  std::string Run(const std::string& arguments, int* status) {
    const std::string command = "QV_SYSTEM_ROOT='" + Root() + "' '" + tool_ + "' " + arguments + " 2>&1";
    return prntest::RunShell(command, status);
  }

  std::string tool_, document_;
  std::unique_ptr<qvhost::VirtualPrinter> device_;
};

// Follows one job through install, send and jobs, then sends the kept job again. Each step needs
// what the one before it left behind, so the commands cannot be reordered.
TEST_F(SendCommandTest, InstallSendAndListThroughTheLanguageMonitor) {
  int status = 0;
  const std::string folder = BuildFolder().string();
  std::string out = Run("install --model '" + folder + "/samples/qvc4510' --plugins '" + folder +
                            "/plugins' --name 'QV USB' --port USB002 --device 127.0.0.1:" +
                            std::to_string(device_->UsbPort()),
                        &status);
  // Fatal, because no later command has a printer to work with if the installation failed.
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("monitor        Status Monitor Language Monitor for QV Color MFP C4510 PS"), std::string::npos);

  out = Run("send --printer 'QV USB' --document Report '" + document_ + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("job 1\n  document  Report\n  port      USB002\n"), std::string::npos) << out;
  EXPECT_NE(out.find("job 1: printed"), std::string::npos) << out;
  // The device records the job once its side of the connection has closed,
  // on its own thread: up to 20 s under the sanitizers on a busy machine.
  for (int i = 0; i < 2000 && device_->Jobs().empty(); ++i) usleep(10000);
  // Fatal as well: the two checks below index the first job, which must exist.
  ASSERT_EQ(device_->Jobs().size(), 1u);
  // The name that reaches the device has 24 characters, so it is not the six-letter title "Report"
  // given to send. The next check wants the same name at the job's start and at its end.
  EXPECT_EQ(device_->Jobs()[0].jobName.size(), 24u);
  EXPECT_EQ(device_->Jobs()[0].jobName, device_->Jobs()[0].eojName);

  out = Run("jobs --printer 'QV USB' --json", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("{\"id\": 1, \"status\": [\"printed\", \"complete\"], \"document\": \"Report\""),
            std::string::npos)
      << out;
  // A kept job is sent again from its first byte.
  out = Run("send --printer 'QV USB' --job 1", &status);
  // The resent job is still reported as job 1; no new number is given to it.
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("job 1: printed"), std::string::npos) << out;
}

TEST_F(SendCommandTest, StatusShowsWhatTheMonitorPublishedOfAFollowedJob) {
  qvhost::VirtualPrinterOptions options;
  options.usbPort = 0;
  options.statusBlock = true;
  options.identifier = "MFG:QV;MDL:Color MFP C4510;CMD:PJL,POSTSCRIPT;";
  // The device has been running since SetUp, so its options are replaced before the first command
  // connects to it. The object is a new one, which is why usbPort is set to 0 again.
  device_->SetOptions(options);
  // The poller ends soon after the job, in a few short cycles.
  SetMonitorPollInterval();
  int status = 0;
  const std::string folder = BuildFolder().string();
  std::string out = Run("install --model '" + folder + "/samples/qvc4510' --plugins '" + folder +
                            "/plugins' --name 'QV USB' --port USB002 --device 127.0.0.1:" +
                            std::to_string(device_->UsbPort()),
                        &status);
  ASSERT_EQ(status, 0) << out;
  out = Run("send --printer 'QV USB' --document Report --linger 20 '" + document_ + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("job 1: printed"), std::string::npos) << out;
  // The poller ended by itself before the port closed: the status messages
  // were switched off once.
  EXPECT_EQ(device_->StatusOffCount(), 1);

  out = Run("status --printer 'QV USB' --json", &status);
  EXPECT_EQ(status, 0) << out;
  // Each piece is looked for by itself, so the order of the JSON members is not tested.
  // PrinterMemory is in kilobytes: 256 MB * 1024 = 262144. PrinterModel is put together from the
  // identifier's MFG and MDL fields, with " Printer" added.
  for (const char* expected : {"\"printer\": \"QV USB\"", "\"port\": \"USB002\"", "\"portKind\": \"usb\"",
                               "\"portStatus\": {\"status\": 0, \"severity\": 0}",
                               "\"PrinterModel\": \"QV Color MFP C4510 Printer\"",
                               "\"TonerRemain\": [80, 70, 60, 50]", "\"PrinterMemory\": 262144",
                               "\"PrinterOptConfig\": [[1, 1]]", "\"PrinterDisplay\": \"Ready\""})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  out = Run("status --printer 'QV USB'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("port: USB002 (usb)\nport status: clear, severity none\n"), std::string::npos) << out;
  // Only the start of the line is compared; the text form's status words are left open here.
  EXPECT_NE(out.find("  PrinterStatus: 0x"), std::string::npos) << out;
}

// Tells a value the monitor answers from one it does not know by two signs: the exit status, and
// the note at the end of the printed line.
TEST_F(SendCommandTest, PrinterDataGetShowsTheMonitorsAnswerAsAValue) {
  qvhost::VirtualPrinterOptions options;
  options.usbPort = 0;
  options.statusBlock = true;
  device_->SetOptions(options);
  int status = 0;
  const std::string folder = BuildFolder().string();
  std::string out = Run("install --model '" + folder + "/samples/qvc4510' --plugins '" + folder +
                            "/plugins' --name 'QV USB' --port USB002 --device 127.0.0.1:" +
                            std::to_string(device_->UsbPort()),
                        &status);
  ASSERT_EQ(status, 0) << out;
  // 256 MB of memory in the device's status block, as the user interface
  // reads it.
  out = Run("printer-data --printer 'QV USB' get LM_MemorySizeInMByte", &status);
  EXPECT_EQ(status, 0) << out;
  // The whole output is compared, not a part of it. The four bytes are a little-endian DWORD: 00
  // 01 00 00 is 0x100, or 256.
  EXPECT_EQ(out, "LM_MemorySizeInMByte binary 00 01 00 00 (the monitor answered)\n");
  // A control word and a value the monitor does not know.
  out = Run("printer-data --printer 'QV USB' get IsWakeup", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("(the monitor answered)"), std::string::npos) << out;
  out = Run("printer-data --printer 'QV USB' get LM_Nothing", &status);
  // An unknown name must fail with status 1 and must not carry the note, so a caller cannot take
  // the failure for an empty answer.
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out.find("monitor answered"), std::string::npos) << out;
}

}  // namespace
}  // namespace prntest
