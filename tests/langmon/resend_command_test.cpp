// prnhost send of a job whose sender was killed after the job had gone out
// to a network printer: the virtual printer on 127.0.0.1 with snmpd
// answering for its job table, and the job sent again with --job. A job
// the table lists as done is reported printed and not sent a second time;
// one it does not is sent again, once. (snmpd's helpers include the host's
// socket headers: this file is built on its own.)
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/langmon/monitored_printer.h"
#include "tests/support/snmp_agent.h"

extern char** environ;

namespace prntest {
namespace {

// The monitored printer on a Standard TCP/IP port to the virtual printer,
// whose job table snmpd serves through the printer's `snmp-agent` mode;
// the jobs are sent by the host tool, a process of its own.
class ResendCommandTest : public MonitoredPrinterTest {
 protected:
  void SetUp() override {
    MonitoredPrinterTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (!adctest::SnmpAgent::Available()) GTEST_SKIP() << "snmpd is not installed";
    namespace fs = std::filesystem;
    tool_ = (fs::path(QV_VPRINTER_PROGRAM).parent_path() / "prnhost").string();
    if (!fs::exists(tool_)) GTEST_SKIP() << "prnhost is not built";
    const std::string folder = qvplat::HostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    fs::create_directories(folder);
    fs::copy_file(QV_SNMP_MODULE, folder + "/QVSNMP.DLL", fs::copy_options::overwrite_existing);
    const std::string state = (fs::path(Root()) / "snmp-state").string();
    qvhost::VirtualPrinterOptions options;
    options.statusBlock = true;
    options.snmpStateFile = state;
    Install(u"IP_127.0.0.1", options);
    if (HasFatalFailure()) return;
    agent_.Line("pass_persist .1.3.6.1.4.1.32473.8 " + std::string(QV_VPRINTER_PROGRAM) + " snmp-agent " + state);
    std::string error;
    ASSERT_TRUE(agent_.Start(fs::path(Root()) / "snmpd", "public", error)) << error;
    setenv("QV_SNMP_PORT", std::to_string(agent_.Port()).c_str(), 1);
    // snmpd starts the printer's agent program at the first request for
    // its objects: started here, so that the monitor's first request is
    // not the one that waits for it.
    RunShell("MIBS= snmpget -v2c -c public -t 5 -r 0 -On 127.0.0.1:" + std::to_string(agent_.Port()) +
             " 1.3.6.1.4.1.32473.8.64.4.2.1.7.2.28110202 > /dev/null 2>&1");
    document_ = Root() + "/report.ps";
    std::ofstream(document_) << "%!PS-Adobe-3.0\n(Report) show showpage\n";
  }
  void TearDown() override {
    MonitoredPrinterTest::TearDown();
    agent_.Stop();
    unsetenv("QV_SNMP_PORT");
  }
  std::string Command(const std::string& arguments, const std::string& environment = "") const {
    return "QV_SYSTEM_ROOT='" + Root() + "' " + environment + " '" + tool_ + "' " + arguments;
  }
  std::string Run(const std::string& arguments, int* status) const {
    return RunShell(Command(arguments) + " 2>&1", status);
  }
  // The tool as a process of its own, its output into `output`.
  pid_t Start(const std::string& arguments, const std::string& output, const std::string& environment = "") {
    const std::string command = "exec env " + Command(arguments, environment) + " > '" + output + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    return pid;
  }
  std::u16string StatusText(DWORD id) {
    HANDLE printer = nullptr;
    OpenPrinterW(kPrinter, &printer, nullptr);
    BYTE buffer[1024];
    DWORD needed = 0;
    std::u16string text;
    if (GetJobW(printer, id, 1, buffer, sizeof(buffer), &needed) && reinterpret_cast<JOB_INFO_1W*>(buffer)->pStatus)
      text = reinterpret_cast<JOB_INFO_1W*>(buffer)->pStatus;
    ClosePrinter(printer);
    return text;
  }
  // Job 1 sent while the printer holds its end (its job table says
  // printing), the sender killed once the job's bytes are all at the
  // printer: the job is left interrupted. Its identifier at the printer.
  std::string SendAndKill() {
    device_->HoldJobEnd(true);
    const std::string send = "send --printer 'QV USB' --document Report --wait 30 --linger 0 '" + document_ + "'";
    const pid_t sender = Start(send, Root() + "/first.txt");
    const bool arrived = WaitForConnections(1).size() == 1;
    kill(sender, SIGKILL);
    int status = 0;
    waitpid(sender, &status, 0);
    EXPECT_TRUE(arrived) << ReadFile(Root() + "/first.txt");
    if (!arrived) return "";
    EXPECT_TRUE(JobStatus(1) & JOB_STATUS_ERROR) << JobStatus(1);
    EXPECT_EQ(StatusText(1), qvplat::kJobInterruptedText);
    const std::string identifier = qvhost::JobAttributeId(device_->Connections()[0]);
    EXPECT_EQ(identifier.size(), 32u) << device_->Connections()[0];
    return identifier;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string tool_, document_;
  adctest::SnmpAgent agent_;
};

TEST_F(ResendCommandTest, AJobThePrinterListsAsDoneIsReportedPrintedWithoutBeingSentAgain) {
  const std::string identifier = SendAndKill();
  ASSERT_FALSE(identifier.empty());
  device_->HoldJobEnd(false);
  int status = 0;
  std::string out = Run("send --printer 'QV USB' --job 1 --wait 10 --linger 0", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("  bytes     0\n  printer's job table: " + identifier + " done\n"), std::string::npos) << out;
  EXPECT_NE(out.find("job 1: printed (found done on the printer, not sent again)\n"), std::string::npos) << out;
  usleep(200000);
  EXPECT_EQ(device_->Connections().size(), 1u);
  EXPECT_EQ(JobStatus(1), DWORD{JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE});
  EXPECT_EQ(StatusText(1), qvplat::kJobDoneOnPrinterText);
}

TEST_F(ResendCommandTest, AJobThePrinterHasNotDoneIsSentAgainOnce) {
  const std::string identifier = SendAndKill();
  ASSERT_FALSE(identifier.empty());
  // Still printing at the printer: sent again. The resend runs on the test
  // clock, so that its monitor reads the job table without pauses once the
  // printer has ended both jobs.
  const std::string output = Root() + "/second.txt";
  const pid_t resend = Start("send --printer 'QV USB' --job 1 --wait 20 --linger 0", output,
                             "QV_TEST_CLOCK=2026-03-05T09:07:03");
  const bool arrived = WaitForConnections(2).size() == 2;
  device_->HoldJobEnd(false);
  int status = 0;
  waitpid(resend, &status, 0);
  ASSERT_TRUE(arrived) << ReadFile(output);
  const std::string out = ReadFile(output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("  printer's job table: " + identifier + " not done\n"), std::string::npos) << out;
  EXPECT_NE(out.find("job 1: printed\n"), std::string::npos) << out;
  // The job went out once more, whole, under an identifier of its own.
  usleep(200000);
  ASSERT_EQ(device_->Connections().size(), 2u);
  EXPECT_NE(device_->Connections()[1].find("(Report) show showpage"), std::string::npos);
  const std::string second = qvhost::JobAttributeId(device_->Connections()[1]);
  EXPECT_EQ(second.size(), 32u);
  EXPECT_NE(second, identifier);
}

}  // namespace
}  // namespace prntest
