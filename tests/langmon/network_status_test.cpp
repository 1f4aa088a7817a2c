// A network printer end to end: snmpd answers for the virtual printer (its
// identifier object and job table through the `snmp-agent` mode), the
// monitor wraps the job in its JOBATTR header, and the job is reported
// printed once the printer's job table says so. The printer's agent takes
// only "public" while the settings name another community. (snmpd's
// helpers include the host's socket headers: this file is built on its
// own.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "langmon/lmsnmp.h"
#include "platform/spooler/spooler_internal.h"
#include "tests/langmon/monitored_printer.h"
#include "tests/support/snmp_agent.h"

namespace {

// One "GetPJL:" query to the raw port under each reply fault: what the
// output holds and the error that comes with it (ERROR_INVALID_PARAMETER
// when answered, else why nothing came); the monitor's values stay.
struct ReplyCase {
  qvhost::ReplyFault fault;
  std::string reply;  // the whole reply, or its beginning
  size_t length;
  DWORD error;
};

class NetworkStatusTest : public prntest::MonitoredPrinterTest {
 protected:
  void TearDown() override {
    MonitoredPrinterTest::TearDown();
    agent_.Stop();
    unsetenv("QV_SNMP_PORT");
  }
  static void SetMonitorString(const WCHAR* name, const std::u16string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV\\Status Monitor", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(key);
  }
  // Long enough for the poller to read the job table three times.
  static void WaitThreeCycles() {
    std::this_thread::sleep_for(std::chrono::milliseconds(prntest::kTestPollMs * 7 / 2));
  }
  // The virtual printer on an IP_ port with snmpd answering for it. With
  // `refusedCommunity` the settings name a community the printer does not
  // take: each port then waits out the SNMP time-outs once before it falls
  // back to "public".
  void InstallNetworkPrinter(bool refusedCommunity = true) {
    namespace fs = std::filesystem;
    const std::string folder = qvplat::HostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    fs::create_directories(folder);
    fs::copy_file(QV_SNMP_MODULE, folder + "/QVSNMP.DLL", fs::copy_options::overwrite_existing);
    const char* key = "Abc Defgh Ijklmn Opqrs Tuvw Xyz ";
    char scrambled[64] = {};
    ASSERT_TRUE(qvlm::ScrambleCommunity(refusedCommunity ? "office" : "public", key, scrambled, sizeof(scrambled)));
    std::u16string stored;
    for (const char* p = scrambled; *p; ++p) stored += static_cast<char16_t>(static_cast<unsigned char>(*p));
    SetMonitorString(u"CommunityKey", qvplat::FromUtf8(key));
    SetMonitorString(u"SelectCN", u"ChangeCN00");
    SetMonitorString(u"ChangeCN00", stored);

    const std::string state = (fs::path(Root()) / "snmp-state").string();
    agent_.Line("pass_persist .1.3.6.1.4.1.32473.8 " + std::string(QV_VPRINTER_PROGRAM) + " snmp-agent " + state);
    options_.statusBlock = true;
    options_.snmpStateFile = state;
    Install(u"IP_127.0.0.1", options_);
    std::string error;
    ASSERT_TRUE(agent_.Start(fs::path(Root()) / "snmpd", "public", error)) << error;
    setenv("QV_SNMP_PORT", std::to_string(agent_.Port()).c_str(), 1);
  }
  // A value read through the spooler as the user interface reads it.
  DWORD Read(HANDLE printer, std::string name, char* out, DWORD size, DWORD* needed) {
    DWORD type = 0;
    return GetPrinterDataA(printer, name.data(), &type, reinterpret_cast<BYTE*>(out), size, needed);
  }

  // The "PrinterExtStatus" the monitor last published (0 when none).
  static DWORD PublishedExtStatus() {
    const std::u16string key = u"SOFTWARE\\QV\\Status Monitor\\Records\\QV USB";
    DWORD value = 0, type = 0, size = sizeof(value);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), u"PrinterExtStatus", RRF_RT_ANY, &type, &value, &size) !=
        ERROR_SUCCESS)
      return 0;
    return value;
  }
  static bool WaitFor(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  void RunReplyCases(const std::vector<ReplyCase>& cases);

  adctest::SnmpAgent agent_;
  qvhost::VirtualPrinterOptions options_;
};

