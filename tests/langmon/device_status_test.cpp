// The monitor following the virtual printer on a USB port: the job's
// progress from the device's messages, a paper jam in the spooler's port
// status, and the device's status messages switched off after the job.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/spooler/spooler_internal.h"
#include "platform/testhooks.h"
#include "tests/langmon/monitored_printer.h"

namespace prntest {
namespace {

const std::string kStatusUel = "\x1B%-12345X";

class DeviceStatusTest : public MonitoredPrinterTest {
 protected:
  static std::vector<BYTE> Record(const char16_t* name) { return StoredRecord(name); }
  DWORD RecordWord(const char16_t* name, size_t at) {
    const std::vector<BYTE> value = Record(name);
    DWORD word = 0xFFFFFFFF;
    if (value.size() >= at + 4) std::memcpy(&word, value.data() + at, 4);
    return word;
  }
  // Waits on the real clock while the monitor's threads run.
  bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }
  qvplat::SpoolerPortStatus PortStatus() {
    qvplat::SpoolerPortStatus status;
    qvplat::GetSpoolerPortStatus(u"USB002", &status);
    return status;
  }
};

TEST_F(DeviceStatusTest, JobIsPrintedWhenTheDeviceSaysSoAndAJamReachesThePortStatus) {
  qvhost::VirtualPrinterOptions options;
  options.statusBlock = true;
  Install(u"USB002", options);
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  device_->HoldJobEnd(true);
  const std::string job =
      kStatusUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nshowpage\nshowpage\nshowpage\n";
  const DWORD id = Spool(job);
  qvplat::DespoolResult result;
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, &result)) << result.error;
  EXPECT_FALSE(result.printed);

  // While the device prints: the job and its pages, and still printing at
  // the spooler.
  EXPECT_TRUE(Eventually([&] { return RecordWord(u"PrintingJobInfo2", 288) == id; }));
  EXPECT_TRUE(Eventually([&] { return RecordWord(u"PrintingJobInfo2", 292) == 3; }));
  EXPECT_FALSE(JobStatus(id) & JOB_STATUS_PRINTED);
  EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTING) << JobStatus(id);

  // The status block's values.
  const std::vector<BYTE> toner = Record(u"TonerRemain");
  EXPECT_EQ(toner, (std::vector<BYTE>{80, 70, 60, 50}));
  EXPECT_EQ(RecordWord(u"PrinterMemory", 0), 256u * 1024);
  const std::vector<BYTE> model = Record(u"PrinterModel");
  ASSERT_FALSE(model.empty());
  EXPECT_STREQ(reinterpret_cast<const char*>(model.data()), "QV Color MFP C4510 Printer");
  EXPECT_EQ(RecordWord(u"PrinterBinConfig", 0), 2u);

  // A paper jam: the port status and the printer status word.
  qvhost::DeviceState jam;
  jam.deviceCode = 100;  // status 19
  jam.jamBits = 1;
  device_->SetState(jam);
  // The spooler keeps the status and its severity as two values, written
  // one after the other: both are awaited together.
  EXPECT_TRUE(Eventually([&] {
    const qvplat::SpoolerPortStatus now = PortStatus();
    return now.status == DWORD{PORT_STATUS_PAPER_JAM} && now.severity == DWORD{PORT_STATUS_TYPE_ERROR};
  })) << PortStatus().status << " " << PortStatus().severity;
  EXPECT_TRUE(Eventually([&] { return RecordWord(u"PrinterStatus", 8) == 0x10000u; }));
  EXPECT_EQ(RecordWord(u"ErrPaperJam", 0), 1u);
  device_->SetState(qvhost::DeviceState{});
  EXPECT_TRUE(Eventually([&] { return PortStatus().status == 0; }));

  // The device ends the job: printed, and polling ends with the status
  // messages switched off once and the port status clear.
  device_->HoldJobEnd(false);
  EXPECT_TRUE(Eventually([&] { return (JobStatus(id) & JOB_STATUS_PRINTED) != 0; }));
  EXPECT_TRUE(Eventually([&] { return device_->StatusOffCount() == 1; }));
  EXPECT_TRUE(Eventually([&] { return (RecordWord(u"PrinterExtStatus", 0) & 0x10) == 0; }));
  EXPECT_EQ(device_->StatusOffCount(), 1);
  EXPECT_TRUE(Eventually([&] { return PortStatus().status == 0 && PortStatus().severity == 0; }))
      << PortStatus().status << " " << PortStatus().severity;
  qvplat::ShutdownMonitors();
  EXPECT_EQ(device_->StatusOffCount(), 1);
}

TEST_F(DeviceStatusTest, ClosingThePortEndsABusyPollerWithoutSwitchingTheMessagesOff) {
  qvhost::VirtualPrinterOptions options;
  options.statusBlock = true;
  Install(u"USB002", options);
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  device_->HoldJobEnd(true);
  const DWORD id = Spool(kStatusUel + "%!PS\nshowpage\n");
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, nullptr));
  EXPECT_TRUE(Eventually([&] { return RecordWord(u"PrintingJobInfo2", 288) == id; }));
  // The poller is still following the job when the port closes.
  EXPECT_TRUE((RecordWord(u"PrinterExtStatus", 0) & 0x10) != 0);
  qvplat::ShutdownMonitors();
  EXPECT_EQ(device_->StatusOffCount(), 0);
  EXPECT_EQ(PortStatus().status, 0u);
}

