// The language monitor's own functions over the scripted port monitor, on
// a USB port of the monitored printer, with the test clock.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "langmon/lmport.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/testhooks.h"
#include "tests/langmon/monitored_printer.h"
#include "tests/langmon/scripted_port.h"

namespace prntest {

class ScriptedMonitorTest : public MonitoredPrinterTest {
 protected:
  void SetUp() override {
    MonitoredPrinterTest::SetUp();
    Scripted() = ScriptedPort();
    Scripted().identifier = "MFG:QV;MDL:Color MFP C4510;CMD:PJL;";
    qvplat::SpoolerPort record;
    record.name = u"USB001";
    ASSERT_TRUE(qvplat::AddSpoolerPort(record));
    AddPrinterOn(u"USB001");
    qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
    // The port is opened without the spooler's initialisation: no earlier
    // test's (long gone) initialisation block may be used.
    qvlm::Monitor().init = nullptr;
    std::u16string port = u"USB001", printer = kPrinter;
    ASSERT_TRUE(qvlm::LmOpenPortEx(nullptr, nullptr, port.data(), printer.data(), &port_, ScriptedMonitor()));
  }
  void TearDown() override {
    qvlm::LmClosePort(port_);
    MonitoredPrinterTest::TearDown();
  }

  qvlm::PortRecord* PortState() { return static_cast<qvlm::PortRecord*>(port_); }

  // Waits until the port's queued publications have been sent (a thread
  // that lets the lock go while another sends leaves them to that one).
  void Settled() {
    auto idle = [&] {
      qvlm::EnterMonitorLock(PortState());
      const bool done = !PortState()->outboxHead && !PortState()->outboxFlusher;
      qvlm::LeaveMonitorLock(PortState());
      return done;
    };
    for (int i = 0; i < 5000 && !idle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  BOOL StartDoc(DWORD id, const WCHAR* document = u"Report") {
    std::u16string doc = document, printer = kPrinter;
    DOC_INFO_1W info{doc.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
    return qvlm::LmStartDocPort(port_, printer.data(), id, 1, reinterpret_cast<LPBYTE>(&info));
  }

  // Writes the data as the spooler does: again and again until all of it
  // is reported written.
  bool WriteAll(const std::string& data) {
    size_t offset = 0;
    for (int calls = 0; offset < data.size() && calls < 100; ++calls) {
      DWORD written = 0;
      if (!qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(const_cast<char*>(data.data() + offset)),
                             static_cast<DWORD>(data.size() - offset), &written))
        return false;
      offset += written;
    }
    return offset == data.size();
  }

  // A spooled job as the despooler hands it over: printing, not printed.
  DWORD Queue(const std::string& data, const WCHAR* document = u"Report") {
    const DWORD id = Spool(data, document);
    qvplat::spooler::SetJobState(id, JOB_STATUS_PRINTING, JOB_STATUS_PRINTED, nullptr);
    return id;
  }

  HANDLE port_ = nullptr;
};

}  // namespace prntest
