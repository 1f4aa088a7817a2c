// The monitor's parts through its own functions: the entry and its failure
// table, port kinds, the model check, job names, the status template and
// the PJL builders and sniffer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "langmon/lmnames.h"
#include "langmon/lmport.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winsock.h"
#include "platform/winspool.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

class MonitorPartsTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    HMODULE local = LoadLibraryW(u"localspl.dll");
    ASSERT_NE(local, nullptr);
    auto init = reinterpret_cast<InitializePrintMonitor2Fn>(GetProcAddress(local, "InitializePrintMonitor2"));
    ASSERT_NE(init, nullptr);
    // The function table and the handle belong together: LmOpenPortEx is given both, so that it
    // can open the port below.
    lower_ = init(nullptr, &lowerHandle_);
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\LM", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    init_.cbSize = sizeof(init_);
    // Initialization rejects a null hSpooler, so it is pointed at the zeroed reg_ as well.
    init_.hSpooler = &reg_;
    init_.hckRegistryRoot = key_;
    init_.pMonitorReg = &reg_;
  }
  void TearDown() override {
    RegCloseKey(key_);
    PlatformTest::TearDown();
  }

  // The names are copied because LmOpenPortEx takes writable pointers. The printer is named "P"
  // for each port, and that name reappears in the close event. On failure the result is null, and
  // ok tells the caller what the call itself returned.
  HANDLE Open(const std::u16string& port, BOOL* ok = nullptr) {
    HANDLE handle = nullptr;
    std::u16string name = port, printer = u"P";
    const BOOL opened = qvlm::LmOpenPortEx(nullptr, lowerHandle_, name.data(), printer.data(), &handle, lower_);
    if (ok) *ok = opened;
    return opened ? handle : nullptr;
  }

  void AddLocalPort(const std::u16string& name) {
    qvplat::SpoolerPort port;
    port.name = name;
    ASSERT_TRUE(qvplat::AddSpoolerPort(port)) << GetLastError();
  }

  MONITOR2* lower_ = nullptr;
  HANDLE lowerHandle_ = nullptr;
  HKEY key_ = nullptr;
  MONITORREG reg_{};
  MONITORINIT init_{};
};

