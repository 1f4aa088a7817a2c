// prnhost send and the spooler's jobs across real processes: a second
// sender of a job is refused, a sender killed with SIGKILL leaves an
// interrupted job that can be sent again, --wait bounds a send to a printer
// that reads nothing; and a read-only system root can still be read.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/host/host_tool_fixture.h"
#include "tests/support/loopback_printer.h"

extern char** environ;

namespace prntest {
namespace {

class SendProcessesTest : public HostToolTest {
 protected:
  static constexpr const char16_t* kNet = u"Net";

  // A printer of the sample driver on a raw TCP port to `device`, despooled
  // through the port monitor alone (the status side of the language monitor
  // has its own tests).
  void AddNetPrinter(const LoopbackPrinter& device) {
    qvplat::SpoolerPort port;
    port.name = u"IP_127.0.0.1_" + qvplat::FromUtf8(std::to_string(device.Port()));
    port.address = u"127.0.0.1";
    port.portNumber = static_cast<DWORD>(device.Port());
    ASSERT_TRUE(qvplat::AddSpoolerPort(port)) << GetLastError();
    DWORD needed = 0;
    GetPrinterW(Printer(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(Printer(), 2, buffer.data(), needed, &needed));
    PRINTER_INFO_2W info = *reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    info.pPrinterName = const_cast<LPWSTR>(kNet);
    info.pPortName = port.name.data();
    info.pShareName = nullptr;
    info.Attributes &= ~DWORD{PRINTER_ATTRIBUTE_ENABLE_BIDI};
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    net_ = added;
  }
  void TearDown() override {
    if (net_) ClosePrinter(net_);
    HostToolTest::TearDown();
  }
  DWORD Spool(const std::string& bytes) {
    DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Report"), nullptr, nullptr};
    const DWORD id = StartDocPrinterW(net_, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(net_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written));
    EXPECT_TRUE(EndDocPrinter(net_));
    return id;
  }
  DWORD Status(DWORD id) {
    DWORD needed = 0;
    GetJobW(net_, id, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!needed || !GetJobW(net_, id, 1, buffer.data(), needed, &needed)) return JOB_STATUS_DELETED;
    return reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status;
  }
  // Starts the tool as a process of its own (its pid is the tool's).
  pid_t Start(const std::string& arguments) {
    const std::string command = "exec env " + Command(arguments) + " > '" + Root() + "/background.txt' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    return pid;
  }
  bool WaitForStatus(DWORD id, DWORD bit) {
    for (int i = 0; i < 500; ++i) {
      if (Status(id) & bit) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  HANDLE net_ = nullptr;
};

TEST_F(SendProcessesTest, ASecondSenderIsRefusedAndAKilledSenderLeavesAnInterruptedJob) {
  LoopbackPrinter device(false);
  AddNetPrinter(device);
  if (HasFatalFailure()) return;
  const DWORD id = Spool("%!PS\n(Report) show showpage\n");
  const std::string job = std::to_string(id);
  const pid_t first = Start("send --printer Net --job " + job + " --wait 30 --linger 0");
  ASSERT_TRUE(WaitForStatus(id, JOB_STATUS_PRINTING)) << RunShell("cat '" + Root() + "/background.txt'");

  int status = 0;
  std::string out = Run("send --printer Net --job " + job + " --wait 2 --linger 0", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out, "job " + job + " is being printed\n");
  EXPECT_EQ(device.Connections(), 1);

  kill(first, SIGKILL);
  ASSERT_EQ(waitpid(first, &status, 0), first);
  out = RunOk("jobs --printer Net");
  EXPECT_NE(out.find(job + " \"Report\" error,complete "), std::string::npos) << out;
  EXPECT_NE(out.find("(interrupted: the sending process ended)"), std::string::npos) << out;
  out = RunOk("printers");
  EXPECT_NE(out.find("Net\n  driver"), std::string::npos) << out;

  // Sent again to the printer that still reads nothing: --wait bounds it.
  const auto start = std::chrono::steady_clock::now();
  out = Run("send --printer Net --job " + job + " --wait 1 --linger 0", &status);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("job " + job + ": not printed: the printer stopped taking data\n"), std::string::npos) << out;
}

TEST_F(SendProcessesTest, AJobWithoutItsSpoolFileIsNotSent) {
  LoopbackPrinter device(true);
  AddNetPrinter(device);
  if (HasFatalFailure()) return;
  const DWORD id = Spool("%!PS\nshowpage\n");
  std::filesystem::remove(qvplat::HostPath(qvplat::SpoolFilePath(id)));
  int status = 0;
  const std::string out = Run("send --printer Net --job " + std::to_string(id) + " --wait 2 --linger 0", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("job " + std::to_string(id) + ": not printed: its spool file is missing\n"), std::string::npos)
      << out;
  // A job the spooler does not have is named so, once.
  const std::string none = Run("send --printer Net --job 999 --wait 2 --linger 0", &status);
  EXPECT_EQ(status, 1) << none;
  EXPECT_EQ(none, "job 999\n  bytes     0\njob 999: not printed: no such job\n");
  EXPECT_EQ(device.Connections(), 0);
}

// The tool run without the right to override file permissions (as root
// would have), so that a read-only root is read-only for it too.
class ReadOnlyRootTest : public HostToolTest {
 protected:
  std::string RunReadOnly(const std::string& arguments, int* status) {
    const std::string prefix = geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search " : "";
    return RunShell("QV_SYSTEM_ROOT='" + Root() + "' " + prefix + "'" + tool_ + "' " + arguments + " 2>&1", status);
  }
  void SetWritable(bool writable) {
    RunShell("chmod -R " + std::string(writable ? "u+w" : "a-w") + " '" + Root() + "'");
  }
};

TEST_F(ReadOnlyRootTest, ReadingCommandsWorkAndWritingOnesRefuse) {
  if (geteuid() == 0 && RunShell("command -v setpriv").empty()) GTEST_SKIP() << "setpriv is not installed";
  // Reading commands, and whether their output must be what it is on a
  // writable root (the option listings say more about defaults).
  const std::vector<std::pair<std::string, bool>> reading = {{"printers", true},
                                                             {"jobs", true},
                                                             {"get " + printer_ + " Duplex", true},
                                                             {"features " + printer_, false},
                                                             {"options " + printer_, false}};
  std::vector<std::string> writable;
  for (const auto& [command, same] : reading) writable.push_back(RunOk(command));
  SetWritable(false);
  for (size_t i = 0; i < reading.size(); ++i) {
    int status = 0;
    const std::string out = RunReadOnly(reading[i].first, &status);
    EXPECT_EQ(status, 0) << reading[i].first << "\n" << out;
    if (reading[i].second) {
      EXPECT_EQ(out, writable[i]) << reading[i].first;
    }
  }
  int status = 0;
  const std::string out = RunReadOnly("set " + printer_ + " Duplex=None", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("not writable"), std::string::npos) << out;
  SetWritable(true);
}

}  // namespace
}  // namespace prntest
