// The job calls of the monitor over a scripted port monitor: what reaches
// the port, what the spooler is told, and the faults of a job's end.
#include <cstring>
#include <regex>

#include "langmon/lmport.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/testhooks.h"
#include "platform/winsock.h"
#include "tests/langmon/monitored_printer.h"
#include "tests/langmon/scripted_monitor_fixture.h"
#include "tests/support/entry_tables.h"

namespace prntest {
namespace {

// Held as a std::string so that job data and expected output can be built from it with plain
// concatenation.
const std::string kDataPathUel = entry::kUel;
using entry::kUsbHeader;

using DataPathTest = ScriptedMonitorTest;

// Follows one managed job from start to printed. The job's leading universal exit is taken in a
// call of its own, the body follows, and the end of document adds the end-of-job line and a
// closing universal exit.
TEST_F(DataPathTest, ManagedUsbJobGetsHeaderAndTrailerAndIsReportedPrinted) {
  const std::string body = entry::kPostScriptBody;
  const DWORD id = Queue(kDataPathUel + body);
  ASSERT_TRUE(StartDoc(id));
  DWORD written = 0;
  std::string data = kDataPathUel + body;
  ASSERT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()),
                                &written));
  // The call succeeds but takes only part of the buffer: 9 bytes are ESC plus %-12345X. A caller
  // must offer the rest again from the returned count, as WriteAll(body) does next.
  EXPECT_EQ(written, 9u);  // the job's own universal exit
  ASSERT_TRUE(WriteAll(body));
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  const std::regex expected(std::string(kUsbHeader) + "@PJL JOB NAME=\"([0-9A-F]{24})\"\r\n" +
                            "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n@PJL EOJ NAME=\"([0-9A-F]{24})\"\r\n" + kDataPathUel);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(Scripted().written, match, expected)) << Scripted().written;
  // The pattern only proves that both names are 24 hex digits; the device can pair the job's start
  // and end only if they are equal.
  EXPECT_EQ(match[1], match[2]);
  EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTED);
}

// A device that answers, but no longer as a model the monitor wraps, is not
// ready: the job goes without a header, and so keeps its own universal exit.
TEST_F(DataPathTest, JobWithoutHeaderKeepsItsOwnUniversalExit) {
  const std::string data = kDataPathUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n";
  const DWORD id = Queue(data);
  ASSERT_TRUE(StartDoc(id));
  // The identifier changes after the start of document, so the model is different by the time the
  // first write decides about the header.
  Scripted().identifier = "MFG:QV;MDL:Color MFP C4520;";
  DWORD written = 0;
  std::string buffer = data;
  ASSERT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(buffer.data()), static_cast<DWORD>(buffer.size()),
                                &written));
  // Without a header the whole buffer goes in one call, unlike the managed job, where the first
  // call stops after the 9 bytes of the universal exit.
  EXPECT_EQ(written, data.size());
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  EXPECT_EQ(Scripted().written.substr(0, data.size()), data) << Scripted().written;
}

// The document name carries a quote and a line end that could close a PJL string and begin a new
// command. The monitor's own lines must show only 24 hex digits as the name, while the same kind
// of text inside the job's data passes unchanged.
TEST_F(DataPathTest, NamesWithQuotesAndLineEndsNeverReachTheMonitorsPjl) {
  const std::string body = "@PJL SET JOBATTR=\"@JCID=X\r\n@PJL RESET\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n";
  const DWORD id = Queue(kDataPathUel + body, u"Re\"port\r\n@PJL RESET");
  ASSERT_TRUE(StartDoc(id, u"Re\"port\r\n@PJL RESET"));
  ASSERT_TRUE(WriteAll(kDataPathUel + body));
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  // The inner replace puts a backslash before each regex metacharacter, so the body is matched
  // literally between the monitor's job line and end-of-job line.
  const std::regex expected(std::string(kUsbHeader) + "@PJL JOB NAME=\"([0-9A-F]{24})\"\r\n" +
                            std::regex_replace(body, std::regex(R"([\^$.|?*+()\[\]{}\\])"), R"(\$&)") +
                            "@PJL EOJ NAME=\"([0-9A-F]{24})\"\r\n" + kDataPathUel);
  EXPECT_TRUE(std::regex_match(Scripted().written, expected)) << Scripted().written;
}

TEST_F(DataPathTest, AnotherModelPassesByteForByte) {
  Scripted().identifier = "MFG:QV;MDL:Color MFP C4520;";
  const std::string data = kDataPathUel + entry::kPostScriptBody;
  const DWORD id = Queue(data);
  ASSERT_TRUE(StartDoc(id));
  ASSERT_TRUE(WriteAll(data));
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  EXPECT_EQ(Scripted().written, data);
  auto* record = static_cast<qvlm::PortRecord*>(port_);
  // A device that answers as another model gives 512 here, while one that gives no usable answer
  // gives 256, as the next test expects.
  EXPECT_EQ(qvlm::ReadPrinterStatus(record).word[1], 512u);
}

