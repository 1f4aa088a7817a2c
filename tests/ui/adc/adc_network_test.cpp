// The network interface against the model's device-configuration library
// and a real SNMP agent: the device's selection, its values, its trays and
// the texts it sends, each case with an agent of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/internal.h"
#include "platform/winspool.h"
#include "tests/support/sample_printer.h"
#include "tests/support/snmp_agent.h"
#include "ui/adc/adcinterface.h"

namespace {

using adctest::DeviceObject;
using adctest::SnmpAgent;
using Qvpf::CADCIFNet;
using Qvpf::TrayInfoRecord;

// The sysObjectID that the fixture's agent reports, and the one a selection must name to succeed.
constexpr const char* kObjectId = "1.3.6.1.4.1.32473.9.1.4510";

// Holds one agent, one interface and at most one open device for each test. Values and trays have
// to be laid down on the agent before Open, which starts it.
class AdcNetworkTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    // Skipping ends SetUp and leaves out the test's body, but TearDown still runs, so it must cope
    // with an agent that was not started and a device that was not opened.
    if (!SnmpAgent::Available()) GTEST_SKIP() << "snmpd or snmpget is not installed";
    agent_.Override("1.3.6.1.2.1.1.2.0", "object_id", kObjectId);
  }
  void TearDown() override {
    // The device is closed while the agent and the port setting are still there. The environment
    // variable belongs to the whole process and would reach later tests if it stayed set.
    if (device_ != nullptr) net_.CloseDevice(device_);
    agent_.Stop();
    unsetenv("QV_SNMP_PORT");
    prntest::SamplePrinterTest::TearDown();
  }
  // Starts the agent and opens a session on it, the device selected.
  DWORD Open(const std::string& community = "secret", const std::string& objectId = kObjectId) {
    // The agent is started with "secret" whatever the arguments say: community and objectId are
    // only what the interface sends and expects, so passing others produces a mismatch. The checks
    // are EXPECTs because an ASSERT cannot return from a function that gives a value.
    std::string error;
    EXPECT_TRUE(agent_.Start(std::filesystem::path(Root()) / "snmpd", "secret", error)) << error;
    // The port has to be in the environment before the device is selected, since it is not among
    // the arguments or attributes given to the interface.
    setenv("QV_SNMP_PORT", std::to_string(agent_.Port()).c_str(), 1);
    EXPECT_TRUE(net_.SetLibrary(qvplat::ToUtf8(qvplat::WindowsPath(QV_ADC_MODULE))));
    device_ = net_.OpenDevice("", "", 0);
    EXPECT_NE(device_, nullptr);
    // SetAttribute takes an untyped pointer: the mode is passed as the address of a WORD, the
    // texts as their characters. The compiler cannot catch a mix-up of the two.
    const WORD mode = 3;
    EXPECT_EQ(net_.SetAttribute(device_, "_QVZADC_Mode", &mode), 0u);
    EXPECT_EQ(net_.SetAttribute(device_, "_QVZADC_EWSTryAddress", "127.0.0.1"), 0u);
    EXPECT_EQ(net_.SetAttribute(device_, "_QVZADC_CommunityName", community.c_str()), 0u);
    // The answers the tests rely on are 0 for a selected device, 8 when the agent answers without
    // the expected object id, and 1 when there is no answer.
    return net_.SelectDevice(device_, nullptr, "IP_127.0.0.1", "QV Color MFP C4510 PS", objectId);
  }

  SnmpAgent agent_;
  CADCIFNet net_;
  // Stays null until a device is opened; TearDown closes whatever is stored here, so a test that
  // closes it itself must reset it.
  void* device_ = nullptr;
};

