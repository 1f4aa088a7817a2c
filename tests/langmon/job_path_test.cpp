// Jobs despooled through the language monitor to the virtual printer on
// 127.0.0.1, as the device sees them.
#include <atomic>
#include <regex>
#include <thread>

#include "tests/langmon/monitored_printer.h"

namespace prntest {
namespace {

const std::string kUel = "\x1B%-12345X";

// Each test installs a port, spools raw bytes, despools them and compares what the device recorded
// per connection. USB002 gives the managed path; on the IP_ port the job goes out as spooled.
class JobPathTest : public MonitoredPrinterTest {};

TEST_F(JobPathTest, ManagedUsbJobIsWrappedInPjlAndReportedPrinted) {
  Install(u"USB002");
  const std::string body = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nshowpage\n";
  const DWORD id = Spool(kUel + body);
  qvplat::DespoolResult result;
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, &result)) << result.error;
  EXPECT_EQ(result.monitor, kMonitor);
  EXPECT_TRUE(result.printed);
  EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTED);
  qvplat::ShutdownMonitors();  // closes the USB link
  const auto connections = WaitForConnections(1);
  ASSERT_EQ(connections.size(), 1u);
  // The whole recorded stream must match, so a stray byte anywhere fails. The job's own leading
  // universal exit appears only once, at the front of the header, and not again before ENTER
  // LANGUAGE.
  const std::regex expected(
      "\x1B%-12345X@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO STATUS\r\n"
      "@PJL JOB NAME=\"([0-9A-F]{24})\"\r\n"
      "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nshowpage\n"
      "@PJL EOJ NAME=\"([0-9A-F]{24})\"\r\n\x1B%-12345X");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(connections[0], match, expected)) << connections[0];
  // Header and trailer must carry the same name, since the device's end message is matched to the
  // job by it.
  EXPECT_EQ(match[1], match[2]);
  EXPECT_EQ(match[1].str().substr(0, 2), "03");
}

TEST_F(JobPathTest, DeviceOfAnotherModelGetsTheJobByteForByte) {
  qvhost::VirtualPrinterOptions options;
  // The monitor manages the C4510, so this model gets no header or trailer and the job keeps its
  // own universal exit.
  options.identifier = "MFG:QV;MDL:Color MFP C4520;CMD:PJL;";
  Install(u"USB002", options);
  const std::string data = kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n";
  const DWORD id = Spool(data);
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, nullptr));
  qvplat::ShutdownMonitors();
  ASSERT_EQ(WaitForConnections(1).size(), 1u);
  EXPECT_EQ(device_->Connections()[0], data);
}

TEST_F(JobPathTest, TcpJobWithoutStatusGoesUnwrapped) {
  Install(u"IP_127.0.0.1");
  const std::string data = "%!PS\nshowpage\n";
  const DWORD id = Spool(data);
  qvplat::DespoolResult result;
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, &result)) << result.error;
  EXPECT_TRUE(result.printed);
  ASSERT_EQ(WaitForConnections(1).size(), 1u);
  EXPECT_EQ(device_->Connections()[0], data);
}

TEST_F(JobPathTest, PrinterThatResetsTheConnectionLeavesTheJobUnprintedAndKept) {
  qvhost::VirtualPrinterOptions options;
  options.resetAfterBytes = 10;
  Install(u"IP_127.0.0.1", options);
  // 4 MiB, far more than the 10 bytes before the reset, so the failure comes while data is still
  // being written and not after a small job has fitted into the socket buffers.
  const DWORD id = Spool(std::string(4 << 20, 'x'));
  qvplat::DespoolResult result;
  EXPECT_FALSE(qvplat::DespoolJob(kPrinter, id, {}, &result));
  EXPECT_NE(result.error, 0u);
  const DWORD status = JobStatus(id);
  EXPECT_TRUE(status & JOB_STATUS_ERROR);
  EXPECT_FALSE(status & JOB_STATUS_PRINTED);
  // Sent again whole once the printer takes it.
  ASSERT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, &result)) << result.error;
  // The failed attempt counts as a connection too; the last one must hold all 4194304 bytes, not
  // just the rest.
  ASSERT_EQ(WaitForConnections(2).size(), 2u);
  EXPECT_EQ(device_->Connections().back().size(), size_t{4} << 20);
  EXPECT_TRUE(JobStatus(id) & JOB_STATUS_PRINTED);
}

TEST_F(JobPathTest, ReadPrinterDuringADespooledJobReachesThePort) {
  Install(u"USB002");
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
  char buffer[256];
  DWORD got = 0;
  EXPECT_FALSE(ReadPrinter(printer, buffer, sizeof(buffer), &got));  // no job under way
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_SUPPORTED});
  // The 8 MiB of spaces, which PostScript ignores, keep the job under way while the reader polls.
  const DWORD id = Spool(kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n" + std::string(8 << 20, ' '));
  std::atomic<bool> done{false};
  std::string read;
  std::thread reader([&] {
    // A form feed ends a PJL reply; the flag ends the loop if none comes.
    while (!done && read.find('\f') == std::string::npos) {
      DWORD n = 0;
      if (ReadPrinter(printer, buffer, sizeof(buffer), &n) && n) read.append(buffer, n);
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  qvplat::DespoolResult result;
  // EXPECT, not ASSERT: returning here would destroy a joinable thread and terminate the program.
  EXPECT_TRUE(qvplat::DespoolJob(kPrinter, id, {}, &result)) << result.error;
  done = true;
  // Only after the join may this thread look at the text read or close the handle.
  reader.join();
  ClosePrinter(printer);
  // The device's answer to the header's INFO STATUS.
  EXPECT_EQ(read.rfind("@PJL INFO STATUS\r\n", 0), 0u) << read;
}

}  // namespace
}  // namespace prntest