TEST_F(DataPathTest, IdentifierWithoutFinalSemicolonIsNoAnswer) {
  // Only the closing semicolon is absent. The job still goes out, unwrapped, but the status is
  // that of a device that did not answer.
  Scripted().identifier = "MFG:QV;MDL:Color MFP C4510";
  const DWORD id = Queue("%!PS\n");
  ASSERT_TRUE(StartDoc(id));
  ASSERT_TRUE(WriteAll("%!PS\n"));
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  EXPECT_EQ(Scripted().written, "%!PS\n");
  EXPECT_EQ(qvlm::ReadPrinterStatus(static_cast<qvlm::PortRecord*>(port_)).word[1], 256u);
}

TEST_F(DataPathTest, SecondStartDocIsBusyAndAProbeChangesNothing) {
  std::u16string printer = kPrinter;
  // Job 0 with no document info is a probe: its start and end both succeed, yet neither is handed
  // to the port monitor beneath, so both counters stay 0.
  ASSERT_TRUE(qvlm::LmStartDocPort(port_, printer.data(), 0, 2, nullptr));
  EXPECT_TRUE(qvlm::LmEndDocPort(port_));
  EXPECT_EQ(Scripted().startDocs, 0);
  EXPECT_EQ(Scripted().endDocs, 0);
  const DWORD id = Queue("%!PS\n");
  ASSERT_TRUE(StartDoc(id));
  SetLastError(0);
  // The port holds one job at a time, so even the same job id is refused. The refusal must leave
  // the running job intact, since its end still succeeds below.
  EXPECT_FALSE(StartDoc(id));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  EXPECT_TRUE(qvlm::LmEndDocPort(port_));
}

TEST_F(DataPathTest, JobDeletedWhileWrittenIsDroppedAndNeverReportedPrinted) {
  const DWORD id = Queue(std::string(100, 'x'));
  ASSERT_TRUE(StartDoc(id));
  ASSERT_TRUE(WriteAll("%!PS\n"));
  const size_t before = Scripted().written.size();
  HANDLE printer = nullptr;
  OpenPrinterW(kPrinter, &printer, nullptr);
  ASSERT_TRUE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE));
  ClosePrinter(printer);
  qvplat::test::AdvanceTestClock(1000);
  // The write reports success for all 50 bytes although none reach the port. The spooler can thus
  // run through the rest of a deleted job, and the cancellation is reported only at the end of
  // document.
  ASSERT_TRUE(WriteAll(std::string(50, 'y')));
  EXPECT_EQ(Scripted().written.size(), before);  // dropped
  SetLastError(0);
  EXPECT_FALSE(qvlm::LmEndDocPort(port_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_FALSE(JobStatus(id) & JOB_STATUS_PRINTED);
}

TEST_F(DataPathTest, DataThatDidNotAllReachThePortIsNeverReportedPrinted) {
  struct Case {
    DWORD failWrite, failEndDoc;
  } cases[] = {{static_cast<DWORD>(WSAECONNRESET), 0}, {0, static_cast<DWORD>(WSAECONNRESET)}};
  for (const auto& c : cases) {
    // Faults from the previous round are cleared first, so that this job starts normally and only
    // the step under test fails.
    Scripted().failWrite = 0;
    Scripted().failEndDoc = 0;
    const DWORD id = Queue("%!PS\n");
    ASSERT_TRUE(StartDoc(id));
    Scripted().failWrite = c.failWrite;
    DWORD written = 0;
    std::string data = "%!PS\n";
    const BOOL wrote =
        qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()), &written);
    EXPECT_EQ(wrote, c.failWrite ? FALSE : TRUE);
    Scripted().failEndDoc = c.failEndDoc;
    // With the last error zeroed, the reset code must come from the end of document itself,
    // including in the first case, where the fault was set on the write.
    SetLastError(0);
    EXPECT_FALSE(qvlm::LmEndDocPort(port_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNRESET));
    EXPECT_FALSE(JobStatus(id) & JOB_STATUS_PRINTED) << c.failWrite << " " << c.failEndDoc;
  }
}

TEST_F(DataPathTest, SilentDeviceKeepsTheJobsWithTheSpooler) {
  const DWORD first = Queue("%!PS\n");
  ASSERT_TRUE(StartDoc(first));
  ASSERT_TRUE(WriteAll("%!PS\n"));
  // The device falls silent after the first job's data has gone out, so that job's end still
  // succeeds and only the next start meets the silence.
  Scripted().identifierFails = TRUE;
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  const DWORD second = Queue("%!PS\n");
  ASSERT_TRUE(StartDoc(second));  // three attempts a second apart, no answer
  // The counter is not reset in this test, so it also holds queries made before the second start;
  // the three attempts alone would not reach 4.
  EXPECT_GE(Scripted().queries, 4);
  // The job waits for the device: nothing is taken, nothing is deleted.
  DWORD written = 1;
  std::string data = "%!PS\n";
  // Success with a count of 0 asks the spooler to offer the same bytes again. The count starts at
  // 1, so the zero must come from the call.
  EXPECT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data()), 5, &written));
  EXPECT_EQ(written, 0u);
  qvlm::LmEndDocPort(port_);
  EXPECT_NE(JobStatus(first), 0xFFFFFFFFu);
  EXPECT_NE(JobStatus(second), 0xFFFFFFFFu);
  EXPECT_FALSE(JobStatus(second) & JOB_STATUS_DELETING);
  EXPECT_EQ(qvlm::ReadPrinterStatus(static_cast<qvlm::PortRecord*>(port_)).word[1], 256u);
}