TEST_F(AdcNetworkTest, SelectionByObjectId) {
  EXPECT_EQ(Open("secret", kObjectId), 0u);
  EXPECT_EQ(net_.SelectDevice(device_, nullptr, "IP_127.0.0.1", "", "1.3.6.1.4.1.32473.9.1.9999"), 8u);
  // An empty object id is no wildcard: it counts as a mismatch, like a wrong one.
  EXPECT_EQ(net_.SelectDevice(device_, nullptr, "IP_127.0.0.1", "", ""), 8u);
  // A community the agent does not know gets no answer.
  const char* wrong = "other";
  // An attribute can be changed on an open device; the next selection uses the new community.
  EXPECT_EQ(net_.SetAttribute(device_, "_QVZADC_CommunityName", wrong), 0u);
  EXPECT_EQ(net_.SelectDevice(device_, nullptr, "IP_127.0.0.1", "", kObjectId), 1u);
}

TEST_F(AdcNetworkTest, SelectionByThePortsAddress) {
  // Neither an address nor a community is set on the device in this test, so the address has to
  // come from the port and the community from the default.
  qvplat::SpoolerPort port;
  port.name = u"IP_127.0.0.1";
  ASSERT_TRUE(qvplat::AddSpoolerPort(port));
  std::string error;
  // The agent accepts "public" here, not the fixture's usual "secret", to match the community used
  // when none is given.
  ASSERT_TRUE(agent_.Start(std::filesystem::path(Root()) / "snmpd", "public", error)) << error;
  setenv("QV_SNMP_PORT", std::to_string(agent_.Port()).c_str(), 1);
  ASSERT_TRUE(net_.SetLibrary(qvplat::ToUtf8(qvplat::WindowsPath(QV_ADC_MODULE))));
  device_ = net_.OpenDevice("", "", 0);
  ASSERT_NE(device_, nullptr);
  EXPECT_EQ(net_.SelectDevice(device_, nullptr, "IP_127.0.0.1", "", kObjectId), 0u);
  char text[256];
  // Reading the attributes back after the selection shows which address and community it settled
  // on.
  EXPECT_EQ(net_.GetValueString(device_, "_QVZADC_NetworkAddress", 0, text, sizeof(text)), 0u);
  EXPECT_STREQ(text, "127.0.0.1");
  EXPECT_EQ(net_.GetValueString(device_, "_QVZADC_CommunityName", 0, text, sizeof(text)), 0u);
  EXPECT_STREQ(text, "public");  // none was given
  EXPECT_EQ(net_.SelectDevice(device_, nullptr, "IP_10.9.9.9", "", kObjectId), 1u);  // no such port
}