TEST_F(DeviceStatusTest, RepliesThatMisbehave) {
  // Each job is reported printed while the port is open: by the device's
  // end of the job, or, when its replies never come, by its idle status a
  // while after the end of document.
  struct Case {
    qvhost::ReplyFault fault;
    const char* display;  // null: no panel text
  } cases[] = {
      {qvhost::ReplyFault::OneByte, "Ready"},   {qvhost::ReplyFault::Garbage, "Ready"},
      {qvhost::ReplyFault::LongDisplay, nullptr}, {qvhost::ReplyFault::NoFormFeed, nullptr},
      {qvhost::ReplyFault::Silent, nullptr},
  };
  qvhost::VirtualPrinterOptions options;
  options.statusBlock = true;
  Install(u"USB002", options);
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  for (const Case& c : cases) {
    const int fault = static_cast<int>(c.fault);
    options.replyFault = c.fault;
    device_->SetOptions(options);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV\\Status Monitor\\Records\\QV USB");
    const DWORD id = Spool(kStatusUel + "%!PS\nshowpage\nshowpage\n");
    ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, nullptr)) << fault;
    EXPECT_TRUE(Eventually([&] { return (JobStatus(id) & JOB_STATUS_PRINTED) != 0; })) << fault;
    qvplat::ShutdownMonitors();
    EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTED) << fault;
    const std::vector<BYTE> display = Record(u"PrinterDisplay");
    if (c.display) {
      ASSERT_EQ(display.size(), 132u) << fault;
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(display.data() + 4), 5), u"Ready") << fault;
    } else if (display.size() == 132) {
      EXPECT_NE(display[4], 'x') << fault;
    }
  }
}

TEST_F(DeviceStatusTest, GhostscriptCountsAndRendersThePages) {
  const qvhost::RenderResult counted = qvhost::RunGhostscript("%!PS\nshowpage\nshowpage\n", "", "03AB");
  if (!counted.ran) GTEST_SKIP() << "Ghostscript is not installed";
  EXPECT_EQ(counted.pages, 2);
  EXPECT_FALSE(counted.error);
  EXPECT_TRUE(qvhost::RunGhostscript("%!PS\nnosuchoperator\nshowpage\n", "", "03AB").error);
  const std::string folder = Root() + "/render";
  std::filesystem::create_directories(folder);
  const qvhost::RenderResult rendered =
      qvhost::RunGhostscript("%!PS\n/Helvetica findfont 20 scalefont setfont 72 72 moveto (One) show showpage\n"
                             "72 72 moveto (Two) show showpage\n",
                             folder, "03AB;rm -rf x");
  EXPECT_EQ(rendered.pages, 2);
  EXPECT_TRUE(std::filesystem::exists(folder + "/03AB-1.png"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/03AB-2.png"));
}

TEST_F(DeviceStatusTest, DeviceWithoutStatusBlockStillHasTheJobReportedAtItsEnd) {
  Install(u"USB002");
  const DWORD id = Spool(kStatusUel + "%!PS\nshowpage\n");
  qvplat::DespoolResult result;
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, &result)) << result.error;
  EXPECT_TRUE(result.printed);
  EXPECT_EQ(device_->StatusOffCount(), 0);
}

using StatusThreadMarkTest = UsbMonitoredPortTest;

// The mark of a running status thread ("PrinterExtStatus" 0x10) is
// queued for publication as the job starts its poller, not later from the
// new thread: a host that keeps the port open until the mark goes (prnhost
// send) saw a short job reported printed before the thread had marked it,
// closed the port, and the device's status messages were never switched
// off.
TEST_F(StatusThreadMarkTest, IsPublishedWhenTheJobStartsItsPoller) {
  device_->HoldJobEnd(true);
  const DWORD id = Spool(kStatusUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nshowpage\n");
  qvplat::spooler::SetJobState(id, JOB_STATUS_PRINTING, JOB_STATUS_PRINTED, nullptr);
  std::u16string doc = u"Report", printer = kPrinter;
  DOC_INFO_1W info{doc.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
  ASSERT_TRUE(qvlm::LmStartDocPort(port_, printer.data(), id, 1, reinterpret_cast<LPBYTE>(&info)));
  // What the start queued has reached the manager (a thread that was
  // sending the queue when the start let the lock go sends it).
  auto settled = [&] {
    qvlm::EnterMonitorLock(Port());
    const bool done = !Port()->outboxHead && !Port()->outboxFlusher;
    qvlm::LeaveMonitorLock(Port());
    return done;
  };
  for (int i = 0; i < 20000 && !settled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::vector<BYTE> ext = StoredRecord(u"PrinterExtStatus");
  ASSERT_EQ(ext.size(), 4u);
  EXPECT_NE(ext[0] & 0x10, 0) << static_cast<int>(ext[0]);
  EXPECT_TRUE(Port()->state & qvlm::PollerThread);
  EXPECT_TRUE(qvlm::LmEndDocPort(port_));
  device_->HoldJobEnd(false);
}

}  // namespace
}  // namespace prntest
