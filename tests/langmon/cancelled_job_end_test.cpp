// The end of document of a job deleted at the spooler while it was being
// sent: it waits, in rounds, for the device to report the job's end (a
// host cancel, an idle device), never past its bound, and the device-status
// rules take an idle report during a job only while it waits.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "langmon/lmport.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/testhooks.h"
#include "tests/langmon/monitored_printer.h"
#include "tests/langmon/scripted_monitor_fixture.h"

namespace prntest {
namespace {

TEST(CancelledJobEndRulesTest, AnIdleReportDuringAJobCountsOnlyWhileTheEndOfDocumentWaits) {
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB007", u"P");
  ASSERT_NE(port, nullptr);
  struct Case {
    DWORD state, status;
    DWORD reported;
  };
  const Case cases[] = {
      {0, 58, 1},                                          // idle between jobs
      {qvlm::JobStarted, 58, 0},                           // idle during a job the device has not got yet
      {qvlm::JobStarted | qvlm::EndDocWaiting, 58, 1},     // the wait takes it
      {qvlm::JobStarted | qvlm::EndDocWaiting, 49, 1},
      {qvlm::JobStarted | qvlm::EndDocWaiting, 46, 0},     // still printing
      {qvlm::JobStarted | qvlm::EndDocWaiting, 7, 1},      // the device says the job is over
  };
  for (const Case& c : cases) {
    port->state = c.state;
    port->jobEndReported = 0;
    qvlm::ApplyDeviceStatusRules(port, c.status, 0);
    EXPECT_EQ(port->jobEndReported, c.reported) << std::hex << c.state << " " << std::dec << c.status;
  }
  port->state = 0;
  qvlm::FreePortRecord(port);
}

// Over the scripted port with the test clock: the rounds and the bound.
class CancelledJobEndScriptedTest : public ScriptedMonitorTest {
 protected:
  qvlm::PortRecord* Port() { return static_cast<qvlm::PortRecord*>(port_); }
  // Starts a job, writes some of it and deletes it at the spooler.
  DWORD StartDeletedJob() {
    const DWORD id = Queue(std::string(100, 'x'));
    EXPECT_TRUE(StartDoc(id));
    EXPECT_TRUE(WriteAll("%!PS\n"));
    HANDLE printer = nullptr;
    OpenPrinterW(kPrinter, &printer, nullptr);
    EXPECT_TRUE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE));
    ClosePrinter(printer);
    return id;
  }
};

TEST_F(CancelledJobEndScriptedTest, TheWaitEndsAtItsBoundOrAtOnceWhenNothingCanReportTheEnd) {
  struct Case {
    DWORD state;          // what the port shows while the end of document runs
    DWORD atLeast, below;  // the test clock's advance
  };
  // A poller that never hears of the end: rounds of 4 s up to 60 s. No
  // poller, or a busy device: the reset's pause only.
  const Case cases[] = {{qvlm::PollerRunning, 60000, 70000}, {0, 1000, 4000},
                        {qvlm::PollerRunning | qvlm::DeviceBusy, 1000, 4000}};
  for (const Case& c : cases) {
    const DWORD id = StartDeletedJob();
    Port()->state |= c.state;
    const DWORD before = GetTickCount();
    SetLastError(0);
    EXPECT_FALSE(qvlm::LmEndDocPort(port_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    const DWORD passed = GetTickCount() - before;
    EXPECT_GE(passed, c.atLeast) << std::hex << c.state;
    EXPECT_LT(passed, c.below) << std::hex << c.state;
    EXPECT_FALSE(Port()->state & qvlm::EndDocWaiting);
    EXPECT_FALSE(JobStatus(id) & JOB_STATUS_PRINTED);
    Port()->state &= ~(qvlm::PollerRunning | qvlm::DeviceBusy);
  }
}

// Against the virtual printer on a USB port, with its poller. The real
// clock: under the test clock the rounds would pass before the poller has
// exchanged a message with the device.
using CancelledJobEndDeviceTest = UsbMonitoredPortTest;

TEST_F(CancelledJobEndDeviceTest, AHostCancelFromTheDeviceEndsTheWait) {
  const std::string uel = "\x1B%-12345X";
  const std::string data = uel + "@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;first part";
  const DWORD id = Spool(data);
  qvplat::spooler::SetJobState(id, JOB_STATUS_PRINTING, JOB_STATUS_PRINTED, nullptr);
  std::u16string doc = u"Report", printer = kPrinter;
  DOC_INFO_1W info{doc.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
  ASSERT_TRUE(qvlm::LmStartDocPort(port_, printer.data(), id, 1, reinterpret_cast<LPBYTE>(&info)));
  size_t offset = 0;
  for (int calls = 0; offset < data.size() && calls < 100; ++calls) {
    DWORD written = 0;
    ASSERT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(const_cast<char*>(data.data() + offset)),
                                  static_cast<DWORD>(data.size() - offset), &written));
    offset += written;
  }
  HANDLE handle = nullptr;
  OpenPrinterW(kPrinter, &handle, nullptr);
  ASSERT_TRUE(SetJobW(handle, id, 0, nullptr, JOB_CONTROL_DELETE));
  ClosePrinter(handle);
  // The device stays busy with the job (it never got its end) until it
  // reports the host's cancel, which it sends once the wait has begun.
  std::atomic<bool> sent{false}, done{false};
  std::thread device([&] {
    while (!done && !(Port()->state & qvlm::EndDocWaiting)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done) return;
    device_->QueueReplies("@PJL USTATUS JOB\r\nCANCELED\r\nRESULT=HOST_CANCELED\r\n\f");
    sent = true;
  });
  SetLastError(0);
  const BOOL ended = qvlm::LmEndDocPort(port_);
  const DWORD error = GetLastError();
  done = true;
  device.join();
  EXPECT_TRUE(sent);
  EXPECT_FALSE(ended);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  // The wait ended on the device's report, and the job was never printed.
  EXPECT_EQ(Port()->jobEndReported, 1u);
  EXPECT_FALSE(Port()->state & qvlm::EndDocWaiting);
  EXPECT_FALSE(JobStatus(id) & JOB_STATUS_PRINTED);
}

}  // namespace
}  // namespace prntest
