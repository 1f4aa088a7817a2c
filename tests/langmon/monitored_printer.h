// A printer of the sample family whose driver names the language monitor,
// installed on a fresh system root with the monitor and the manager
// stand-in in the system folder, and a virtual printer on 127.0.0.1 behind
// its port.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>
#include <fstream>
#include <memory>
#include <string>

#include "host/vprinter/vprinter.h"
#include "langmon/lmnames.h"
#include "langmon/lmport.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/installed_printer.h"
#include "tests/support/platform_fixture.h"

namespace prntest {

// The monitor's status threads' cycle ("PollInterval"), shortened so that
// a test sees the device read several times within a second.
inline constexpr DWORD kTestPollMs = 300;
inline void SetMonitorPollInterval(DWORD ms = kTestPollMs) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, qvlm::kStatusPrintersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, u"PollInterval", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms), sizeof(ms)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

class MonitoredPrinterTest : public PlatformTest {
 protected:
  static constexpr const WCHAR* kPrinter = u"QV USB";
  static constexpr const WCHAR* kDriver = u"QV Color MFP C4510 PS";
  static constexpr const WCHAR* kMonitor = u"Status Monitor Language Monitor for QV Color MFP C4510 PS";

  void SetUp() override {
    PlatformTest::SetUp();
    namespace fs = std::filesystem;
    const std::string system = qvplat::HostPath(u"C:\\Windows\\System32");
    fs::create_directories(system);
    fs::copy_file(QV_LANGMON_MODULE, system + "/prnlangmon.dll", fs::copy_options::overwrite_existing);
    fs::copy_file(QV_STMGR_MODULE, system + "/QVSTMGR.DLL", fs::copy_options::overwrite_existing);
    MONITOR_INFO_2W monitor{const_cast<LPWSTR>(kMonitor), nullptr, const_cast<LPWSTR>(u"prnlangmon.dll")};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor))) << GetLastError();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                              u"SOFTWARE\\QV\\Status Monitor\\Printers\\QV Color MFP C4510 PS\\Status Variables", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    WriteModelFiles({"drv.dll", "model.ppd", "ui.dll"});
    ASSERT_TRUE(AddModelDriver({kDriver, nullptr, nullptr, kMonitor}));
  }

  void TearDown() override {
    qvplat::ShutdownMonitors();
    if (device_) device_->Stop();
    PlatformTest::TearDown();
  }

  // Adds the printer on an existing port.
  void AddPrinterOn(const std::u16string& port) {
    // The tests send the spooled jobs through the monitor themselves, which
    // the spooler does not see: the printer keeps its printed jobs.
    ASSERT_TRUE(prntest::AddPrinterOn(kPrinter, port.c_str(), kDriver,
                                      PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS));
  }

  // Starts the virtual printer and installs the printer on `port`.
  void Install(const std::u16string& port, qvhost::VirtualPrinterOptions options = {}) {
    const bool usb = port.rfind(u"USB", 0) == 0;
    (usb ? options.usbPort : options.rawPort) = 0;
    device_ = std::make_unique<qvhost::VirtualPrinter>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(&error)) << error;
    qvplat::SpoolerPort record;
    record.name = port;
    if (usb) record.device = qvplat::FromUtf8("127.0.0.1:" + std::to_string(device_->UsbPort()));
    else record.portNumber = static_cast<DWORD>(device_->RawPort());
    ASSERT_TRUE(qvplat::AddSpoolerPort(record)) << GetLastError();
    AddPrinterOn(port);
  }

  // The printer on USB001 of a virtual printer that keeps its status block.
  void InstallUsbWithStatusBlock() {
    qvhost::VirtualPrinterOptions options;
    options.statusBlock = true;
    Install(u"USB001", options);
  }

  // Spools a job and returns its id.
  DWORD Spool(const std::string& data, const WCHAR* document = u"Report") {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
    DOC_INFO_1W doc{const_cast<LPWSTR>(document), nullptr, const_cast<LPWSTR>(u"RAW")};
    const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written));
    EXPECT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
    return id;
  }

  DWORD JobStatus(DWORD id) {
    HANDLE printer = nullptr;
    OpenPrinterW(kPrinter, &printer, nullptr);
    BYTE buffer[1024];
    DWORD needed = 0, status = 0xFFFFFFFF;
    if (GetJobW(printer, id, 1, buffer, sizeof(buffer), &needed))
      status = reinterpret_cast<JOB_INFO_1W*>(buffer)->Status;
    ClosePrinter(printer);
    return status;
  }

  // A value of the record the manager stand-in keeps of the printer (empty
  // when there is none).
  static std::vector<BYTE> StoredRecord(const char16_t* name) {
    const std::u16string key = u"SOFTWARE\\QV\\Status Monitor\\Records\\QV USB";
    DWORD type = 0, size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_ANY, &type, nullptr, &size) != ERROR_SUCCESS)
      return {};
    std::vector<BYTE> data(size);
    RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_ANY, &type, data.data(), &size);
    return data;
  }

  // The device records a connection once it has closed its side.
  // Up to 20 s: a sender that is a process of its own starts slowly under
  // the sanitizers on a busy machine.
  std::vector<std::string> WaitForConnections(size_t count) {
    for (int i = 0; i < 2000 && device_->Connections().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return device_->Connections();
  }

  std::unique_ptr<qvhost::VirtualPrinter> device_;
};

// The printer on USB001 of the virtual printer with its status block, opened
// through the monitor's data router as the status tools open it.
class UsbStatusPrinterTest : public MonitoredPrinterTest {
 protected:
  void SetUp() override {
    MonitoredPrinterTest::SetUp();
    InstallUsbWithStatusBlock();
    qvplat::UseMonitorDataRouter();
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer_, nullptr));
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    MonitoredPrinterTest::TearDown();
  }

  HANDLE printer_ = nullptr;
};

// The monitor's port USB001 opened over the USB port monitor, on the
// virtual printer with its status block, so that the poller runs. The real
// clock: the poller's exchanges with the device overlap the test's.
class UsbMonitoredPortTest : public MonitoredPrinterTest {
 protected:
  void SetUp() override {
    MonitoredPrinterTest::SetUp();
    InstallUsbWithStatusBlock();
    HMODULE usb = LoadLibraryW(qvplat::kUsbMonitorName);
    ASSERT_NE(usb, nullptr);
    auto init = reinterpret_cast<InitializePrintMonitor2Fn>(GetProcAddress(usb, "InitializePrintMonitor2"));
    ASSERT_NE(init, nullptr);
    lower_ = init(nullptr, &lowerHandle_);
    std::u16string port = u"USB001", printer = kPrinter;
    ASSERT_TRUE(qvlm::LmOpenPortEx(nullptr, lowerHandle_, port.data(), printer.data(), &port_, lower_));
  }
  void TearDown() override {
    if (port_) qvlm::LmClosePort(port_);
    MonitoredPrinterTest::TearDown();
  }
  qvlm::PortRecord* Port() { return static_cast<qvlm::PortRecord*>(port_); }

  MONITOR2* lower_ = nullptr;
  HANDLE lowerHandle_ = nullptr;
  HANDLE port_ = nullptr;
};

}  // namespace prntest
