// The local interface over the printer's "LM_" values (the spooler's
// printer data answers while no language monitor takes the request), which
// printers are asked locally, and the model's local status program started
// with the printer's name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/winprocess.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "tests/support/sample_printer.h"
#include "tests/ui/adc/adc_test_support.h"
#include "ui/adc/adcinfocontrol.h"
#include "ui/adc/adcinterface.h"

namespace {

using Qvpf::CADCIFLocal;
using Qvpf::TrayInfoRecord;

// Each test writes printer data on the sample printer with Put and reads it back through a
// CADCIFLocal on the same handle. That handle identifies the printer, so the device argument of
// the calls stays null.
class AdcLocalTest : public prntest::SamplePrinterTest {
 protected:
  // Stores bytes as the printer's value of that name, replacing an earlier one, so a test can
  // change a block between two reads. ASSERT_EQ leaves only this helper: after a failed write the
  // failure is recorded, but the calling test runs on.
  void Put(const std::u16string& name, const std::vector<BYTE>& bytes) {
    ASSERT_EQ(SetPrinterDataW(Printer(), name.c_str(), REG_BINARY, const_cast<BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // An "LM_InputTray" block: the count, then 32-byte records (media code
  // at +16, width at +24 and length at +28 in tenths of a millimetre).
  static std::vector<BYTE> TrayBlock(int32_t count, const std::vector<std::array<int32_t, 3>>& trays,
                                     size_t size = 0) {
    // A size of 0 derives the length from the trays: three give 96 bytes, none gives the 4 that
    // the count alone needs. Any other size is taken as it is, to build blocks that are cut short
    // or oversized.
    std::vector<BYTE> block(size != 0 ? size : std::max<size_t>(4, 32 * trays.size()), 0);
    auto put = [&](size_t at, int32_t value) {
      // A field that would cross the end is dropped. With 80 bytes, record 2 starts at 64 and its
      // media code would sit at 80, so none of its fields is written.
      if (at + 4 <= block.size()) std::memcpy(block.data() + at, &value, 4);
    };
    for (size_t i = 0; i < trays.size(); ++i) {
      put(32 * i + 16, trays[i][0]);
      put(32 * i + 24, trays[i][1]);
      put(32 * i + 28, trays[i][2]);
    }
    // The count is independent of the number of records, which lets a test promise more trays than
    // the block holds.
    put(0, count);
    return block;
  }
};

TEST_F(AdcLocalTest, ValuesNeedTheirExactSize) {
  CADCIFLocal local(Printer());
  // Two little-endian bytes, the size of a WORD, are what a boolean has to be.
  Put(u"LM_HardDisk", {1, 0});
  Put(u"LM_RamDisk", {1, 0, 0, 0});
  // Little-endian bytes 00 08 00 00 make 0x0800, which is 2048.
  Put(u"LM_MemorySizeInMByte", {0, 8, 0, 0});
  Put(u"LM_SysName", {'Q', 'V', 0, 0});
  WORD flag = 0;
  EXPECT_EQ(local.GetValueBoolean(nullptr, "HardDisk", 0, &flag), 0u);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(local.GetValueBoolean(nullptr, "RamDisk", 0, &flag), 1u);  // 4 bytes for a boolean
  EXPECT_EQ(local.GetValueBoolean(nullptr, "Finisher", 0, &flag), 1u);  // not answered
  int32_t number = 0;
  EXPECT_EQ(local.GetValueInteger(nullptr, "MemorySizeInMByte", 0, &number), 0u);
  EXPECT_EQ(number, 2048);
  // The opposite mismatch to RamDisk: the two bytes that serve as a boolean are refused as an
  // integer.
  EXPECT_EQ(local.GetValueInteger(nullptr, "HardDisk", 0, &number), 1u);
  char text[4];
  EXPECT_EQ(local.GetValueString(nullptr, "SysName", 0, text, sizeof(text)), 0u);
  EXPECT_STREQ(text, "QV");
  Put(u"LM_SysName", {'Q', 'V', 'C', '4'});  // fills the buffer without a terminator
  EXPECT_EQ(local.GetValueString(nullptr, "SysName", 0, text, sizeof(text)), 1u);
  EXPECT_EQ(CADCIFLocal::MakeValueName("InputTray"), "LM_InputTray");
}

TEST_F(AdcLocalTest, InputTrayBlock) {
  CADCIFLocal local(Printer());
  // The three media codes take different paths: 1 and 13 come back as media names of their own, 99
  // as "Anything".
  Put(u"LM_InputTray", TrayBlock(3, {{1, 2100, 2970}, {13, 2159, 2794}, {99, 1000, 1480}}));
  DWORD count = 0;
  EXPECT_EQ(local.GetNumberOfInputTrayInfo(nullptr, &count), 0u);
  EXPECT_EQ(count, 3u);
  // Selection on the local interface succeeds here because the block reports trays; the same call
  // with a count of 0 fails in the next test.
  EXPECT_EQ(local.SelectDevice(nullptr, nullptr, "USB001", "", ""), 0u);
  TrayInfoRecord record;
  // Record 0 shares its first bytes with the count; the media code is at +16.
  ASSERT_EQ(local.GetInputTrayInfo(nullptr, 0, &record), 0u);
  // The block's tenths of a millimetre come back as thousandths: 2100 * 100 = 210000.
  EXPECT_EQ(record.width, 210000);
  EXPECT_EQ(record.length, 297000);
  EXPECT_STREQ(record.mediaType, "stationery");
  // The block's records carry no colour, so the text comes back empty.
  EXPECT_STREQ(record.mediaColor, "");
  ASSERT_EQ(local.GetInputTrayInfo(nullptr, 1, &record), 0u);
  EXPECT_STREQ(record.mediaType, "customPaper1");
  ASSERT_EQ(local.GetInputTrayInfo(nullptr, 2, &record), 0u);
  EXPECT_STREQ(record.mediaType, "Anything");
  EXPECT_EQ(local.GetInputTrayInfo(nullptr, 3, &record), 1u);  // the index equal to the count
}

TEST_F(AdcLocalTest, ShortOrEmptyBlocksFail) {
  CADCIFLocal local(Printer());
  TrayInfoRecord record;
  DWORD count = 0;
  // The count promises four trays; the block holds two and a half records.
  Put(u"LM_InputTray", TrayBlock(4, {{1, 2100, 2970}, {4, 2100, 2970}, {4, 2100, 2970}}, 80));
  // Record 1 takes up bytes 32-63, all within the 80 stored, so it can be read although the count
  // promises more than the block has.
  EXPECT_EQ(local.GetInputTrayInfo(nullptr, 1, &record), 0u);
  EXPECT_EQ(local.GetInputTrayInfo(nullptr, 2, &record), 1u);  // bytes 64-95 are not all there
  // Index 3 is below the count of 4, yet its bytes 96-127 lie wholly outside the block: the count
  // alone does not admit an index.
  EXPECT_EQ(local.GetInputTrayInfo(nullptr, 3, &record), 1u);
  // No trays: selection fails, so a local run opens nothing.
  Put(u"LM_InputTray", TrayBlock(0, {}));
  EXPECT_EQ(local.SelectDevice(nullptr, nullptr, "USB001", "", ""), 1u);
  // A negative count is answered as success with 0 trays. Handed on as an unsigned number, -2
  // would become 4294967294.
  Put(u"LM_InputTray", TrayBlock(-2, {}));
  EXPECT_EQ(local.GetNumberOfInputTrayInfo(nullptr, &count), 0u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(local.GetInputTrayInfo(nullptr, 0, &record), 1u);
  // Two bytes cannot hold the 4-byte count, so the query itself fails instead of reporting 0
  // trays.
  Put(u"LM_InputTray", {1, 0});
  EXPECT_EQ(local.GetNumberOfInputTrayInfo(nullptr, &count), 1u);
  // A block larger than 64 KiB is not read.
  Put(u"LM_InputTray", TrayBlock(1, {{1, 2100, 2970}}, 64 * 1024 + 32));
  EXPECT_EQ(local.GetNumberOfInputTrayInfo(nullptr, &count), 1u);
  // Exactly 65536 bytes are still read; the limit refuses only what goes beyond it.
  Put(u"LM_InputTray", TrayBlock(1, {{1, 2100, 2970}}, 64 * 1024));
  EXPECT_EQ(local.GetNumberOfInputTrayInfo(nullptr, &count), 0u);
}

TEST_F(AdcLocalTest, LocalPortsWithBidirectionalSupport) {
  adctest::FakeDataMgr data;
  data.printer = Printer();
  data.globals["*CapSupport_LOCAL_ADC:"] = "True";
  struct Case {
    const char16_t* port;
    bool bidi;
    bool expected;
  };
  // Port names are compared with their case and punctuation: "LPT1:" counts as local, while "LPT1"
  // without the colon and "usb001" in small letters do not. USB001 also needs the bidirectional
  // attribute.
  for (const Case& c : {Case{u"USB001", true, true}, Case{u"USB001", false, false}, Case{u"LPT1:", true, true},
                        Case{u"LPT1", true, false}, Case{u"usb001", true, false}, Case{u"IP_127.0.0.1", true, false}}) {
    SCOPED_TRACE(prntest::Narrow(c.port));
    qvplat::SpoolerPort port;
    port.name = c.port;
    // The spooler has to know the port before SetPrinterW assigns it to the printer. USB001 comes
    // up twice in the table, and the result of adding it is not checked.
    qvplat::AddSpoolerPort(port);
    DWORD needed = 0;
    // This call, with no buffer, only asks for the size; the second one fills the buffer. The
    // structure's strings point into that same buffer, so it must live until SetPrinterW has
    // returned.
    GetPrinterW(Printer(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(Printer(), 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    info->pPortName = const_cast<LPWSTR>(c.port);
    // Only bit 0x800, the one the bidi column controls, is changed; the printer's other attributes
    // go back as they were read.
    info->Attributes = c.bidi ? (info->Attributes | 0x800) : (info->Attributes & ~0x800u);
    info->pDevMode = nullptr;
    ASSERT_TRUE(SetPrinterW(Printer(), 2, buffer.data(), 0)) << GetLastError();
    // A new control for each case, so no answer can be carried over from the port before.
    Qvpf::CADCInfomationControl control(nullptr, &data);
    EXPECT_EQ(control.IsLocalADCAllowed(), c.expected);
  }
  data.globals["*CapSupport_LOCAL_ADC:"] = "False";
  Qvpf::CADCInfomationControl control(nullptr, &data);
  EXPECT_FALSE(control.IsLocalADCAllowed());
}

TEST_F(AdcLocalTest, WebMonitorGetsThePrinterNameAsOneArgument) {
  // A program that writes each of its arguments on a line of its own.
  const std::filesystem::path folder = std::filesystem::path(Root()) / "monitor";
  std::filesystem::create_directories(folder);
  // The blank in the file name is part of the test: the program's own path has to survive the
  // launch in one piece too.
  const std::filesystem::path program = folder / "status monitor.sh";
  const std::filesystem::path out = folder / "arguments.txt";
  {
    std::ofstream script(program);
    // The script writes to a ".part" file and renames it when done. The wait below looks only for
    // the final name, so it cannot pick up a half-written list of arguments.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << ".part'\nmv '"
           << out.string() << ".part' '" << out.string() << "'\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);

  adctest::FakeDataMgr data;
  data.printer = Printer();
  Qvpf::CADCInfomationControl control(nullptr, &data);
  EXPECT_FALSE(control.LaunchLocalWebMonitor());  // no keywords
  // The first two keywords and a name are joined into the key's path, "SOFTWARE\QV\Local Status" +
  // "\Printers\" + "QV Color MFP C4510 PS"; the third names the value that holds the program. The
  // launch is refused until keywords, key and value are all there.
  data.globals["*LEWSMonitorRegKey:"] = "SOFTWARE\\QV\\Local Status";
  data.globals["*LEWSMonitorRegPrn:"] = "\\Printers\\";
  data.globals["*LEWSMonitorRegVal:"] = "Program";
  EXPECT_FALSE(control.LaunchLocalWebMonitor());  // no key

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV\\Local Status\\Printers\\QV Color MFP C4510 PS", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_FALSE(control.LaunchLocalWebMonitor());  // no value
  const std::u16string path = qvplat::WindowsPath(program.string());
  // The registry takes a length in bytes, terminator included, hence one more character than the
  // path and two bytes for each.
  ASSERT_EQ(RegSetValueExW(key, u"Program", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>((path.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_TRUE(control.LaunchLocalWebMonitor());
  // The program runs as a process of its own, so its output is polled for up to 10 seconds. If it
  // does not appear, the file reads as empty and the comparison below fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream read(out);
  std::string all((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
  // One line means one argument: a name split at its blanks would print "/L:QV", "Color" and so
  // on, each on its own line.
  EXPECT_EQ(all, "/L:QV Color MFP C4510 PS\n");

  // A name with blanks and quotes still arrives as one argument.
  std::filesystem::remove(out);
  // No registry key is made under this second printer's name; the launch has to succeed with the
  // one key written above.
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(u"QV \"Office\" 2");
  info.pPortName = const_cast<LPWSTR>(u"USB001");
  info.pDriverName = const_cast<LPWSTR>(kDriver);
  info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  HANDLE quoted = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(quoted, nullptr) << GetLastError();
  // The control is kept and only the data manager's handle changes, so the printer's name must be
  // looked up at each launch.
  data.printer = quoted;
  ASSERT_TRUE(control.LaunchLocalWebMonitor());
  const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The first run's file was removed above; otherwise this wait would end at once on the old
  // output.
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < later)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream again(out);
  std::string second((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(second, "/L:QV \"Office\" 2\n");
  // Closes the handle but does not delete the printer. The data manager still holds the closed
  // handle, so the control must not be used after this.
  ClosePrinter(quoted);
}

}  // namespace
