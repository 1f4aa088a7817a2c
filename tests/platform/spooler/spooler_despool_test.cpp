// Despooling kept jobs through the TCP port monitor to a printer on
// 127.0.0.1: only whole jobs go out, one despooler a job and one job a port
// across processes, the jobs of a process that died are settled, and the
// despool's time limit bounds a printer that stops reading.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "platform/spooler/spooler_internal.h"
#include "tests/platform/spooler/spooler_fixture.h"
#include "tests/support/loopback_printer.h"

namespace prntest {
namespace {

class DespoolTest : public SpoolerTest {
 public:
  static constexpr const WCHAR* kLocalPrinter = u"Loopback Printer";

  // A printer whose raw TCP port leads to `printer`.
  void UsePrinter(const LoopbackPrinter& printer) {
    qvplat::SpoolerPort port;
    port.name = u"IP_127.0.0.1_" + qvplat::FromUtf8(std::to_string(printer.Port()));
    port.address = u"127.0.0.1";
    port.portNumber = static_cast<DWORD>(printer.Port());
    ASSERT_TRUE(qvplat::AddSpoolerPort(port)) << GetLastError();
    PRINTER_INFO_2W info = {};
    info.pPrinterName = const_cast<LPWSTR>(kLocalPrinter);
    info.pPortName = port.name.data();
    info.pDriverName = const_cast<LPWSTR>(kDriver);
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    info.Attributes = PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
    printer_ = Open(0, kLocalPrinter);
    ASSERT_NE(printer_, nullptr);
  }

  DWORD StartJob(const std::string& bytes) {
    DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Report"), nullptr, nullptr};
    const DWORD id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(printer_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written));
    return id;
  }
  DWORD Spool(const std::string& bytes) {
    const DWORD id = StartJob(bytes);
    EXPECT_TRUE(EndDocPrinter(printer_));
    return id;
  }
  DWORD Status(DWORD id, std::u16string* text = nullptr) {
    DWORD needed = 0;
    GetJobW(printer_, id, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!needed || !GetJobW(printer_, id, 1, buffer.data(), needed, &needed)) return JOB_STATUS_DELETED;
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    if (text) *text = info->pStatus ? info->pStatus : u"";
    return info->Status;
  }
  DWORD JobsOfPrinter() {
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer_, 2, buffer.data(), needed, &needed)) return 0xFFFFFFFF;
    return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->cJobs;
  }
  static qvplat::DespoolOptions Within(DWORD ms) {
    qvplat::DespoolOptions options;
    options.timeLimitMs = ms;
    return options;
  }
  // A child process that despools the job to a printer that reads nothing
  // and stays in the despool; the parent goes on once the job is printing.
  pid_t DespoolInChild(DWORD id) {
    const pid_t child = fork();
    if (child == 0) {
      qvplat::DespoolJob(kLocalPrinter, id, Within(30000), nullptr);
      _exit(0);
    }
    for (int i = 0; i < 500 && !(Status(id) & JOB_STATUS_PRINTING); ++i) usleep(10000);
    EXPECT_TRUE(Status(id) & JOB_STATUS_PRINTING);
    return child;
  }
  static void Kill(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }

  HANDLE printer_ = nullptr;
};

