// The virtual printer's named and timed states as the monitor reads them:
// each named state's identifier gives the monitor's printer status bit of
// that state, and a timed state holds from the page it follows for its
// time, over the virtual USB link.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "langmon/lmport.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/langmon/monitored_printer.h"
#include "tests/langmon/port_record_fixture.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

class DeviceStatesTest : public PortRecordTest {
 protected:  // The status words the monitor makes of the device's identifier.
  qvlm::PrinterStatusWords Read(const qvhost::DeviceState& state) {
    const std::string id = "MFG:QV;MDL:Color MFP C4510;CMD:PJL;" + qvhost::StatusBlockField(state) + ";";
    qvlm::ParseDeviceId(port_, id.c_str());
    return qvlm::ReadPrinterStatus(port_);
  }
};

TEST_F(DeviceStatesTest, EachNamedStateReportsItsStatus) {
  struct Case {
    const char* name;
    int word;
    DWORD bit;
  };
  for (const Case& c : {Case{"ready", 2, 0x1}, Case{"printing", 2, 0x8}, Case{"paper-jam", 2, 0x10000},
                        Case{"cover-open", 2, 0x8000}, Case{"toner-low", 2, 0x2}, Case{"paper-out", 2, 0x40000000},
                        Case{"offline", 2, 0x1000}, Case{"warming-up", 2, 0x10}}) {
    qvhost::DeviceState state;
    ASSERT_TRUE(qvhost::NamedDeviceState(c.name, &state)) << c.name;
    const qvlm::PrinterStatusWords words = Read(state);
    EXPECT_EQ(words.word[c.word] & c.bit, c.bit) << c.name << " " << std::hex << words.word[2];
    // Only the ready state is ready.
    EXPECT_EQ(words.word[2] == 0x1, std::string(c.name) == "ready") << c.name;
  }
  qvhost::DeviceState state;
  EXPECT_FALSE(qvhost::NamedDeviceState("on-fire", &state));
  // A toner-low device stays ready, so the spooler is told of the toner.
  ASSERT_TRUE(qvhost::NamedDeviceState("toner-low", &state));
  Read(state);
  EXPECT_EQ(port_->readyFlag, 1u);
}

TEST_F(DeviceStatesTest, ATimedStateHoldsFromItsPageForItsTime) {
  qvhost::VirtualPrinterOptions options;
  options.usbPort = 0;
  options.statusBlock = true;
  qvhost::VirtualPrinter device(options);
  std::string error;
  ASSERT_TRUE(device.Start(&error)) << error;
  qvplat::SpoolerPort record;
  record.name = u"USB003";
  record.device = qvplat::FromUtf8("127.0.0.1:" + std::to_string(device.UsbPort()));
  ASSERT_TRUE(qvplat::AddSpoolerPort(record));
  HMODULE usb = LoadLibraryW(qvplat::kUsbMonitorName);
  ASSERT_NE(usb, nullptr);
  auto init = reinterpret_cast<InitializePrintMonitor2Fn>(GetProcAddress(usb, "InitializePrintMonitor2"));
  HANDLE monitor = nullptr;
  MONITOR2* table = init(nullptr, &monitor);
  HANDLE port = nullptr;
  std::u16string name = u"USB003";
  ASSERT_TRUE(table->pfnOpenPort(monitor, name.data(), &port));
  auto code = [&] {
    char id[2048] = {};
    DWORD returned = 0;
    table->pfnGetPrinterDataFromPort(port, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, reinterpret_cast<LPWSTR>(id),
                                     sizeof(id) - 1, &returned);
    const char* sts = std::strstr(id, "STS:");
    qvlm::StatusBlock block{};
    return sts && qvlm::DecodeStatusBlock(sts + 4, id + returned, &block) ? block.statusCode : 0xFFFFFFFFu;
  };
  // A jam for 400 ms once page 1 has been printed.
  ASSERT_TRUE(device.ScheduleState("paper-jam", 1, 400));
  EXPECT_EQ(code(), 246u);
  std::string job = "\x1B%-12345X@PJL USTATUS PAGE=ON\r\n@PJL JOB NAME=\"T\"\r\n%!PS\nshowpage\n@PJL EOJ NAME=\"T\"\r\n";
  DWORD written = 0;
  ASSERT_TRUE(table->pfnStartDocPort(port, nullptr, 1, 1, nullptr));
  ASSERT_TRUE(table->pfnWritePort(port, reinterpret_cast<LPBYTE>(job.data()), static_cast<DWORD>(job.size()), &written));
  EXPECT_EQ(written, job.size());
  EXPECT_EQ(code(), 100u);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(code(), 246u);
  table->pfnEndDocPort(port);
  table->pfnClosePort(port);
  device.Stop();
}

}  // namespace
}  // namespace prntest
