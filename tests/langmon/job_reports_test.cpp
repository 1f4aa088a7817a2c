// What the spooler is told at a job's end when the header did not go out or
// nothing was written, a header the device takes in pieces, and the pauses
// before the spooler writes again to a busy device: over the scripted port
// monitor and against the virtual printer on a USB port, on the test clock.
#include <chrono>
#include <regex>
#include <thread>

#include "langmon/lmport.h"
#include "platform/testhooks.h"
#include "tests/langmon/monitored_printer.h"
#include "tests/langmon/scripted_monitor_fixture.h"

namespace prntest {
namespace {

const std::string kReportsUel = "\x1B%-12345X";
const char kReportsHeader[] =
    "\x1B%-12345X@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO STATUS\r\n"
    "@PJL JOB NAME=\"[0-9A-F]{24}\"\r\n";
const char kReportsTrailer[] = "@PJL EOJ NAME=\"[0-9A-F]{24}\"\r\n\x1B%-12345X";

using JobReportsTest = ScriptedMonitorTest;

qvlm::PortRecord* Record(HANDLE port) { return static_cast<qvlm::PortRecord*>(port); }

TEST_F(JobReportsTest, ManagedJobWithoutHeaderOrWithoutDataLeavesNothingQueued) {
  struct Case {
    const char* what;
    bool write;
  } cases[] = {{"the device turned out another model before the header", true}, {"nothing written", false}};
  for (const Case& c : cases) {
    Scripted().identifier = "MFG:QV;MDL:Color MFP C4510;CMD:PJL;";
    Scripted().written.clear();
    const std::string data = "%!PS\n";
    const DWORD id = Queue(data);
    ASSERT_TRUE(StartDoc(id)) << c.what;
    ASSERT_NE(Record(port_)->jobsHead, nullptr) << c.what;
    EXPECT_TRUE(qvlm::ReadPrinterStatus(Record(port_)).word[2] & 8) << c.what;  // a job in progress
    if (c.write) {
      Scripted().identifier = "MFG:QV;MDL:Color MFP C4520;";
      ASSERT_TRUE(WriteAll(data)) << c.what;
    }
    ASSERT_TRUE(qvlm::LmEndDocPort(port_)) << c.what;
    EXPECT_EQ(Scripted().written, c.write ? data : "") << c.what;
    EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTED) << c.what;
    EXPECT_EQ(Record(port_)->jobsHead, nullptr) << c.what;
    EXPECT_FALSE(qvlm::ReadPrinterStatus(Record(port_)).word[2] & 8) << c.what;
  }
}

TEST_F(JobReportsTest, HeaderTakenInPiecesGoesOutWholeBeforeTheData) {
  const std::string body = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n" + std::string(100, 'x') + "\n";
  const DWORD id = Queue(kReportsUel + body);
  ASSERT_TRUE(StartDoc(id));
  Scripted().takeAtMost = 7;
  // The spooler hears of nothing written until the header is all out, and
  // then of the job's own universal exit.
  std::string data = kReportsUel + body;
  DWORD written = 1;
  ASSERT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()),
                                &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(Scripted().written.size(), 7u);
  ASSERT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()),
                                &written));
  EXPECT_EQ(written, 9u);
  ASSERT_TRUE(WriteAll(body));
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  const std::regex expected(std::string(kReportsHeader) + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nx{100}\n" +
                            kReportsTrailer);
  EXPECT_TRUE(std::regex_match(Scripted().written, expected)) << Scripted().written;
  EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTED);
}