TEST_F(MonitorPartsTest, InitializationNeedsAllThreePointersAndSetsExactlyEightEntries) {
  // Each round clears one of the three pointers and leaves the other two valid, so a check that
  // looked at only one of them would fail here.
  for (int missing = 0; missing < 3; ++missing) {
    MONITORINIT init = init_;
    if (missing == 0) init.pMonitorReg = nullptr;
    if (missing == 1) init.hckRegistryRoot = nullptr;
    if (missing == 2) init.hSpooler = nullptr;
    HANDLE handle = nullptr;
    // Cleared first, so the error read below must come from this call and not from an earlier
    // round.
    SetLastError(0);
    EXPECT_EQ(qvlm::LmInitializePrintMonitor2(&init, &handle), nullptr) << missing;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  HANDLE handle = nullptr;
  const MONITOR2* table = qvlm::LmInitializePrintMonitor2(&init_, &handle);
  ASSERT_NE(table, nullptr);
  // On a 64-bit build this is cbSize padded to 8 bytes plus 21 function pointers of 8 bytes: 8 +
  // 168 = 176. The 21 are the 8 entries expected to be set and the 13 expected to be null.
  EXPECT_EQ(table->cbSize, 176u);
  const void* const set[] = {reinterpret_cast<void*>(table->pfnOpenPortEx), reinterpret_cast<void*>(table->pfnStartDocPort),
                             reinterpret_cast<void*>(table->pfnWritePort), reinterpret_cast<void*>(table->pfnReadPort),
                             reinterpret_cast<void*>(table->pfnEndDocPort), reinterpret_cast<void*>(table->pfnClosePort),
                             reinterpret_cast<void*>(table->pfnGetPrinterDataFromPort),
                             reinterpret_cast<void*>(table->pfnShutdown)};
  for (const void* entry : set) EXPECT_NE(entry, nullptr);
  // The unset entries are checked one by one, so filling in another function has to be a
  // deliberate change to this test too.
  EXPECT_EQ(table->pfnEnumPorts, nullptr);
  EXPECT_EQ(table->pfnOpenPort, nullptr);
  EXPECT_EQ(table->pfnAddPort, nullptr);
  EXPECT_EQ(table->pfnAddPortEx, nullptr);
  EXPECT_EQ(table->pfnConfigurePort, nullptr);
  EXPECT_EQ(table->pfnDeletePort, nullptr);
  EXPECT_EQ(table->pfnSetPortTimeOuts, nullptr);
  EXPECT_EQ(table->pfnXcvOpenPort, nullptr);
  EXPECT_EQ(table->pfnXcvDataPort, nullptr);
  EXPECT_EQ(table->pfnXcvClosePort, nullptr);
  EXPECT_EQ(table->pfnSendRecvBidiDataFromPort, nullptr);
  EXPECT_EQ(table->pfnNotifyUsedPorts, nullptr);
  EXPECT_EQ(table->pfnNotifyUnusedPorts, nullptr);
  table->pfnShutdown(handle);
}

TEST_F(MonitorPartsTest, JobActiveMaskFollowsTheSystemVersion) {
  HANDLE handle = nullptr;
  qvlm::LmInitializePrintMonitor2(&init_, &handle);
  // The two masks differ in one bit: 4501 is 405 + 4096. The version is read during
  // initialization, hence the new call after each SetOsVersion.
  EXPECT_EQ(qvlm::Monitor().jobActiveMask, 4501u);
  qvlm::LmShutdown(handle);
  qvplat::test::SetOsVersion(5, 0, 2195);
  qvlm::LmInitializePrintMonitor2(&init_, &handle);
  EXPECT_EQ(qvlm::Monitor().jobActiveMask, 405u);
  qvlm::LmShutdown(handle);
  // Back to version 10 with one more initialization, so the shared monitor state does not keep the
  // older mask for later tests.
  qvplat::test::SetOsVersion(10, 0, 19045);
  qvlm::LmInitializePrintMonitor2(&init_, &handle);
}

TEST_F(MonitorPartsTest, OpeningAndClosingFollowTheFailureTable) {
  AddLocalPort(u"NUL:");
  AddLocalPort(u"NExx:");
  BOOL ok = TRUE;
  // Refused although the spooler has a port of this name. The lower-case spelling opens, so this
  // one comparison depends on letter case.
  EXPECT_EQ(Open(u"NExx:", &ok), nullptr);
  EXPECT_EQ(GetLastError(), 3007u);
  HANDLE lowerCase = Open(u"nexx:");
  EXPECT_NE(lowerCase, nullptr);
  HANDLE first = Open(u"NUL:");
  ASSERT_NE(first, nullptr);
  // Two ports are open, yet Winsock has been started once: startup is per monitor, not per port.
  EXPECT_EQ(qvplat::test::WinsockStartupCount(), 1);
  // Unlike the check above, the search for an already open port ignores letter case, so "nul:"
  // meets the open "NUL:" and fails with 170, ERROR_BUSY.
  EXPECT_EQ(Open(u"nul:", &ok), nullptr);
  EXPECT_EQ(GetLastError(), 170u);
  // A name of 256 characters is turned down as an invalid parameter.
  EXPECT_EQ(Open(std::u16string(256, u'A'), &ok), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  int unknown = 0;
  // A handle the monitor never gave out is reported as closed; only a null handle is an error.
  EXPECT_TRUE(qvlm::LmClosePort(&unknown));
  SetLastError(0);
  EXPECT_FALSE(qvlm::LmClosePort(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(qvlm::LmClosePort(lowerCase));
  // Closing one of two ports must leave Winsock running for the other. The count falls to 0 only
  // with the last close.
  EXPECT_EQ(qvplat::test::WinsockStartupCount(), 1);
  EXPECT_TRUE(qvlm::LmClosePort(first));
  EXPECT_EQ(qvplat::test::WinsockStartupCount(), 0);
}

TEST_F(MonitorPartsTest, ClosePortWithQueuedJobsSignalsTheCloseEvent) {
  AddLocalPort(u"NUL:");
  HANDLE port = Open(u"NUL:");
  ASSERT_NE(port, nullptr);
  auto* record = static_cast<qvlm::PortRecord*>(port);
  // A zeroed node on the list is enough to make the port look as if a job were queued, without
  // running one.
  record->jobsHead = static_cast<qvlm::JobNode*>(qvlm::HeapAllocCleared(sizeof(qvlm::JobNode)));
  // Created before the close, so the monitor finds it by name; "P" is the printer name given by
  // Open. Being a manual-reset event, it stays signalled until it is looked at.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "Global\\LMCLOSE:P");
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(qvlm::LmClosePort(port));
  // A timeout of 0 only reads the state, so the event must already be set when LmClosePort
  // returns.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

// The job's thread and a notification thread change the port's state flags
// at once, neither under the other's lock: each keeps the flag it set.
TEST(PortStateTest, FlagsChangedByTwoThreadsAtOnceAreAllKept) {
  qvlm::PortRecord port{};
  std::atomic<int> lost{0};
  // Each thread changes one flag of its own and reads it back after setting and after clearing. If
  // a change were a separate read and write, one thread could write back an old copy of the
  // other's bit, and lost would count it. The 100000 rounds give such an overlap many chances to
  // occur.
  auto flip = [&](DWORD flag) {
    for (int i = 0; i < 100000; ++i) {
      port.state |= flag;
      if (!(port.state & flag)) ++lost;
      port.state &= ~flag;
      if (port.state & flag) ++lost;
    }
  };
  std::thread job(flip, qvlm::HeaderSent), notification(flip, qvlm::ManagerChanged);
  job.join();
  notification.join();
  EXPECT_EQ(lost.load(), 0);
  // Each thread ends by clearing its flag, so anything left over would be a bit brought back by
  // the other.
  EXPECT_EQ(static_cast<DWORD>(port.state), 0u);
}

TEST_F(MonitorPartsTest, PortKindsByName) {
  // The names sit at the edges of the rules. "USB" needs exactly three digits from 001 to 128, so
  // USB1, USB000 and USB129 are plain. "COM" needs a number other than 0. A share is a server and
  // one name, and a deeper path is plain. Letter case does not matter for USB and COM.
  struct Case {
    const char16_t* name;
    DWORD kind;
  } cases[] = {
      {u"USB001", qvlm::PortOpen | qvlm::PortUsb | qvlm::PortBidi},
      {u"usb128", qvlm::PortOpen | qvlm::PortUsb | qvlm::PortBidi},
      {u"USB1", qvlm::PortOpen | qvlm::PortPlain},
      {u"USB000", qvlm::PortOpen | qvlm::PortPlain},
      {u"USB129", qvlm::PortOpen | qvlm::PortPlain},
      {u"COM", qvlm::PortOpen | qvlm::PortPlain},
      {u"COM0", qvlm::PortOpen | qvlm::PortPlain},
      {u"com3", qvlm::PortOpen | qvlm::PortCom},
      {u"\\\\server\\share", qvlm::PortOpen | qvlm::PortShared},
      {u"\\\\server\\share\\deeper", qvlm::PortOpen | qvlm::PortPlain},
      {u"LPT1:", qvlm::PortOpen | qvlm::PortPlain},
  };
  for (const auto& c : cases) {
    qvlm::PortRecord* port = qvlm::CreatePortRecord(c.name, u"P");
    ASSERT_NE(port, nullptr);
    qvlm::ClassifyPort(port);
    EXPECT_EQ(port->kind, c.kind) << qvplat::ToUtf8(c.name);
    // These records were created directly and never opened, so LmClosePort would not free them.
    qvlm::FreePortRecord(port);
  }
}

TEST_F(MonitorPartsTest, StandardTcpIpPortsAreFoundByThePortListAndByThePortsKey) {
  qvplat::SpoolerPort tcp;
  tcp.name = u"IP_127.0.0.1";
  ASSERT_TRUE(qvplat::AddSpoolerPort(tcp));
  EXPECT_TRUE(qvlm::IsStandardTcpIpPort(u"IP_127.0.0.1"));
  // The spelling must match exactly, unlike the USB and COM names above.
  EXPECT_FALSE(qvlm::IsStandardTcpIpPort(u"ip_127.0.0.1"));
  // Version 5.1 makes the monitor look in the ports key instead of the port list; the new
  // initialization makes it notice the version.
  qvplat::test::SetOsVersion(5, 1, 2600);
  HANDLE handle = nullptr;
  qvlm::LmInitializePrintMonitor2(&init_, &handle);
  EXPECT_TRUE(qvlm::IsStandardTcpIpPort(u"IP_127.0.0.1"));
  // Looks like a TCP/IP port but was never added, so the name alone does not decide.
  EXPECT_FALSE(qvlm::IsStandardTcpIpPort(u"IP_10.0.0.1"));
  qvplat::test::SetOsVersion(10, 0, 19045);
  qvlm::LmInitializePrintMonitor2(&init_, &handle);
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"IP_127.0.0.1", u"P");
  qvlm::ClassifyPort(port);
  EXPECT_EQ(port->kind, qvlm::PortOpen | qvlm::PortBidi | qvlm::PortTcp);
  ASSERT_NE(port->address, nullptr);
  // The address is kept without the "IP_" prefix of the port name.
  EXPECT_STREQ(port->address, "127.0.0.1");
  qvlm::FreePortRecord(port);
}

TEST_F(MonitorPartsTest, PortModeKeepsThePreviousMode) {
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB001", u"P");
  // False means that no value was found. The record still holds a usable mode, 1, from its
  // creation.
  EXPECT_FALSE(qvlm::ReadPortMode(port));
  EXPECT_EQ(port->portMode, 1u);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, qvlm::kStatusPrintersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  const DWORD mode = 3;
  RegSetValueExW(key, u"MyPortMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), 4);
  EXPECT_TRUE(qvlm::ReadPortMode(port));
  EXPECT_EQ(port->portMode, 3u);
  RegDeleteValueW(key, u"MyPortMode");
  RegCloseKey(key);
  // With the value deleted the call fails again, but the mode stays at the 3 read before and does
  // not fall back to 1. Callers must not take false as a reset.
  EXPECT_FALSE(qvlm::ReadPortMode(port));
  EXPECT_EQ(port->portMode, 3u);
  qvlm::FreePortRecord(port);
}

// "PollInterval" only ever shortens the status threads' cycle, down to
// 100 ms; the cycle between jobs is a third longer.
TEST_F(MonitorPartsTest, PollIntervalOnlyShortensTheCycle) {
  EXPECT_EQ(qvlm::PollJobCycleMs(), 3000u);
  // A third longer than the job cycle: 3000 gives 4000, and a shortened 300 gives 400.
  EXPECT_EQ(qvlm::PollIdleCycleMs(3000), 4000u);
  EXPECT_EQ(qvlm::PollIdleCycleMs(300), 400u);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, qvlm::kStatusPrintersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  struct Case {
    DWORD type;
    DWORD value;
    DWORD cycle;
  };
  // 0 counts as no setting, 20 is raised to the floor of 100, and 60000 is cut to the default
  // 3000. 300 and 2999 lie in between and are used as they are. The last case holds a valid 300 of
  // the wrong registry type and is ignored.
  for (const Case& c : {Case{REG_DWORD, 0, 3000}, Case{REG_DWORD, 20, 100}, Case{REG_DWORD, 300, 300},
                        Case{REG_DWORD, 2999, 2999}, Case{REG_DWORD, 60000, 3000}, Case{REG_BINARY, 300, 3000}}) {
    ASSERT_EQ(RegSetValueExW(key, u"PollInterval", 0, c.type, reinterpret_cast<const BYTE*>(&c.value), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(qvlm::PollJobCycleMs(), c.cycle) << c.type << " " << c.value;
  }
  RegCloseKey(key);
}

TEST_F(MonitorPartsTest, DeviceModelMustBeTheDriversModel) {
  // The printer's driver as its record names it.
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\P", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
  const std::u16string driver = u"QV Color MFP C4510 PS";
  // The size is in bytes and includes the terminating null: 21 characters plus 1, times 2, makes
  // 44.
  RegSetValueExW(key, u"Printer Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(driver.c_str()),
                 static_cast<DWORD>((driver.size() + 1) * 2));
  RegCloseKey(key);
  // The driver's model is looked up while the record is created, so the registry value has to be
  // in place before this call.
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB001", u"P");
  EXPECT_EQ(port->driverModelMask, 0x0001000000000000ull);
  EXPECT_EQ(qvlm::CheckDeviceModel(port, "MFG:QV;MDL:Color MFP C4510;CMD:PJL;"), 1);
  EXPECT_EQ(port->deviceModelMask, 0x0001000000000000ull);
  EXPECT_EQ(port->supportedModel, 1u);
  // Covers the long key name and lower-case text as well as another model. The mismatch also
  // clears the mask and the supported flag from the successful check before it, so an old match
  // cannot linger.
  EXPECT_EQ(qvlm::CheckDeviceModel(port, "MFG:QV;MODEL:color mfp c4520;"), 0);
  EXPECT_EQ(port->deviceModelMask, 0u);
  EXPECT_EQ(port->supportedModel, 0u);
  qvlm::FreePortRecord(port);
}

TEST_F(MonitorPartsTest, JobNames) {
  EXPECT_EQ(qvlm::Crc16Arc(reinterpret_cast<const unsigned char*>("abc"), 3), 0x9738);
  qvplat::test::SetComputerName(u"AB");
  // Room for 24 characters and the terminating null.
  char name[25] = {};
  qvlm::CreateHostJobName(name, sizeof(name));
  const unsigned short crc = qvlm::Crc16Arc(reinterpret_cast<const unsigned char*>("AB"), 2);
  char crcText[5];
  std::snprintf(crcText, sizeof(crcText), "%04X", crc);
  // After the leading "03" come the hex codes of 'A' and 'B', 4142, zeros up to 12 characters, and
  // then the CRC of the computer name in four hex digits. The last 8 characters are checked only
  // by the total length of 24.
  EXPECT_EQ(std::string(name).substr(0, 16), "034142000000" + std::string(crcText));
  EXPECT_EQ(std::strlen(name), 24u);

  // Two UUIDs whose last fields read alike without two digits a byte.
  UUID a{0x01020304, 0x0506, 0x0708, {0x01, 0x23, 0, 0, 0, 0, 0, 0}};
  // Without padding, bytes 01 23 and 12 03 would both print as "123". With two digits a byte they
  // become "0123" and "1203", so the two identifiers stay apart.
  UUID b{0x01020304, 0x0506, 0x0708, {0x12, 0x03, 0, 0, 0, 0, 0, 0}};
  qvplat::test::QueueUuids({a, b});
  char first[33] = {}, second[33] = {};
  qvlm::CreateJobClientId(first, sizeof(first));
  qvlm::CreateJobClientId(second, sizeof(second));
  EXPECT_STREQ(first, "01020304050607080123000000000000");
  EXPECT_EQ(std::strlen(second), 32u);
  EXPECT_STRNE(first, second);
}

TEST_F(MonitorPartsTest, HeapHelpersUseClearedBlocksOfThePrivateHeap) {
  auto* block = static_cast<BYTE*>(qvlm::HeapAllocCleared(64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  // Asking the private heap for the block's size also shows that the block came from that heap.
  EXPECT_EQ(HeapSize(qvlm::PrivateHeap(), 0, block), 64u);
  EXPECT_TRUE(qvlm::HeapFreeIfAny(block));
  // Null is accepted and gives 0, so callers can free optional pointers without a check of their
  // own.
  EXPECT_EQ(qvlm::HeapFreeIfAny(nullptr), 0);
  BYTE* buffer = nullptr;
  DWORD length = 0;
  // Starts from a null buffer and length 0; both are updated through the pointers. Dropping 2 of
  // the 6 bytes then leaves "cdef" with length 4.
  EXPECT_TRUE(qvlm::AppendBytes(&buffer, &length, reinterpret_cast<const BYTE*>("abcdef"), 6));
  qvlm::DropLeadingBytes(&buffer, &length, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), "cdef");
  qvlm::HeapFreeIfAny(buffer);
  DWORD start = 0;
  EXPECT_FALSE(qvlm::TickTimer(&start, false, 10));
  // An interval of 0 has passed at once, and the call leaves a non-zero tick in start.
  EXPECT_TRUE(qvlm::TickTimer(&start, true, 0));
  EXPECT_NE(start, 0u);
}

TEST_F(MonitorPartsTest, StatusTemplateRows) {
  const qvlm::StatusRecord* rows = qvlm::StatusRecordTemplate();
  // Each expectation carries its index, so moving a row fails the test just as changing its values
  // does.
  struct Row {
    int index;
    const char* name;
    DWORD size, element, kind, group, flags;
    std::uint64_t mask;
  } expected[] = {
      {0, "ErrPeriodicChange", 4, 0, 1, 0, 3, ~0ull},
      {1, "ErrConsumables", 4, 0, 1, 0, 3, ~0ull},
      {2, "TonerRemain", 4, 0, 1, 0x1, 3, ~0ull},
      {3, "DrumRemain", 4, 0, 1, 0x1, 3, ~0ull},
      {4, "CRURemain", 4, 0, 1, 0x1, 3, ~0ull},
      {5, "ErrBinError", 4, 0, 1, 0, 3, ~0ull},
      {6, "ErrHWError", 4, 0, 1, 0x2, 3, ~0ull},
      {7, "ErrHWErrorDetail", 4, 0, 1, 0x2, 3, ~0ull},
      {8, "ErrSupplies", 4, 0, 1, 0, 3, ~0ull},
      {9, "ErrSupplies2", 4, 0, 1, 0, 3, ~0ull},
      {10, "ErrPaperJam", 4, 0, 1, 0, 3, ~0ull},
      {11, "ErrJamZone", 4, 0, 1, 0, 3, ~0ull},
      {12, "ErrPaperSizeError", 4, 0, 1, 0, 3, ~0ull},
      {13, "ErrNoPaper2", 8, 0, 1, 0, 3, ~0ull},
      {14, "ErrCoverOpen", 4, 0, 1, 0x1, 3, ~0ull},
      {15, "PowerSaveEnd", 4, 0, 1, 0x2, 3, ~0ull},
      {16, "CurrentFeeder", 4, 0, 1, 0x2, 3, ~0ull},
      {17, "PrinterBinConfig", 0xFFFFFFFF, 12, 1, 0x2, 3, ~0ull},
      {18, "PrinterExtConfig", 4, 0, 1, 0x1, 3, ~0ull},
      {19, "PrinterStatus", 12, 0, 8, 0x1, 3, ~0ull},
      {20, "FWStatus", 4, 0, 8, 0x1, 3, ~0ull},
      {21, "PrinterDisplay2", 260, 0, 1, 0x8, 3, ~0ull},
      {22, "PrinterDisplay", 132, 0, 1, 0x8, 3, ~0ull},
      {23, "AssetPlate", 32, 0, 9, 0x10, 3, ~0ull},
      {24, "DisplayLang", 4, 0, 9, 0x20, 3, ~0ull},
      {25, "PrinterExtStatus", 4, 0, 1, 0x1, 3, ~0ull},
      {26, "PrinterManufacturer", 32, 0, 1, 0x2, 3, ~0ull},
      {27, "PrinterModel", 64, 0, 1, 0x2, 3, ~0ull},
      {28, "JobStatus", 4, 0, 6, 0, 3, ~0ull},
      {29, "SendingJobInfo", 292, 0, 2, 0, 0, ~0ull},
      {30, "PrintingJobInfo2", 320, 0, 2, 0, 0, ~0ull},
      {31, "PrinterQueue", 4, 0, 5, 0, 0, ~0ull},
      {32, "PrinterOptConfig", 0xFFFFFFFF, 8, 9, 0x2, 3, ~0ull},
      {33, "PrinterMemory", 4, 0, 9, 0x2, 3, ~0ull},
      {34, "EmulationInfo", 0xFFFFFFFF, 4, 9, 0x2, 3, ~0ull},
      {35, "PageCount", 4, 0, 9, 0, 3, ~0ull},
      {36, "PrinterName", 0, 0, 0, 0, 0, ~0ull},
      {37, "Port", 0, 0, 0, 0, 0, ~0ull},
      {38, "OppPowerSaveTime", 4, 0, 9, 0x4, 3, ~0ull},
      {39, "OppPowerSaveTime2", 4, 0, 9, 0x4, 3, 0xFFFFFFF0FFFFFFFFull},
      {40, "OppPaperType", 4, 0, 9, 0x4, 3, ~0ull},
      {41, "OppPaperType1", 4, 0, 9, 0x4, 3, ~0ull},
      {42, "OppPaperType2", 4, 0, 9, 0x4, 3, ~0ull},
      {43, "OppPaperType3", 4, 0, 9, 0x4, 3, ~0ull},
      {44, "OppPaperType4", 4, 0, 9, 0x4, 3, ~0ull},
      {45, "OppPaperType5", 4, 0, 9, 0x4, 3, 0xFFFFFFF0FFFFFFFFull},
      {46, "OppIntrayMTDir", 4, 0, 9, 0x4, 3, ~0ull},
      {47, "OppPaperSort", 4, 0, 9, 0x4, 3, ~0ull},
      {48, "OppOuttray", 4, 0, 9, 0x4, 3, ~0ull},
      {49, "SpooledFileInfo", 300, 0, 6, 0, 3, ~0ull},
      {50, "CurrentStatus", 0, 0, 0, 0x1, 0, ~0ull},
      {51, "PrinterStatusEx", 0, 0, 0, 0x1, 0, ~0ull},
      {52, "PortEx", 0, 0, 0, 0x1, 0, ~0ull},
      {53, "IconState", 4, 0, 1, 0x2, 3, ~0ull},
  };
  // Guards the table above: 54 entries cover indexes 0 to 53, and the row after them must have a
  // null name, which ends the template.
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), 54u);
  for (const auto& e : expected) {
    const qvlm::StatusRecord& row = rows[e.index];
    EXPECT_STREQ(row.name, e.name) << e.index;
    EXPECT_EQ(row.size, e.size) << e.name;
    EXPECT_EQ(row.elementSize, e.element) << e.name;
    EXPECT_EQ(row.kind, e.kind) << e.name;
    EXPECT_EQ(row.group, e.group) << e.name;
    EXPECT_EQ(row.flags, e.flags) << e.name;
    EXPECT_EQ(row.modelMask, e.mask) << e.name;
  }
  EXPECT_EQ(rows[54].name, nullptr);
  // Fits 55 rows of 56 bytes: the 54 records and the terminating row.
  EXPECT_EQ(qvlm::kStatusTemplateBytes, 3080u);

  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB001", u"P");
  // With no model known, records of some models only are missing.
  EXPECT_EQ(qvlm::FindStatusRecord("OppPowerSaveTime2", port->statusTable, port, true), nullptr);
  // This row's mask is all ones. It is found even though the device mask is still 0 and the two
  // have no bit in common, so all ones means any model, known or not.
  EXPECT_NE(qvlm::FindStatusRecord("OppPowerSaveTime", port->statusTable, port, true), nullptr);
  // Bit 48 is set in 0xFFFFFFF0FFFFFFFF, which leaves out only bits 32 to 35, so the restricted
  // record is now found.
  port->deviceModelMask = 0x0001000000000000ull;
  EXPECT_NE(qvlm::FindStatusRecord("OppPowerSaveTime2", port->statusTable, port, true), nullptr);
  qvlm::StatusRecord* counted = qvlm::FindStatusRecord("PrinterOptConfig", port->statusTable, port, true);
  EXPECT_EQ(counted, nullptr);  // counted arrays are built by their writers
  qvlm::FreePortRecord(port);
}

TEST_F(MonitorPartsTest, StoringAnEqualValueIsNoChangeUnlessAlways) {
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB001", u"P");
  qvlm::StatusRecord* row = qvlm::FindStatusRecord("PageCount", port->statusTable, port, false);
  const DWORD value = 7;
  // The first store counts as a change. The same 7 again does not, unless the last argument asks
  // for the value to be treated as changed regardless.
  EXPECT_TRUE(qvlm::StoreStatusValue(row, &value, false));
  EXPECT_FALSE(qvlm::StoreStatusValue(row, &value, false));
  EXPECT_TRUE(qvlm::StoreStatusValue(row, &value, true));
  qvlm::StatusRecord* name = qvlm::FindStatusRecord("PrinterName", port->statusTable, port, false);
  // The template gives this row a size of 0, so there is nothing to store, and even the last
  // argument cannot force it.
  EXPECT_FALSE(qvlm::StoreStatusValue(name, &value, true));  // a name only
  qvlm::FreePortRecord(port);
}

class PjlTest : public MonitorPartsTest {
 protected:
  // The kind is set directly and ClassifyPort is skipped, so a name such as "IP_1" needs no port
  // in the spooler. The caller frees the record.
  qvlm::PortRecord* Port(const char16_t* name, DWORD kind) {
    qvlm::PortRecord* port = qvlm::CreatePortRecord(name, u"P");
    port->kind = kind;
    return port;
  }
};

TEST_F(PjlTest, HeaderAndTrailerCarryOnlySafeNames) {
  qvlm::PortRecord* usb = Port(u"USB001", qvlm::PortOpen | qvlm::PortUsb | qvlm::PortBidi);
  qvlm::PjlHeaderOptions options{};
  options.allStatus = options.jobLine = options.nameValue = 1;
  std::strcpy(options.jobName, "034142000000ABCD0000002A");
  char out[1024];
  DWORD n = qvlm::BuildPjlJobHeader(out, options, usb);
  EXPECT_EQ(std::string(out, n),
            "\x1B%-12345X@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO "
            "STATUS\r\n@PJL JOB NAME=\"034142000000ABCD0000002A\"\r\n");
  n = qvlm::BuildPjlJobTrailer(out, options, usb);
  // 15 characters of @PJL EOJ NAME=" plus the 24 of the job name, 3 for the closing quote and line
  // end, and 9 for the exit sequence make 51.
  EXPECT_EQ(n, 51u);
  // The name is sent between quotes on a PJL line. A quote would end it early, a line break would
  // start a command of its own, and a form feed is a control character. Such names, like an empty
  // one, are left out altogether and not repaired.
  for (const char* bad : {"a\"b", "a\r\n@PJL RESET", "x\x0cy", ""}) {
    std::strcpy(options.jobName, bad);
    n = qvlm::BuildPjlJobHeader(out, options, usb);
    // An empty string is found in any text, so for the empty name the search is for "NAME"
    // instead.
    EXPECT_EQ(std::string(out, n).find(bad[0] ? bad : "NAME"), std::string::npos) << bad;
    n = qvlm::BuildPjlJobTrailer(out, options, usb);
    EXPECT_EQ(std::string(out, n), "@PJL EOJ\r\n\x1B%-12345X");
  }
  qvlm::PortRecord* tcp = Port(u"IP_1", qvlm::PortOpen | qvlm::PortTcp | qvlm::PortBidi);
  // Only jobLine is on from here, so the status lines disappear. On a TCP port the job name goes
  // out as a JOBATTR identifier, not as JOB NAME.
  std::memset(&options, 0, sizeof(options));
  options.jobLine = 1;
  std::strcpy(options.jobName, "0123456789ABCDEF0123456789ABCDEF");
  n = qvlm::BuildPjlJobHeader(out, options, tcp);
  EXPECT_EQ(std::string(out, n), "\x1B%-12345X@PJL SET JOBATTR=\"@JCID=0123456789ABCDEF0123456789ABCDEF\"\r\n");
  qvlm::FreePortRecord(usb);
  qvlm::FreePortRecord(tcp);
}

TEST_F(PjlTest, SniffingStaysInsideTheBufferAndNeverWritesIt) {
  // An emulation of -1 means nothing was recognised, and fromData is 1 only when a job name was
  // taken from the data. Cut-off input, an identifier with a line break in it and one of 81
  // characters must all leave the record as it was.
  struct Case {
    std::string data;
    LONG emulation;
    DWORD fromData;
    std::string jobName;
  } cases[] = {
      {"\x1B%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\r\n", 1, 0, ""},
      {"\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n", 2, 0, ""},
      {"\x1B%-12345X@PJL ENTER LANGUAGE=KTVN\r\n", 2, 0, ""},
      {"\x1B%-12345X@PJL ENTER", -1, 0, ""},  // too short for the language
      {"\x1B%-12345X@PJL SET JOBATTR=\"@JCID=ABC123\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n", 1, 1, "ABC123"},
      {"\x1B%-12345X@PJL SET JOBATTR=\"@JCID=ABC", -1, 0, ""},  // no closing quote in the buffer
      {"\x1B%-12345X@PJL SET JOBATTR=\"@JCID=A\r\n@PJL RESET\"\r\n", -1, 0, ""},
      {"\x1B%-12345X@PJL SET JOBATTR=\"@JCID=" + std::string(81, 'X') + "\"\r\n", -1, 0, ""},
      {"%!PS-Adobe-3.0\n", 1, 0, ""},
      {"%!", -1, 0, ""},
  };
  for (const auto& c : cases) {
    qvlm::PortRecord* port = Port(u"IP_1", qvlm::PortOpen | qvlm::PortTcp | qvlm::PortBidi);
    // A known name set beforehand shows whether the sniffer replaced it; cases with an empty
    // jobName expect "OWN" to remain.
    std::strcpy(port->jobName, "OWN");
    // Built without a terminating null, so the sniffer has to go by the length it is given.
    std::vector<BYTE> buffer(c.data.begin(), c.data.end());
    const std::vector<BYTE> before = buffer;
    qvlm::DetectEmulation(port, buffer.data(), static_cast<DWORD>(buffer.size()));
    EXPECT_EQ(port->emulation, c.emulation) << c.data;
    EXPECT_EQ(port->jobNameFromData, c.fromData) << c.data;
    EXPECT_STREQ(port->jobName, c.jobName.empty() ? "OWN" : c.jobName.c_str()) << c.data;
    EXPECT_EQ(buffer, before);
    qvlm::FreePortRecord(port);
  }
  // An empty identifier is blanked in the monitor's own copy.
  qvlm::PortRecord* port = Port(u"IP_1", qvlm::PortOpen | qvlm::PortTcp | qvlm::PortBidi);
  const std::string data = "\x1B%-12345X@PJL SET JOBATTR=\"@JCID=\"\r\n";
  std::vector<BYTE> buffer(data.begin(), data.end());
  qvlm::DetectEmulation(port, buffer.data(), static_cast<DWORD>(buffer.size()));
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), data);
  ASSERT_NE(port->sniffCopy, nullptr);
  // The six characters of @JCID= become six spaces, so the copy keeps the length of the data while
  // the caller's buffer stays untouched.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(port->sniffCopy), port->sniffCopyLength),
            "\x1B%-12345X@PJL SET JOBATTR=\"      \"\r\n");
  qvlm::FreePortRecord(port);
}

TEST_F(MonitorPartsTest, TrayCount) {
  // A 4-byte count followed by entries of 12 bytes, each starting with a 2-byte tray number: 40
  // bytes for three trays.
  BYTE trays[4 + 3 * 12] = {};
  const DWORD count = 3;
  std::memcpy(trays, &count, 4);
  const WORD numbers[3] = {1, 2001, 2};
  for (int i = 0; i < 3; ++i) std::memcpy(trays + 4 + 12 * i, &numbers[i], 2);
  // Three entries give a count of 2, because the one numbered 2001 is not counted.
  EXPECT_EQ(qvlm::CountTrays(trays, sizeof(trays)), 2u);
  // The first entry ends at byte 16 and the second would end at 28, so within 20 bytes only one is
  // whole, whatever the leading count of 3 says.
  EXPECT_EQ(qvlm::CountTrays(trays, 20), 1u);  // entries past the size are not read
}

}  // namespace
}  // namespace prntest