// The community the settings name is taken here: the first raw-port reply
// test below waits out the refused community's time-outs, and its first
// identifier read shows the fall-back to "public".
TEST_F(NetworkStatusTest, JobGoesWithItsIdentifierAndIsPrintedWhenTheJobTableSaysSo) {
  if (!adctest::SnmpAgent::Available()) GTEST_SKIP() << "snmpd is not installed";
  prntest::SetMonitorPollInterval();
  InstallNetworkPrinter(false);
  if (HasFatalFailure()) return;

  const std::string data = "%!PS\nshowpage\n";
  const DWORD id = Spool(data);
  device_->HoldJobEnd(true);
  qvplat::DespoolResult result;
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, &result)) << result.error;
  // All the data has gone out, but the printer is still printing.
  EXPECT_FALSE(result.printed);
  WaitThreeCycles();
  EXPECT_FALSE(JobStatus(id) & JOB_STATUS_PRINTED);
  device_->HoldJobEnd(false);
  ASSERT_EQ(WaitForConnections(1).size(), 1u);
  const std::regex header("\x1B%-12345X@PJL SET JOBATTR=\"@JCID=[0-9A-F]{32}\"\r\n%!PS\nshowpage\n");
  EXPECT_TRUE(std::regex_match(device_->Connections()[0], header)) << device_->Connections()[0];
  // The poller reads the job table every few seconds.
  for (int i = 0; i < 200 && !(JobStatus(id) & JOB_STATUS_PRINTED); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTED);

  // A PJL query goes to the printer's raw port on a connection of its own.
  qvplat::UseMonitorDataRouter();
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
  std::string name = "GetPJL:\x1B%-12345X@PJL INFO ASSETPLATE\r\n\x1B%-12345X";
  char reply[8192] = {};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataA(printer, name.data(), &type, reinterpret_cast<BYTE*>(reply), sizeof(reply), &needed),
            DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_NE(std::string(reply).find("QV04510"), std::string::npos) << reply;
  ClosePrinter(printer);
}

// The job's own universal exit is left out only where the monitor's header
// stands in for it: a job that brings its own identifier gets no header and
// reaches the printer byte for byte.
TEST_F(NetworkStatusTest, AJobKeepsItsOwnUniversalExitUnlessTheHeaderReplacesIt) {
  if (!adctest::SnmpAgent::Available()) GTEST_SKIP() << "snmpd is not installed";
  prntest::SetMonitorPollInterval();
  InstallNetworkPrinter(false);
  if (HasFatalFailure()) return;
  const std::string uel = "\x1B%-12345X";
  const std::string body = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nshowpage\n";
  struct Case {
    std::string data;
    std::string expected;  // a pattern
  };
  const Case cases[] = {
      {uel + "@PJL SET JOBATTR=\"@JCID=0123ABCD\"\r\n" + body,
       "\x1B%-12345X@PJL SET JOBATTR=\"@JCID=0123ABCD\"\r\n" + body},
      {uel + body, "\x1B%-12345X@PJL SET JOBATTR=\"@JCID=[0-9A-F]{32}\"\r\n" + body},
  };
  size_t connections = 0;
  for (const Case& c : cases) {
    const DWORD id = Spool(c.data);
    qvplat::DespoolResult result;
    ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, &result)) << result.error;
    ++connections;
    ASSERT_EQ(WaitForConnections(connections).size(), connections);
    const std::string got = device_->Connections().back();
    EXPECT_TRUE(std::regex_match(got, std::regex(c.expected))) << got;
  }
}

const std::string kWholeReply = "@PJL INFO ASSETPLATE\r\nQV04510\r\n\f";