TEST_F(JobReportsTest, BusyUsbDeviceIsGivenTimeBeforeTheSpoolerWritesAgain) {
  const std::string data = "%!PS\n";
  const DWORD id = Queue(data);
  ASSERT_TRUE(StartDoc(id));
  Scripted().identifierFails = TRUE;
  auto write = [&](DWORD* elapsed) {
    std::string copy = data;
    DWORD written = 0;
    const DWORD start = GetTickCount();
    EXPECT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(copy.data()), 5, &written));
    *elapsed = GetTickCount() - start;
    return written;
  };
  DWORD elapsed = 0;
  // The header's refresh finds the device silent: three attempts a second
  // apart, then nothing written.
  EXPECT_EQ(write(&elapsed), 0u);
  EXPECT_EQ(elapsed, 2000u);
  EXPECT_TRUE(Record(port_)->state & qvlm::DeviceBusy);
  // Busy: 4 s, the refresh (still silent), 10 s.
  EXPECT_EQ(write(&elapsed), 0u);
  EXPECT_EQ(elapsed, 4000u + 2000u + 10000u);
  // The device answers again at the refresh; the spooler still waits 10 s.
  Scripted().identifierFails = FALSE;
  EXPECT_EQ(write(&elapsed), 0u);
  EXPECT_EQ(elapsed, 14000u);
  EXPECT_FALSE(Record(port_)->state & qvlm::DeviceBusy);
  EXPECT_EQ(Scripted().written, "");
  EXPECT_EQ(write(&elapsed), 5u);
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  const std::regex expected(std::string(kReportsHeader) + "%!PS\n" + kReportsTrailer);
  EXPECT_TRUE(std::regex_match(Scripted().written, expected)) << Scripted().written;
  EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTED);
}

class BusyDeviceTest : public MonitoredPrinterTest {};

TEST_F(BusyDeviceTest, DeviceSilentDuringAJobGetsItWholeOnceItAnswersAgain) {
  Install(u"USB002");
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  const std::string job = kReportsUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nshowpage\n";
  qvplat::DespoolOptions options;
  options.timeLimitMs = 120000;  // the real clock's
  qvplat::DespoolResult result;
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, Spool(job), options, &result)) << result.error;

  // The device stops answering its identifier as the next job starts, and
  // answers again after a while of the spooler's retries.
  const DWORD id = Spool(job);
  qvhost::VirtualPrinterOptions silent;
  silent.noIdentifier = true;
  device_->SetOptions(silent);
  const DWORD start = GetTickCount();
  std::thread despool([&] { qvplat::DespoolJob(kPrinter, id, options, &result); });
  // Until the despooling thread's pauses have moved the test clock on; the
  // 60 s on the real clock only end a run in which it stopped.
  for (int i = 0; i < 12000 && GetTickCount() - start < 40000; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(GetTickCount() - start, 40000u);  // the pauses, on the test clock
  EXPECT_FALSE(JobStatus(id) & (JOB_STATUS_PRINTED | JOB_STATUS_DELETING));
  device_->SetOptions(qvhost::VirtualPrinterOptions{});
  despool.join();
  EXPECT_TRUE(result.printed) << qvplat::ToUtf8(result.statusText);
  EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTED);

  // Both jobs reached the device whole, each once.
  qvplat::ShutdownMonitors();  // closes the USB link
  const std::vector<std::string> connections = WaitForConnections(1);
  ASSERT_EQ(connections.size(), 1u);
  const std::string wrapped = std::string(kReportsHeader) + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nshowpage\n" +
                              kReportsTrailer;
  EXPECT_TRUE(std::regex_match(connections[0], std::regex(wrapped + wrapped))) << connections[0];
}

TEST_F(BusyDeviceTest, PrintingPriorityRaisesTheSpoolerThreadForTheJob) {
  Install(u"USB002");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          (std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\") + kMonitor).c_str(),
                          0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  const DWORD raised = THREAD_PRIORITY_HIGHEST;
  ASSERT_EQ(RegSetValueExW(key, u"PrintingPriority", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&raised), 4),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // The device takes nothing for a while: the job's spooler thread is seen
  // with the raised priority, and has its own back after the job.
  qvhost::VirtualPrinterOptions stalled;
  stalled.takeNothing = true;
  device_->SetOptions(stalled);
  struct Run {
    DWORD id;
    int after = 99;
    bool printed = false;
  } run{Spool(kReportsUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nshowpage\n")};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        auto* r = static_cast<Run*>(parameter);
        qvplat::DespoolResult result;
        r->printed = qvplat::DespoolJob(kPrinter, r->id, {}, &result) && result.printed;
        r->after = GetThreadPriority(GetCurrentThread());
        return 0;
      },
      &run, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  bool seen = false;
  for (int i = 0; i < 4000 && !seen; ++i) {
    seen = GetThreadPriority(thread) == THREAD_PRIORITY_HIGHEST;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(seen);
  device_->SetOptions(qvhost::VirtualPrinterOptions{});
  EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_TRUE(run.printed);
  EXPECT_EQ(run.after, THREAD_PRIORITY_NORMAL);
}

}  // namespace
}  // namespace prntest