TEST_F(AdcNetworkTest, ValuesOfTheDeviceMib) {
  // This is the standard hrMemorySize, in kilobytes: 4194304 / 1024 gives the 4096 megabytes
  // expected below.
  agent_.Override("1.3.6.1.2.1.25.2.2.0", "integer", "4194304");
  // An SNMP TruthValue is 1 for true and 2 for false. The 3 after these two is neither and must
  // fail instead of counting as true.
  agent_.Override(DeviceObject("HardDisk"), "integer", "1");
  agent_.Override(DeviceObject("RamDisk"), "integer", "2");
  agent_.Override(DeviceObject("Finisher"), "integer", "3");
  agent_.Override(DeviceObject("OffsetCatch"), "octet_str", "\"1\"");
  agent_.Override(DeviceObject("FinisherType"), "integer", "-5");
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so it survives only if it is
  // handled as unsigned all the way. The object sits at index 2, so the index must reach the
  // request too.
  agent_.Override(DeviceObject("MonopolyMailboxBin", 2), "unsigned", "4000000000");
  // 300 characters are longer than both buffers used below, so each of them forces a cut.
  agent_.Override(DeviceObject("ModelText"), "octet_str",
                  "\"" + std::string(300, 'x') + "\"");
  ASSERT_EQ(Open(), 0u);
  // Starts at a value no boolean answer has, so the check for 1 proves that the call wrote it.
  WORD flag = 7;
  EXPECT_EQ(net_.GetValueBoolean(device_, "HardDisk", 0, &flag), 0u);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(net_.GetValueBoolean(device_, "RamDisk", 0, &flag), 0u);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(net_.GetValueBoolean(device_, "Finisher", 0, &flag), 1u);     // not a TruthValue
  EXPECT_EQ(net_.GetValueBoolean(device_, "OffsetCatch", 0, &flag), 1u);  // another type
  EXPECT_EQ(net_.GetValueBoolean(device_, "DuplexModule", 0, &flag), 1u);  // no such object
  EXPECT_EQ(net_.GetValueBoolean(device_, "HardDisk", 1, &flag), 1u);     // no such index
  int32_t number = 0;
  EXPECT_EQ(net_.GetValueInteger(device_, "MemorySizeInMByte", 0, &number), 0u);
  EXPECT_EQ(number, 4096);
  EXPECT_EQ(net_.GetValueInteger(device_, "FinisherType", 0, &number), 0u);
  EXPECT_EQ(number, -5);
  DWORD unsignedValue = 0;
  EXPECT_EQ(net_.GetValueUInteger(device_, "MonopolyMailboxBin", 2, &unsignedValue), 0u);
  EXPECT_EQ(unsignedValue, 4000000000u);
  // The negative number that was fine as a signed integer is refused here, not wrapped to
  // 4294967291.
  EXPECT_EQ(net_.GetValueUInteger(device_, "FinisherType", 0, &unsignedValue), 1u);
  // A text is cut to the caller's buffer, whatever the device sends.
  char small[32];
  // Filled with a letter that is not in the text, so a missing terminator cannot be hidden by a
  // zero already in the buffer.
  std::memset(small, 'z', sizeof(small));
  EXPECT_EQ(net_.GetValueString(device_, "ModelText", 0, small, sizeof(small)), 0u);
  // 32 bytes leave room for 31 characters and the terminator; the 256-byte buffer below gives 255
  // in the same way.
  EXPECT_EQ(std::string(small), std::string(31, 'x'));
  char whole[256];
  EXPECT_EQ(net_.GetValueString(device_, "ModelText", 0, whole, sizeof(whole)), 0u);
  EXPECT_EQ(std::string(whole), std::string(255, 'x'));
}

TEST_F(AdcNetworkTest, TraysOfTheInputTable) {
  // The second argument is the unit of the sizes: 4 for micrometres, which pass through unchanged,
  // 3 for ten-thousandths of an inch.
  agent_.Tray(1, 4, 210000, 297000, "stationery", "white");
  agent_.Tray(2, 3, 85000, 110000, "heavyWeight", "blue");  // ten-thousandths of an inch
  agent_.Tray(3, 4, 297000, 420000, std::string(80, 'm'), "custom1(Sky)");
  ASSERT_EQ(Open(), 0u);
  DWORD count = 0;
  EXPECT_EQ(net_.GetNumberOfInputTrayInfo(device_, &count), 0u);
  EXPECT_EQ(count, 3u);
  TrayInfoRecord record = {};
  ASSERT_EQ(net_.GetInputTrayInfo(device_, 0, &record), 0u);
  EXPECT_EQ(record.width, 210000);
  EXPECT_EQ(record.length, 297000);
  EXPECT_STREQ(record.mediaType, "stationery");
  EXPECT_STREQ(record.mediaColor, "white");
  ASSERT_EQ(net_.GetInputTrayInfo(device_, 1, &record), 0u);
  // One ten-thousandth of an inch is 2.54 micrometres: 85000 * 2.54 = 215900 and 110000 * 2.54 =
  // 279400.
  EXPECT_EQ(record.width, 215900);
  EXPECT_EQ(record.length, 279400);
  ASSERT_EQ(net_.GetInputTrayInfo(device_, 2, &record), 0u);
  // The 80-character type is cut to the record's field, 63 characters and a terminator at position
  // 63.
  EXPECT_EQ(std::string(record.mediaType), std::string(63, 'm'));
  EXPECT_EQ(record.mediaType[63], '\0');
  EXPECT_EQ(net_.GetInputTrayInfo(device_, 3, &record), 1u);
}