TEST_F(DataPathTest, FailedUsbReadIsAnEmptyRead) {
  BYTE buffer[256];
  std::memset(buffer, 'z', sizeof(buffer));
  // The odd starting value shows that the call itself sets the count to 0 rather than leaving it
  // alone.
  DWORD read = 12345;
  EXPECT_TRUE(qvlm::LmReadPort(port_, buffer, sizeof(buffer), &read));
  EXPECT_EQ(read, 0u);
}

TEST_F(DataPathTest, CreditModeWritesOnlyWhileTheDeviceHasCredit) {
  const std::string body = "%!PS\n" + std::string(10000, 'x');
  const DWORD id = Queue(kDataPathUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + body);
  ASSERT_TRUE(StartDoc(id));
  auto* port = static_cast<qvlm::PortRecord*>(port_);
  std::string data = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + body;
  DWORD written = 0;
  // These 40 bytes are the 32-byte language line, the 5 bytes of %!PS and its line end, and three
  // x. Credit mode is switched on only afterwards, and the later offsets rely on all 40 being
  // taken here.
  ASSERT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data()), 40, &written));  // the header goes out
  const size_t before = Scripted().written.size();
  port->portMode |= 2;
  // No credit: nothing goes out, and the spooler is told to come again.
  port->creditUnitKb = 1;
  port->creditFree = 0;
  port->creditBytes = 0;
  written = 0;
  ASSERT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data() + 40), 5000, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(Scripted().written.size(), before);
  // Credit: at most 4,096 bytes a call, counted off the credit.
  port->creditFree = 10;
  port->creditBytes = 10 * 1024;
  ASSERT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data() + 40), 5000, &written));
  EXPECT_EQ(written, 4096u);
  // 10 units of 1 KB give 10,240 bytes; one call takes 4,096 of the 5,000 offered and leaves
  // 6,144.
  EXPECT_EQ(port->creditBytes, 10u * 1024 - 4096);
  // A device that reports no credit is written to as usual.
  port->creditUnitKb = 0;
  ASSERT_TRUE(qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data() + 40 + 4096), 5000, &written));
  // With a unit of 0 the 4,096 cap no longer applies, so all 5,000 bytes go at once. That makes
  // 9,136 of 10,037 bytes sent, and the last 901 follow.
  EXPECT_EQ(written, 5000u);
  ASSERT_TRUE(WriteAll(data.substr(40 + 4096 + 5000)));
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  // The body must stand in one piece from its first line on: a byte lost or repeated around the
  // refused and the shortened write would break the match.
  EXPECT_EQ(Scripted().written.find(body), Scripted().written.find("%!PS\n"));
}

TEST_F(DataPathTest, CancelDuringAJobDeletesItAtTheSpoolerAndReleasesTheOthers) {
  const std::string body = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n";
  const DWORD first = Queue(kDataPathUel + body);
  ASSERT_TRUE(StartDoc(first));
  ASSERT_TRUE(WriteAll(body));
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  const DWORD second = Queue(kDataPathUel + body);
  ASSERT_TRUE(StartDoc(second));
  ASSERT_TRUE(WriteAll(body));
  BYTE reset = 1;
  DWORD returned = 0;
  // The call returns FALSE even though the cancel takes effect, so the outcome is read from the
  // job states and the port's job list.
  EXPECT_FALSE(qvlm::LmGetPrinterDataFromPort(port_, IOCTL_PAR_SET_INFORMATION, nullptr,
                                              reinterpret_cast<LPWSTR>(&reset), 1, nullptr, 0, &returned));
  EXPECT_TRUE(JobStatus(second) & JOB_STATUS_DELETING);
  EXPECT_FALSE(JobStatus(second) & JOB_STATUS_PRINTED);
  // The first job had already ended, so the cancel empties the list without taking back its
  // printed state.
  EXPECT_TRUE(JobStatus(first) & JOB_STATUS_PRINTED);
  EXPECT_EQ(static_cast<qvlm::PortRecord*>(port_)->jobsHead, nullptr);
  // The spooler still ends the document after a cancel; this late call must not mark the deleted
  // job as printed.
  qvlm::LmEndDocPort(port_);
  EXPECT_FALSE(JobStatus(second) & JOB_STATUS_PRINTED);
}

}  // namespace
}  // namespace prntest
