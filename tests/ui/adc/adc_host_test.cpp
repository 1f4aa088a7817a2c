// prnhost adc end to end: a printer on a network port configured from a
// real SNMP agent through the model's library, and a printer on a USB port
// with bidirectional support configured from its "LM_" values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/host/host_tool_fixture.h"
#include "tests/support/snmp_agent.h"

namespace {

using adctest::DeviceObject;
using adctest::SnmpAgent;

// Drives the prnhost tool through its command line, as a user would: each test prepares the source
// of the values, runs adc and looks for whole lines in what it prints. The source is an SNMP agent
// for the network printer, stored "LM_" values for the USB printer and a registry key for the web
// monitor. RunOk serves for commands that must succeed, and Run where a failing status is
// expected. Printer and settings are kept between the separate runs of a test, so the order of the
// commands matters.
class AdcHostTest : public prntest::HostToolTest {
 protected:
  // An empty address leaves out the --address switch, as for the USB printer.
  void Install(const std::string& name, const std::string& port, const std::string& address) {
    const std::string plugins = (prntest::TestProgramFolder().parent_path() / "plugins").string();
    RunOk("install --model '" + prntest::SampleModelFolder().string() + "' --plugins '" + plugins + "' --name '" +
          name + "' --port " + port + (address.empty() ? "" : " --address " + address));
  }
  // The added line end keeps a line from matching the start of a longer one: "Run mode 3: 0" is
  // not found in "Run mode 3: 01".
  static bool Has(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }
};

TEST_F(AdcHostTest, NetworkPrinterFromTheAgent) {
  if (!SnmpAgent::Available()) GTEST_SKIP() << "snmpd or snmpget is not installed";
  SnmpAgent agent;
  agent.Override("1.3.6.1.2.1.1.2.0", "object_id", "1.3.6.1.4.1.32473.9.1.4510");
  // This standard object counts kilobytes: 1048576 / 1024 is 1024, hence "1024MB".
  agent.Override("1.3.6.1.2.1.25.2.2.0", "integer", "1048576");
  agent.Override(DeviceObject("HardDisk"), "integer", "2");
  // A bit mask again: 5 is binary 101, so mailboxes 1 and 3 are "False" and mailbox 2 is "True".
  agent.Override(DeviceObject("MonopolyMailboxBin"), "integer", "5");
  agent.Tray(1, 4, 215900, 279400, "recycled", "blue");
  // Given in ten-thousandths of an inch, while tray 1 is in micrometres. 110000 times 2.54 is
  // 279400 and 85000 times 2.54 is 215900: Letter with the long side first, hence "SEF" and a
  // width of 279400.
  agent.Tray(2, 3, 110000, 85000, "customPaper(Proofs)", "white");
  std::string error;
  ASSERT_TRUE(agent.Start(std::filesystem::path(Root()) / "snmpd", "secret", error)) << error;
  Install("QV Net", "IP_127.0.0.1", "127.0.0.1");

  // The tool runs as a child process and takes the agent's port from its environment. The variable
  // is removed after both runs so that later commands do not inherit it.
  setenv("QV_SNMP_PORT", std::to_string(agent.Port()).c_str(), 1);
  const std::string out = RunOk("adc --printer 'QV Net' --mode 3 --set CommunityName=secret");
  // The community is not given again: the first run saved it with the printer's settings.
  const std::string report = RunOk("adc --printer 'QV Net' --report");
  unsetenv("QV_SNMP_PORT");
  for (const char* line : {"interface network", "set HardDisk = False", "set InstalledMemory = 1024MB",
                           "set PermissionMailbox1 = False", "set PermissionMailbox2 = True",
                           "set PermissionMailbox3 = False", "set PaperSize_Tray1 = Letter",
                           "set PaperDirection_Tray1 = LEF", "set PaperType_Tray1 = Recycled",
                           "set PaperColor_Tray1 = Blue", "set PaperSize_Tray2 = Letter",
                           "set PaperDirection_Tray2 = SEF", "set PaperWidth_Tray2 = 279400",
                           "set PaperType_Tray2 = Custom_PaperType01",
                           "set Custom_PaperType01_CustomName = Proofs", "Run mode 3: 0", "address \"\""})
    EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
  // The first run printed an empty address because none was configured yet; the report reads it
  // from the device and stores it.
  for (const char* line : {"set NetworkAddress = 127.0.0.1", "set GetTrayInfomation = On",
                           "set ADCResult = Device information was read.", "RunAndReport: 0",
                           "address \"127.0.0.1\""})
    EXPECT_TRUE(Has(report, line)) << line << "\n" << report;

  // What the run set was saved for the device settings.
  const std::string got = RunOk("get --printer 'QV Net' HardDisk PaperType_Tray1 PaperSize_Tray2 NetworkAddress "
                                "CommunityName Custom_PaperType01_CustomName");
  EXPECT_EQ(got,
            "HardDisk=False\nPaperType_Tray1=Recycled\nPaperSize_Tray2=Letter\nNetworkAddress=127.0.0.1\n"
            "CommunityName=secret\nCustom_PaperType01_CustomName=Proofs\n");
}

TEST_F(AdcHostTest, UsbPrinterFromItsLanguageMonitorValues) {
  Install("QV USB", "USB002", "");
  // The trays as the language monitor reports them: the count, then one
  // 32-byte record per tray (media code at +16, size in tenths of a mm).
  std::string block(64, '\0');
  auto put = [&](size_t at, int32_t value) { std::memcpy(block.data() + at, &value, 4); };
  put(0, 2);
  // The count shares the first record, so tray 1 starts at 0 and tray 2 at 32. 2159 by 2794 tenths
  // of a millimetre is Letter and 2794 by 4318 is Tabloid; media codes 6 and 4 come out as
  // Recycled and Thick1.
  put(16, 6);
  put(24, 2159);
  put(28, 2794);
  put(48, 4);
  put(56, 2794);
  put(60, 4318);
  std::string hex;
  // Taken as unsigned, since a negative char would be widened and print more than two digits.
  for (unsigned char c : block) {
    char two[3];
    std::snprintf(two, sizeof(two), "%02x", c);
    hex += two;
  }
  RunOk("printer-data --printer 'QV USB' set LM_InputTray --type binary " + hex);
  RunOk("printer-data --printer 'QV USB' set LM_HardDisk --type binary 0100");
  // The bytes are in little-endian order: 00 10 00 00 is 0x1000, or 4096 megabytes.
  RunOk("printer-data --printer 'QV USB' set LM_MemorySizeInMByte --type binary 00100000");
  const std::string out = RunOk("adc --printer 'QV USB'");
  for (const char* line : {"interface local", "set HardDisk = True", "set InstalledMemory = 4096MB",
                           "set PaperSize_Tray1 = Letter", "set PaperType_Tray1 = Recycled",
                           "set PaperColor_Tray1 = *Undefined", "set PaperSize_Tray2 = Tabloid",
                           "set PaperType_Tray2 = Thick1", "Run mode 3: 0"})
    EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
}

TEST_F(AdcHostTest, WebMonitorFromTheMachineKeys) {
  // The single quotes carry the blanks and backslashes of the key through the shell unchanged.
  const std::string key = "--root HKLM 'SOFTWARE\\QV\\Local Status\\Printers\\QV Color MFP C4510 PS'";
  EXPECT_TRUE(Has(RunOk("adc " + printer_ + " --web-monitor"), "LaunchLocalWebMonitor: false"));
  RunOk("registry " + key + " --set Program --type sz 'Z:\\bin\\true'");
  // The tool prints each backslash of a value doubled, so the literal needs four for one in the
  // registry.
  EXPECT_TRUE(Has(RunOk("registry " + key), "  \"Program\" = REG_SZ \"Z:\\\\bin\\\\true\""));
  EXPECT_TRUE(Has(RunOk("adc " + printer_ + " --web-monitor"), "LaunchLocalWebMonitor: true"));
  RunOk("registry " + key + " --delete Program");
  EXPECT_TRUE(Has(RunOk("adc " + printer_ + " --web-monitor"), "LaunchLocalWebMonitor: false"));
  int status = 0;
  // A type that the command does not take ends it with status 2, so Run is used, which hands back
  // the status.
  Run("registry " + key + " --set Program --type qword 1", &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