TEST_F(DespoolTest, OnlyAWholeJobIsSent) {
  LoopbackPrinter printer(true);
  UsePrinter(printer);
  if (HasFatalFailure()) return;
  struct Case {
    const char* name;
    std::function<DWORD(DespoolTest&)> make;
    const char16_t* reason;
  };
  const Case cases[] = {
      {"still spooling", [](DespoolTest& t) { return t.StartJob("%!PS\n(half"); }, u"the job is still being spooled"},
      {"spool file gone",
       [](DespoolTest& t) {
         const DWORD id = t.Spool("%!PS\nshowpage\n");
         ::unlink(qvplat::HostPath(qvplat::SpoolFilePath(id)).c_str());
         return id;
       },
       u"its spool file is missing"},
      {"spool file cut short",
       [](DespoolTest& t) {
         const DWORD id = t.Spool("%!PS\nshowpage\n");
         EXPECT_EQ(::truncate(qvplat::HostPath(qvplat::SpoolFilePath(id)).c_str(), 5), 0);
         return id;
       },
       u"its spool file holds 5 of its 14 bytes"},
      {"spooled with an error",
       [](DespoolTest& t) {
         const DWORD id = t.Spool("%!PS\nshowpage\n");
         qvplat::spooler::SetJobState(id, JOB_STATUS_ERROR, JOB_STATUS_COMPLETE | JOB_STATUS_PRINTED, nullptr);
         return id;
       },
       u"the job was not spooled whole"},
  };
  for (const Case& c : cases) {
    const DWORD id = c.make(*this);
    qvplat::DespoolResult result;
    EXPECT_FALSE(qvplat::DespoolJob(kLocalPrinter, id, Within(2000), &result)) << c.name;
    EXPECT_TRUE(result.refused) << c.name;
    EXPECT_EQ(result.statusText, c.reason) << c.name;
    EXPECT_EQ(result.bytesSent, 0u) << c.name;
    AbortPrinter(printer_);
  }
  EXPECT_EQ(printer.Connections(), 0);
  // A whole job goes out, the bytes recorded and no more.
  const DWORD id = Spool("%!PS\nshowpage\n");
  qvplat::DespoolResult result;
  EXPECT_TRUE(qvplat::DespoolJob(kLocalPrinter, id, Within(5000), &result)) << Narrow(result.statusText);
  EXPECT_EQ(result.bytesSent, 14u);
  EXPECT_TRUE(Status(id) & JOB_STATUS_PRINTED);
}

TEST_F(DespoolTest, AJobWhoseWriterEndedWithoutClosingItGoesAway) {
  LoopbackPrinter printer(true);
  UsePrinter(printer);
  if (HasFatalFailure()) return;
  // Aborted in this process: nothing is left of it.
  const DWORD aborted = StartJob("partial");
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_EQ(Status(aborted), DWORD{JOB_STATUS_DELETED});
  // Killed while it spools in another process.
  const pid_t child = fork();
  if (child == 0) {
    StartJob("%!PS\n(half a job");
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The first listing settles the orphan, and the printer's count with it.
  DWORD needed = 0, count = 0;
  EXPECT_TRUE(EnumJobsW(printer_, 0, 100, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(JobsOfPrinter(), 0u);
  for (DWORD id : {aborted, aborted + 1}) {
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(qvplat::HostPath(qvplat::SpoolFilePath(id)), ec)) << id;
  }
}

TEST_F(DespoolTest, OneDespoolerAJobAndOneJobAPortAcrossProcesses) {
  LoopbackPrinter printer(false);
  UsePrinter(printer);
  if (HasFatalFailure()) return;
  const DWORD first = Spool("%!PS\n(first) show showpage\n");
  const DWORD second = Spool("%!PS\n(second) show showpage\n");
  const pid_t child = DespoolInChild(first);
  qvplat::DespoolResult result;
  EXPECT_FALSE(qvplat::DespoolJob(kLocalPrinter, first, Within(2000), &result));
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_BUSY));
  EXPECT_EQ(Narrow(result.statusText), "job " + std::to_string(first) + " is being printed");
  // The other job of the port waits for the port, here longer than allowed.
  EXPECT_FALSE(qvplat::DespoolJob(kLocalPrinter, second, Within(300), &result));
  EXPECT_FALSE(result.refused);
  EXPECT_EQ(result.bytesSent, 0u);
  EXPECT_EQ(printer.Connections(), 1);
  EXPECT_FALSE(Status(second) & JOB_STATUS_PRINTING);
  Kill(child);
}

