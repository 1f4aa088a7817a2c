// Control requests of GetPrinterDataFromPort (a non-zero control code):
// the codes passed to the port monitor beneath and the two that cancel the
// port's jobs instead, the reset trailer of a PostScript job, and the
// control code 7 writing the job's last bytes again while the device
// refuses them; over a scripted port monitor and against the virtual
// printer on a USB port.
#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "langmon/lmport.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "tests/langmon/monitored_printer.h"
#include "tests/langmon/scripted_monitor_fixture.h"

namespace prntest {
namespace {

const std::string kControlUel = "\x1B%-12345X";
constexpr DWORD kControlCode7 = 7;

// Writes refused by the device: the first `refusals` fail with `error`.
struct Refusals {
  int left = 0;
  DWORD error = ERROR_TIMEOUT;
  int attempts = 0;
};
Refusals& RefusedWrites() {
  static Refusals refusals;
  return refusals;
}
BOOL RefusingWrite(HANDLE port, LPBYTE data, DWORD length, LPDWORD written) {
  ++RefusedWrites().attempts;
  if (RefusedWrites().left > 0) {
    --RefusedWrites().left;
    *written = 0;
    SetLastError(RefusedWrites().error);
    return FALSE;
  }
  return ScriptedMonitor()->pfnWritePort(port, data, length, written);
}

class ControlPathTest : public ScriptedMonitorTest {
 protected:
  qvlm::PortRecord* Port() { return static_cast<qvlm::PortRecord*>(port_); }
  BOOL Control(DWORD code, BYTE input = 1, DWORD* returned = nullptr, char* out = nullptr, DWORD outSize = 0) {
    DWORD ignored = 0;
    return qvlm::LmGetPrinterDataFromPort(port_, code, nullptr, reinterpret_cast<LPWSTR>(&input), 1,
                                          reinterpret_cast<LPWSTR>(out), outSize, returned ? returned : &ignored);
  }
  // A managed job under way with `body` written.
  DWORD StartJob(const std::string& body) {
    const DWORD id = Queue(kControlUel + body);
    EXPECT_TRUE(StartDoc(id));
    EXPECT_TRUE(WriteAll(kControlUel + body));
    return id;
  }
};

TEST_F(ControlPathTest, CodesPassToThePortMonitorExceptTheTwoThatCancel) {
  struct Case {
    DWORD code;
    bool passed;
  };
  for (const Case& c : {Case{IOCTL_PAR_QUERY_DEVICE_ID, true}, Case{0x160010, true}, Case{0x22, true},
                        Case{kControlCode7, false}, Case{IOCTL_PAR_SET_INFORMATION, false}}) {
    Scripted().queries = 0;
    Port()->state &= ~qvlm::JobCancelled;
    char out[256] = {};
    DWORD returned = 0;
    const BOOL ok = Control(c.code, 1, &returned, out, sizeof(out));
    EXPECT_EQ(Scripted().queries, c.passed ? 1 : 0) << c.code;
    EXPECT_EQ((Port()->state & qvlm::JobCancelled) != 0, !c.passed) << c.code;
    if (c.code == IOCTL_PAR_QUERY_DEVICE_ID) {
      // The port monitor's answer is handed back unchanged.
      EXPECT_TRUE(ok);
      EXPECT_EQ(std::string(out, returned), Scripted().identifier);
    } else {
      EXPECT_FALSE(ok) << c.code;
    }
  }
  // A reset with the byte 1 marks the USB device initialised.
  EXPECT_EQ(Port()->deviceInitialised, 1u);
}

TEST_F(ControlPathTest, WithoutThePortMonitorsControlCallNothingIsDone) {
  const auto kept = Port()->lowerMonitor.pfnGetPrinterDataFromPort;
  Port()->lowerMonitor.pfnGetPrinterDataFromPort = nullptr;
  EXPECT_FALSE(Control(IOCTL_PAR_SET_INFORMATION));
  EXPECT_FALSE(Port()->state & qvlm::JobCancelled);
  Port()->lowerMonitor.pfnGetPrinterDataFromPort = kept;
}

TEST_F(ControlPathTest, CreditModeAnswersTheIdentifierRequestWithoutTheDeviceWhileItTakesAJob) {
  Port()->portMode |= 2;
  Port()->deviceReady = 1;
  DWORD returned = 0;
  char out[64] = {};
  EXPECT_TRUE(Control(IOCTL_PAR_QUERY_DEVICE_ID, 0, &returned, out, sizeof(out)));
  EXPECT_EQ(returned, 1u);
  EXPECT_EQ(Scripted().queries, 0);
  EXPECT_EQ(Port()->deviceIdCached, 1u);
  // Not ready: the device is asked after a pause.
  Port()->deviceReady = 0;
  EXPECT_TRUE(Control(IOCTL_PAR_QUERY_DEVICE_ID, 0, &returned, out, sizeof(out)));
  EXPECT_EQ(Scripted().queries, 1);
  EXPECT_EQ(Port()->deviceIdCached, 0u);
}

TEST_F(ControlPathTest, ResetDuringAPostScriptJobEndsItOnTheDeviceAndCancelsTheJobList) {
  struct Case {
    const char* body;
    bool trailer;
  };
  for (const Case& c : {Case{"@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n", true},
                        Case{"@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;", false}}) {
    const DWORD id = StartJob(c.body);
    const std::string name = Port()->jobName;
    const size_t before = Scripted().written.size();
    EXPECT_FALSE(Control(IOCTL_PAR_SET_INFORMATION));
    const std::string after = Scripted().written.substr(before);
    if (c.trailer)
      EXPECT_EQ(after, "\x04" + kControlUel + "@PJL EOJ NAME=\"" + name + "\"\r\n" + kControlUel);
    else
      EXPECT_EQ(after, "");
    EXPECT_EQ(Port()->jobsHead, nullptr);
    EXPECT_TRUE(JobStatus(id) & JOB_STATUS_DELETING) << c.body;
    // The job's end writes no end-of-job line of its own after the reset.
    const size_t ended = Scripted().written.size();
    qvlm::LmEndDocPort(port_);
    EXPECT_EQ(Scripted().written.find("\r\n@PJL EOJ", ended), std::string::npos);
    EXPECT_FALSE(JobStatus(id) & JOB_STATUS_PRINTED);
  }
}

TEST_F(ControlPathTest, Code7WritesTheLastBytesAgainWhileTheDeviceRefusesThem) {
  struct Case {
    int refusals;
    DWORD error;
    DWORD busy;
    int resends;
  };
  // Each round waits 4 s; 20 rounds pass the minute after which the job's
  // error bit is cleared once.
  for (const Case& c : {Case{2, ERROR_TIMEOUT, 0, 2}, Case{20, ERROR_TIMEOUT, 0, 20}, Case{3, ERROR_CANCELLED, 0, 0},
                        Case{3, ERROR_TIMEOUT, qvlm::DeviceBusy, 0}}) {
    Scripted() = ScriptedPort();
    Scripted().identifier = "MFG:QV;MDL:Color MFP C4510;CMD:PJL;";
    const std::string body = "@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string(200, 'p') + "TAIL";
    const DWORD id = StartJob(body);
    // The device refuses the next write.
    RefusedWrites() = Refusals{c.refusals, c.error, 0};
    Port()->lowerMonitor.pfnWritePort = RefusingWrite;
    DWORD written = 0;
    std::string more = "more";
    qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(more.data()), 4, &written);
    ASSERT_EQ(Port()->writeFailed, 1u);
    Port()->state |= c.busy;
    RefusedWrites().attempts = 0;
    const std::string sent = Scripted().written;
    const DWORD start = GetTickCount();
    EXPECT_FALSE(Control(kControlCode7));
    EXPECT_GE(GetTickCount() - start, 4000u * c.resends + 1000) << c.refusals;
    EXPECT_EQ(RefusedWrites().attempts, c.resends) << c.refusals;
    const std::string again = Scripted().written.substr(sent.size());
    if (c.resends && c.error != ERROR_CANCELLED && !c.busy) {
      EXPECT_EQ(again.substr(0, 4), "more");  // the last write's bytes
    } else {
      EXPECT_EQ(again.find("more"), std::string::npos);
    }
    Port()->state &= ~qvlm::DeviceBusy;
    Port()->lowerMonitor.pfnWritePort = ScriptedMonitor()->pfnWritePort;
    qvlm::LmEndDocPort(port_);
    EXPECT_FALSE(JobStatus(id) & JOB_STATUS_PRINTED);
  }
}

// The same against the virtual printer on a USB port, through the USB
// port monitor, on the test clock: the monitor's pauses (the resend's
// rounds, the end of document's wait for a cancelled job's end) pass at
// once, while the device is reached over its real link.
class DeviceControlPathTest : public UsbMonitoredPortTest {
 protected:
  void SetUp() override {
    UsbMonitoredPortTest::SetUp();
    // The port is open; its poller starts with the first job.
    qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  }
  DWORD StartJob(const std::string& body) {
    const DWORD id = Spool(kControlUel + body);
    qvplat::spooler::SetJobState(id, JOB_STATUS_PRINTING, JOB_STATUS_PRINTED, nullptr);
    std::u16string doc = u"Report", printer = kPrinter;
    DOC_INFO_1W info{doc.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
    EXPECT_TRUE(qvlm::LmStartDocPort(port_, printer.data(), id, 1, reinterpret_cast<LPBYTE>(&info)));
    std::string data = kControlUel + body;
    size_t offset = 0;
    for (size_t calls = 0; offset < data.size() && calls < 100; ++calls) {
      DWORD written = 0;
      if (!qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(data.data() + offset),
                             static_cast<DWORD>(data.size() - offset), &written)) {
        ADD_FAILURE() << "write failed " << GetLastError() << " at " << offset;
        break;
      }
      offset += written;
      // A write that took nothing (the header waits on the poller's first
      // answer) is tried again as the spooler does, after a moment of real
      // time: on the test clock the monitor's own waits pass at once, and
      // a loaded machine may not have run the poller yet.
      if (written == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (offset < data.size()) ADD_FAILURE() << "written " << offset << " state " << std::hex << Port()->state;
    return id;
  }
  void Finish() {
    qvlm::LmClosePort(port_);
    port_ = nullptr;
    qvplat::ShutdownMonitors();
    device_->Stop();
  }
  std::string AllBytes() {
    std::string all;
    for (const std::string& bytes : device_->Connections()) all += bytes;
    return all;
  }
};

TEST_F(DeviceControlPathTest, ResetTrailerOfAPostScriptJobReachesTheDevice) {
  // A PostScript job reset midway: the device receives the reset trailer.
  const DWORD first = StartJob("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n/first showpage\n");
  const std::string name = Port()->jobName;
  ASSERT_EQ(name.size(), 24u);
  BYTE reset = 1;
  DWORD returned = 0;
  EXPECT_FALSE(qvlm::LmGetPrinterDataFromPort(port_, IOCTL_PAR_SET_INFORMATION, nullptr,
                                              reinterpret_cast<LPWSTR>(&reset), 1, nullptr, 0, &returned));
  qvlm::LmEndDocPort(port_);
  EXPECT_FALSE(JobStatus(first) & JOB_STATUS_PRINTED);
  Finish();
  const std::string all = AllBytes();
  const std::string trailer = "\x04" + kControlUel + "@PJL EOJ NAME=\"" + name + "\"\r\n" + kControlUel;
  EXPECT_NE(all.find("/first showpage\n" + trailer), std::string::npos) << all;
}

TEST_F(DeviceControlPathTest, Code7WritesTheRefusedBytesAgainOnceTheDeviceTakesData) {
  // A job whose last write the device refused: code 7 writes its last bytes
  // again once the device takes data.
  DWORD returned = 0;
  const DWORD second = StartJob("@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;second");
  // The poller keeps off the device meanwhile.
  ASSERT_EQ(WaitForSingleObject(Port()->ioMutex, INFINITE), WAIT_OBJECT_0);
  qvhost::VirtualPrinterOptions options;
  options.statusBlock = true;
  options.refuseWrites = 1;
  device_->SetOptions(options);
  DWORD written = 0;
  std::string more = "LAST-BYTES";
  qvlm::LmWritePort(port_, reinterpret_cast<LPBYTE>(more.data()), static_cast<DWORD>(more.size()), &written);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(Port()->writeFailed, 1u);
  EXPECT_FALSE(qvlm::LmGetPrinterDataFromPort(port_, kControlCode7, nullptr, nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(Port()->writeFailed, 0u);
  ReleaseMutex(Port()->ioMutex);
  qvlm::LmEndDocPort(port_);
  Finish();
  const std::string all = AllBytes();
  // The refused bytes went out once the device took data again.
  EXPECT_NE(all.find("second"), std::string::npos);
  EXPECT_NE(all.find("LAST-BYTES"), std::string::npos);
  EXPECT_FALSE(JobStatus(second) & JOB_STATUS_PRINTED);
}

}  // namespace
}  // namespace prntest