// A closed device session leaves its SNMP session to the next one, which
// uses it only for exactly the same peer: another community (here one whose
// view leaves sysObjectID out) or another agent gets a session of its own.
TEST_F(AdcNetworkTest, ANewDeviceSessionReachesItsOwnPeer) {
  // The view contains only the host resources subtree, so "limited" is a valid community that gets
  // answers, but not for sysObjectID. That is why its selection ends in 8 and not in 1.
  agent_.Line("view hostOnly included .1.3.6.1.2.1.25");
  agent_.Line("rocommunity limited 127.0.0.1 -V hostOnly");
  std::string error;
  ASSERT_TRUE(agent_.Start(std::filesystem::path(Root()) / "snmpd", "secret", error)) << error;
  SnmpAgent second;
  // The second agent differs from the first in port and object id, while address and community are
  // the same. Reaching the wrong one therefore shows up as a mismatch.
  second.Override("1.3.6.1.2.1.1.2.0", "object_id", "1.3.6.1.4.1.32473.9.1.4511");
  ASSERT_TRUE(second.Start(std::filesystem::path(Root()) / "snmpd2", "secret", error)) << error;
  ASSERT_TRUE(net_.SetLibrary(qvplat::ToUtf8(qvplat::WindowsPath(QV_ADC_MODULE))));
  // One device session: opened, selected and closed; the selection's answer.
  auto select = [&](int port, const char* community, const char* objectId) {
    setenv("QV_SNMP_PORT", std::to_string(port).c_str(), 1);
    void* device = net_.OpenDevice("", "", 0);
    EXPECT_NE(device, nullptr);
    EXPECT_EQ(net_.SetAttribute(device, "_QVZADC_EWSTryAddress", "127.0.0.1"), 0u);
    EXPECT_EQ(net_.SetAttribute(device, "_QVZADC_CommunityName", community), 0u);
    const DWORD result = net_.SelectDevice(device, nullptr, "IP_127.0.0.1", "", objectId);
    EXPECT_EQ(net_.CloseDevice(device), 0u);
    return result;
  };
  const int first = agent_.Port();
  EXPECT_EQ(select(first, "secret", kObjectId), 0u);
  // Repeats the same peer, the one case in which the session left behind may be used again.
  EXPECT_EQ(select(first, "secret", kObjectId), 0u);
  // If the session opened with "secret" were used here, sysObjectID would be answered and the
  // result would be 0.
  EXPECT_EQ(select(first, "limited", kObjectId), 8u) << "answered without sysObjectID";
  EXPECT_EQ(select(first, "secret", kObjectId), 0u);
  // Only the port has changed. A session left over from the first agent would report the id ending
  // in 4510 and give 8.
  EXPECT_EQ(select(second.Port(), "secret", "1.3.6.1.4.1.32473.9.1.4511"), 0u);
  EXPECT_EQ(select(first, "secret", kObjectId), 0u);
}

TEST_F(AdcNetworkTest, SessionsAndLibraryPaths) {
  ASSERT_EQ(Open(), 0u);
  // The handle outlives the library's unloading between calls; closing it
  // twice is refused.
  void* second = net_.OpenDevice("", "", 0);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, device_);
  EXPECT_EQ(net_.CloseDevice(second), 0u);
  EXPECT_EQ(net_.CloseDevice(second), 1u);
  WORD flag = 0;
  // A closed handle is refused by value queries as well, with the ordinary failure code.
  EXPECT_EQ(net_.GetValueBoolean(second, "HardDisk", 0, &flag), 1u);
  // One interface keeps its first path; another interface may use another.
  EXPECT_TRUE(net_.SetLibrary(qvplat::ToUtf8(qvplat::WindowsPath(QV_ADC_MODULE))));
  EXPECT_FALSE(net_.SetLibrary("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\OTHER.DLL"));
  CADCIFNet other;
  // Setting a path does not load the library: a file that does not exist is accepted here and
  // fails only when a device is opened.
  EXPECT_TRUE(other.SetLibrary("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\OTHER.DLL"));
  EXPECT_EQ(other.OpenDevice("", "", 0), nullptr);  // no such library
  // A handle belongs to the interface that opened it. The refusal leaves device_ open, and
  // TearDown closes it through net_.
  EXPECT_EQ(other.CloseDevice(device_), 1u);
}

}  // namespace