TEST_F(DespoolTest, AJobWhoseDespoolerDiedIsMarkedInterruptedAndCanBeSentAgain) {
  LoopbackPrinter silent(false);
  UsePrinter(silent);
  if (HasFatalFailure()) return;
  const DWORD id = Spool("%!PS\nshowpage\n");
  Kill(DespoolInChild(id));
  std::u16string text;
  const DWORD status = Status(id, &text);
  EXPECT_FALSE(status & JOB_STATUS_PRINTING) << status;
  EXPECT_TRUE(status & JOB_STATUS_ERROR) << status;
  EXPECT_EQ(text, qvplat::spooler::kInterruptedText);
  // The interrupted job can be deleted, and sent again.
  qvplat::DespoolResult result;
  EXPECT_FALSE(qvplat::DespoolJob(kLocalPrinter, id, Within(300), &result));
  EXPECT_FALSE(result.refused) << Narrow(result.statusText);
  EXPECT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(Status(id), DWORD{JOB_STATUS_DELETED});
}

// A job sent again after its despooler died is first offered to the
// caller's check of the printer: one the printer has printed is recorded
// printed and not sent; other jobs are never offered.
TEST_F(DespoolTest, AnInterruptedJobThePrinterHasPrintedIsNotSentAgain) {
  LoopbackPrinter silent(false);
  UsePrinter(silent);
  if (HasFatalFailure()) return;
  std::vector<std::pair<DWORD, std::u16string>> asked;
  bool answer = true;
  qvplat::DespoolOptions options = Within(300);
  options.printedOnDevice = [&](DWORD job, const std::u16string& port) {
    asked.emplace_back(job, port);
    return answer;
  };
  // The printer counts a connection once it has accepted it.
  auto connections = [&](int count) {
    for (int i = 0; i < 200 && silent.Connections() < count; ++i) usleep(10000);
    return silent.Connections();
  };
  const DWORD fresh = Spool("%!PS\nshowpage\n");
  qvplat::DespoolResult result;
  EXPECT_FALSE(qvplat::DespoolJob(kLocalPrinter, fresh, options, &result));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(connections(1), 1);

  const DWORD id = Spool("%!PS\nshowpage\n");
  Kill(DespoolInChild(id));
  ASSERT_EQ(connections(2), 2);
  answer = false;
  EXPECT_FALSE(qvplat::DespoolJob(kLocalPrinter, id, options, &result));
  EXPECT_FALSE(result.doneOnPrinter);
  EXPECT_EQ(connections(3), 3);
  // Failed again, and no longer interrupted: not offered.
  EXPECT_FALSE(qvplat::DespoolJob(kLocalPrinter, id, options, &result));
  EXPECT_EQ(asked.size(), 1u);

  const DWORD again = Spool("%!PS\nshowpage\n");
  Kill(DespoolInChild(again));
  answer = true;
  const int before = connections(5);
  EXPECT_TRUE(qvplat::DespoolJob(kLocalPrinter, again, options, &result)) << Narrow(result.statusText);
  EXPECT_TRUE(result.printed);
  EXPECT_TRUE(result.doneOnPrinter);
  EXPECT_EQ(result.bytesSent, 0u);
  EXPECT_EQ(silent.Connections(), before);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].first, again);
  EXPECT_EQ(asked[1].second, u"IP_127.0.0.1_" + qvplat::FromUtf8(std::to_string(silent.Port())));
  std::u16string text;
  EXPECT_EQ(Status(again, &text), DWORD{JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE});
  EXPECT_EQ(text, qvplat::kJobDoneOnPrinterText);
}

TEST_F(DespoolTest, ThePrinterThatStopsReadingEndsTheDespoolAtItsTimeLimit) {
  LoopbackPrinter silent(false);
  UsePrinter(silent);
  if (HasFatalFailure()) return;
  // A job the socket's buffers take whole waits for the printer's end of the
  // connection; a large one for room to send.
  for (const size_t size : {size_t{14}, size_t{48} << 20}) {
    const DWORD id = Spool(std::string(size, 'x'));
    const auto start = std::chrono::steady_clock::now();
    qvplat::DespoolResult result;
    EXPECT_FALSE(qvplat::DespoolJob(kLocalPrinter, id, Within(700), &result)) << size;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(3000)) << size;
    EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_TIMEOUT)) << size;
    EXPECT_EQ(result.statusText, qvplat::spooler::kStoppedTakingDataText) << size;
    EXPECT_TRUE(Status(id) & JOB_STATUS_ERROR) << size;
  }
}

}  // namespace
}  // namespace prntest