void NetworkStatusTest::RunReplyCases(const std::vector<ReplyCase>& cases) {
  qvplat::UseMonitorDataRouter();
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
  DWORD needed = 0;
  char model[33] = {};
  ASSERT_EQ(Read(printer, "LM_SysName", model, 32, &needed), DWORD{ERROR_INVALID_PARAMETER});
  ASSERT_NE(model[0], 0);
  for (const ReplyCase& c : cases) {
    options_.replyFault = c.fault;
    device_->SetOptions(options_);
    std::vector<char> reply(8192, 0);
    needed = 0;
    EXPECT_EQ(Read(printer, "GetPJL:@PJL INFO ASSETPLATE\r\n", reply.data(), 8192, &needed), c.error)
        << static_cast<int>(c.fault);
    EXPECT_EQ(needed, 4u);
    const std::string got(reply.data());
    EXPECT_EQ(got.size(), c.length) << static_cast<int>(c.fault);
    EXPECT_EQ(got.substr(0, c.reply.size()), c.reply) << static_cast<int>(c.fault);
  }
  char after[33] = {};
  EXPECT_EQ(Read(printer, "LM_SysName", after, 32, &needed), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_STREQ(after, model);
  ClosePrinter(printer);
}

TEST_F(NetworkStatusTest, RawPortRepliesAreReadUntilWholeWithoutTheBytesAheadOfTheirEcho) {
  if (!adctest::SnmpAgent::Available()) GTEST_SKIP() << "snmpd is not installed";
  InstallNetworkPrinter();
  if (HasFatalFailure()) return;
  const std::string& full = kWholeReply;
  RunReplyCases({
      {qvhost::ReplyFault::None, full, full.size(), ERROR_INVALID_PARAMETER},
      // The printer's bytes ahead of the reply are no part of it.
      {qvhost::ReplyFault::Garbage, full, full.size(), ERROR_INVALID_PARAMETER},
      // A byte a send: read until the form feed, not just the first byte.
      {qvhost::ReplyFault::OneByte, full, full.size(), ERROR_INVALID_PARAMETER},
      // 1 MiB: the reply stops at the output (one byte kept for the
      // terminator), the rest is dropped.
      {qvhost::ReplyFault::Huge, "@PJL INFO ASSETPLATE\r\nQV04510\r\nxxxx", 8191, ERROR_INVALID_PARAMETER},
      {qvhost::ReplyFault::None, full, full.size(), ERROR_INVALID_PARAMETER},
  });
}

TEST_F(NetworkStatusTest, RawPortRepliesCutMissingOrForeignGiveWhatCameOrWhyNothingDid) {
  if (!adctest::SnmpAgent::Available()) GTEST_SKIP() << "snmpd is not installed";
  InstallNetworkPrinter(false);
  if (HasFatalFailure()) return;
  // The socket code of a closed connection (the platform's socket header
  // cannot be included beside snmpd's).
  constexpr DWORD kClosed = 10054;
  const std::string& full = kWholeReply;
  RunReplyCases({
      // Cut and closed: what came, at once.
      {qvhost::ReplyFault::Cut, full.substr(0, full.size() / 2), full.size() / 2, ERROR_INVALID_PARAMETER},
      {qvhost::ReplyFault::CloseEarly, "", 0, kClosed},
      // Bytes that never echo the query are handed over as they came.
      {qvhost::ReplyFault::Noise, std::string(64, 'z'), 8191, ERROR_INVALID_PARAMETER},
  });
}

// Jobs back to back with the short cycle: now and then the poller reads
// the job table, finds the job before done and ends while the next job
// waits for the port (a job in five or six, so the run has four). A job
// that waited through that last cycle is followed by the same poller: it
// goes with its header and is reported printed when the table says so.
TEST_F(NetworkStatusTest, JobsBackToBackEachGetTheHeaderWhileThePollerEnds) {
  if (!adctest::SnmpAgent::Available()) GTEST_SKIP() << "snmpd is not installed";
  prntest::SetMonitorPollInterval();
  InstallNetworkPrinter(false);
  if (HasFatalFailure()) return;
  const std::string data = "%!PS\nshowpage\n";
  const std::regex header("\x1B%-12345X@PJL SET JOBATTR=\"@JCID=[0-9A-F]{32}\"\r\n%!PS\nshowpage\n");
  std::vector<DWORD> ids;
  for (size_t job = 1; job <= 4; ++job) {
    ids.push_back(Spool(data));
    qvplat::DespoolResult result;
    ASSERT_TRUE(qvplat::DespoolJob(kPrinter, ids.back(), {}, &result)) << result.error;
    ASSERT_EQ(WaitForConnections(job).size(), job);
    EXPECT_TRUE(std::regex_match(device_->Connections().back(), header))
        << "job " << job << ": " << device_->Connections().back();
  }
  for (const DWORD id : ids) EXPECT_TRUE(WaitFor([&] { return (JobStatus(id) & JOB_STATUS_PRINTED) != 0; }, 20));
}

TEST_F(NetworkStatusTest, AJobStartingWhileTheJobWatcherRunsIsFollowedByItsOwnPoller) {
  if (!adctest::SnmpAgent::Available()) GTEST_SKIP() << "snmpd is not installed";
  prntest::SetMonitorPollInterval();
  InstallNetworkPrinter(false);
  if (HasFatalFailure()) return;
  const std::string data = "%!PS\nshowpage\n";
  // A first job binds the printer's node.
  const DWORD first = Spool(data);
  qvplat::DespoolResult result;
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, first, {}, &result)) << result.error;
  ASSERT_TRUE(WaitFor([&] { return (JobStatus(first) & JOB_STATUS_PRINTED) != 0; }, 20));

  // A job waits for the port; the status tools' job event starts the job
  // watcher once the first job's poller has ended (bit 0x10 of
  // "PrinterExtStatus": a status thread runs).
  const DWORD second = Spool(data);
  qvplat::spooler::SetJobState(second, 0, JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE, nullptr);
  HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, "Global\\QVSM:JOBEVENT:QV USB");
  ASSERT_NE(event, nullptr);
  const bool watching = WaitFor(
      [&] {
        SetEvent(event);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return (PublishedExtStatus() & 0x10) != 0;
      },
      40);
  CloseHandle(event);
  ASSERT_TRUE(watching);

  // The job takes the port from the watcher and is followed by its own
  // poller: held at the printer, it is not reported printed at the end of
  // its data, and is once the printer's job table says so.
  device_->HoldJobEnd(true);
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, second, {}, &result)) << result.error;
  EXPECT_FALSE(result.printed);
  WaitThreeCycles();
  EXPECT_FALSE(JobStatus(second) & JOB_STATUS_PRINTED);
  device_->HoldJobEnd(false);
  EXPECT_TRUE(WaitFor([&] { return (JobStatus(second) & JOB_STATUS_PRINTED) != 0; }, 20));
  ASSERT_EQ(WaitForConnections(2).size(), 2u);
  const std::regex header("\x1B%-12345X@PJL SET JOBATTR=\"@JCID=[0-9A-F]{32}\"\r\n%!PS\nshowpage\n");
  EXPECT_TRUE(std::regex_match(device_->Connections()[1], header)) << device_->Connections()[1];
}

}  // namespace
