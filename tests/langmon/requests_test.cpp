// The named requests through the spooler: GetPrinterDataA under
// "PrinterDriverData" as the user interface reads the "LM_" values, the
// control words, the asset plate and display language and the PJL
// pass-through, against the virtual printer on a USB port; and the PJL
// texts the pass-through lets through.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "langmon/lmport.h"
#include "tests/langmon/monitored_printer.h"
#include "tests/support/entry_tables.h"

namespace {

// Requests go in as value names to GetPrinterDataA, and answers come back as buffer contents, a
// needed size and an error code. An answered request ends in ERROR_INVALID_PARAMETER although its
// data is filled in, so these tests take that code as success; ERROR_INSUFFICIENT_BUFFER asks for
// a larger output, and ERROR_FILE_NOT_FOUND means the registry answered instead. Get makes the raw
// call and Word builds on it for four-byte answers. The refresh and tool box tests also pass data
// through registry records, which must be written before the request that uses them.
class RequestsTest : public prntest::UsbStatusPrinterTest {
 protected:
  struct Read {
    DWORD error;
    DWORD needed;
    std::vector<BYTE> data;
  };
  Read Get(const std::string& name, DWORD size) {
    // The 0xCC fill keeps bytes the monitor did not write from passing for zeros or a terminator.
    // One byte is allocated even for size 0, where the call gets a null output instead.
    Read read{0, 0, std::vector<BYTE>(size ? size : 1, 0xCC)};
    DWORD type = 0;
    read.error = GetPrinterDataA(printer_, const_cast<char*>(name.c_str()), &type, size ? read.data.data() : nullptr,
                                 size, &read.needed);
    return read;
  }
  // Checks the error and size but does not stop the test on a mismatch; the value is still
  // returned, and reads 0xCCCCCCCC if nothing was written.
  DWORD Word(const std::string& name) {
    Read read = Get(name, 4);
    EXPECT_EQ(read.error, DWORD{ERROR_INVALID_PARAMETER}) << name;
    EXPECT_EQ(read.needed, 4u) << name;
    DWORD value = 0;
    std::memcpy(&value, read.data.data(), 4);
    return value;
  }
};

TEST_F(RequestsTest, LanguageMonitorValuesAsTheUserInterfaceReadsThem) {
  // The size first, then the value.
  Read trays = Get("LM_InputTray", 0);
  ASSERT_EQ(trays.error, DWORD{ERROR_INSUFFICIENT_BUFFER});
  ASSERT_GE(trays.needed, 4u + 32u);
  // The value is a four-byte count followed by rows of 32 bytes, so two trays would need 4 + 2 *
  // 32 = 68 bytes.
  EXPECT_EQ((trays.needed - 4) % 32, 0u);
  trays = Get("LM_InputTray", trays.needed);
  EXPECT_EQ(trays.error, DWORD{ERROR_INVALID_PARAMETER});
  DWORD count = 0, first[8] = {};
  std::memcpy(&count, trays.data.data(), 4);
  std::memcpy(first, trays.data.data() + 4, 32);
  EXPECT_EQ(trays.needed, 4 + 32 * count);
  EXPECT_EQ(first[0], 1u);
  EXPECT_EQ(first[1], 5u);

  struct Case {
    const char* name;
    DWORD size;
  };
  // The 64-byte output is larger than each of these values, so `needed` must report the value's
  // own size and not the buffer's.
  for (const Case& c : {Case{"LM_SysName", 32}, Case{"LM_MemorySizeInKByte", 4}, Case{"LM_MemorySizeInMByte", 4},
                        Case{"LM_HardDisk", 2}, Case{"LM_RamDisk", 2}, Case{"LM_DuplexModule", 2},
                        Case{"LM_Finisher", 2}}) {
    const Read read = Get(c.name, 64);
    EXPECT_EQ(read.error, DWORD{ERROR_INVALID_PARAMETER}) << c.name;
    EXPECT_EQ(read.needed, c.size) << c.name;
  }
  const Read name = Get("LM_SysName", 32);
  const char* text = reinterpret_cast<const char*>(name.data.data());
  // strnlen keeps the read inside the 32-byte field should the name fill it without a terminator.
  EXPECT_EQ(std::string(text, strnlen(text, 32)), "Color MFP C4510");
  DWORD megabytes = 0;
  std::memcpy(&megabytes, Get("LM_MemorySizeInMByte", 4).data.data(), 4);
  EXPECT_EQ(megabytes, 8u * 32u);
  WORD duplex = 0;
  std::memcpy(&duplex, Get("LM_DuplexModule", 2).data.data(), 2);
  EXPECT_EQ(duplex, 1);
  // A name that goes on after a value's name is not the monitor's: the
  // registry answers.
  EXPECT_EQ(Get("LM_InputTrayX", 64).error, DWORD{ERROR_FILE_NOT_FOUND});
}

TEST_F(RequestsTest, ControlWords) {
  // The order of these calls matters: a repeated "Wake Up" or "Stop Polling" is answered
  // 0xFFFFFFED (-19 as a signed value), because the first call already changed the state.
  // "Suspend" still answers 0 after the polling request has been withdrawn.
  EXPECT_EQ(Word("IsWakeup"), prntest::entry::kIsWakeupAnswer);
  EXPECT_EQ(Word("Wake Up"), 0u);
  EXPECT_EQ(Word("Wake Up"), 0xFFFFFFEDu);
  EXPECT_EQ(Word("Stop Polling"), 0u);
  EXPECT_EQ(Word("Stop Polling"), 0xFFFFFFEDu);
  EXPECT_EQ(Word("Suspend"), 0u);
  // Without an output the answer does not fit.
  EXPECT_EQ(Get("IsWakeup", 0).error, DWORD{ERROR_INSUFFICIENT_BUFFER});

  // "Wake Up" starts the poller, which marks "PrinterExtStatus" (0x10)
  // while it runs; "Suspend" ends it before it answers.
  auto extStatus = [] {
    // The status of the read is ignored: `value` starts at 0, so a record that is not there yet
    // counts as the flag being clear.
    DWORD value = 0, type = 0, size = sizeof(value);
    RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV\\Status Monitor\\Records\\QV USB", u"PrinterExtStatus",
                 RRF_RT_ANY, &type, &value, &size);
    return value;
  };
  EXPECT_EQ(Word("Wake Up"), 0u);
  // The flag is set from the poller's own thread, so the test waits for it, at most 500 * 10 ms =
  // 5 seconds.
  for (int i = 0; i < 500 && !(extStatus() & 0x10); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(extStatus() & 0x10);
  EXPECT_EQ(Word("Suspend"), 0u);
  // No wait here: the flag must already be clear when "Suspend" returns.
  EXPECT_FALSE(extStatus() & 0x10);
  // The wake request went with the poller.
  EXPECT_EQ(Word("Stop Polling"), 0xFFFFFFEDu);
}

TEST_F(RequestsTest, AssetPlateDisplayLanguageAndPjlFromTheDevice) {
  Read plate = Get("LM_AssetPlate", 16);
  EXPECT_EQ(plate.error, DWORD{ERROR_INVALID_PARAMETER});
  // The monitor has to write the terminator itself, as Get hands over a buffer without zeros.
  EXPECT_STREQ(reinterpret_cast<const char*>(plate.data.data()), "QV04510");
  EXPECT_EQ(Word("LM_AssetPlateStatus"), 0u);
  // Only the low word is compared; the upper half of the answer is left open.
  EXPECT_EQ(Word("LM_DisplayLang") & 0xFFFF, 1u);  // English
  EXPECT_EQ(Word("LM_DisplayLangStatus"), 0u);
  Read echo = Get("GetPJL:\x1B%-12345X@PJL ECHO QV42\r\n\x1B%-12345X", 8192);
  EXPECT_EQ(echo.error, DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_NE(std::string(reinterpret_cast<const char*>(echo.data.data())).find("@PJL ECHO QV42"), std::string::npos);
  // A command that changes the device is not passed on.
  const size_t before = device_->Connections().size();
  EXPECT_NE(Get("GetPJL:@PJL SET COPIES=99\r\n", 8192).error, DWORD{ERROR_SUCCESS});
  // Answered requests end in an error code too, so it is the unchanged count that shows no new
  // connection was made for the command.
  EXPECT_EQ(device_->Connections().size(), before);
}

TEST_F(RequestsTest, PjlRepliesComeWholeWithoutTheBytesAheadOfTheirEcho) {
  for (const qvhost::ReplyFault fault :
       {qvhost::ReplyFault::Garbage, qvhost::ReplyFault::OneByte, qvhost::ReplyFault::None}) {
    qvhost::VirtualPrinterOptions options;
    options.statusBlock = true;
    options.replyFault = fault;
    // The options are built anew in each round, so the device's present USB port has to be carried
    // over into them.
    options.usbPort = device_->UsbPort();
    device_->SetOptions(options);
    const Read echo = Get("GetPJL:@PJL ECHO QV42\r\n@PJL INFO PAGECOUNT\r\n", 8192);
    EXPECT_EQ(echo.error, DWORD{ERROR_INVALID_PARAMETER});
    // The text must be the same under each fault: both replies in the order asked, each closed by
    // its form feed, and nothing ahead of the first echo.
    EXPECT_STREQ(reinterpret_cast<const char*>(echo.data.data()),
                 "@PJL ECHO QV42\r\n\f@PJL INFO PAGECOUNT\r\nPAGECOUNT=1234\r\n\f")
        << static_cast<int>(fault);
  }
}

TEST_F(RequestsTest, RefreshOfTheRecordsAToolNames) {
  const std::u16string records = u"SOFTWARE\\QV\\Status Monitor\\Records\\QV USB";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, records.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Record names are parted by semicolons and carry no "LM_" prefix. The request itself names just
  // the printer, so this list must be stored first; sizeof includes the terminator.
  const char names[] = "DisplayLang;AssetPlate";
  RegSetValueExW(key, u"RefreshStatus", 0, REG_BINARY, reinterpret_cast<const BYTE*>(names), sizeof(names));
  RegCloseKey(key);
  EXPECT_EQ(Word("Refresh:QV USB"), 0u);
  BYTE language[8] = {};
  DWORD size = sizeof(language);
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, records.c_str(), u"DisplayLang", RRF_RT_ANY, nullptr, language, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(language[0], 1);  // English
  BYTE plate[512] = {};
  // RegGetValueW replaced `size` with the length of the language record, so it is set again for
  // the larger buffer.
  size = sizeof(plate);
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, records.c_str(), u"AssetPlate", RRF_RT_ANY, nullptr, plate, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<const char*>(plate), "QV04510");
  // Another printer's name, or none: not done, refused.
  EXPECT_EQ(Word("Refresh:QV US"), 0xFFFFFFEDu);
  // "QV US" shows that the beginning of a printer's name is not enough. With no name at all the
  // request is not taken up, and the registry answers.
  EXPECT_EQ(Get("Refresh:", 4).error, DWORD{ERROR_FILE_NOT_FOUND});
}

TEST_F(RequestsTest, ToolBoxExchangesThroughTheManagersRecords) {
  const std::u16string records = u"SOFTWARE\\QV\\Status Monitor\\Records\\QV USB";
  auto put = [&](const WCHAR* name, const std::string& value) {
    HKEY key = nullptr;
    // A failed ASSERT leaves just this lambda, not the test around it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, records.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
  };
  auto record = [&](const WCHAR* name) {
    // A missing record, or one longer than 9000 bytes, comes back as an empty string.
    std::string value(9000, '\0');
    DWORD size = static_cast<DWORD>(value.size());
    if (RegGetValueW(HKEY_LOCAL_MACHINE, records.c_str(), name, RRF_RT_ANY, nullptr, value.data(), &size) != 0)
      return std::string();
    value.resize(size);
    return value;
  };
  auto result = [&] {
    const std::string value = record(u"RWResult");
    // 12345 marks a result that is missing or not four bytes long, so it cannot be mistaken for
    // the 0 of a completed exchange.
    LONG code = 12345;
    if (value.size() == 4) std::memcpy(&code, value.data(), 4);
    return code;
  };
  const std::string uel = "\x1B%-12345X";
  // "QxValue" carries the request in and the reply out. The plate number checked below does not
  // occur in the request, so finding it proves the record was overwritten with the reply.
  put(u"QxValue", uel + "@PJL INFO ASSETPLATE\r\n" + uel);
  EXPECT_EQ(Word("Trelvix:QV USB"), 0u);
  EXPECT_EQ(result(), 0);
  EXPECT_NE(record(u"QxValue").find("QV04510"), std::string::npos);
  // Only into an output that holds the answer.
  EXPECT_NE(Get("Trelvix:QV USB", 2).needed, 4u);

  // A session: start, a text to send, "GetResponse" for the answer, end.
  Get("TrelvixUstatusStart:QV USB", 4);
  // The outcome of a session step is read from "RWResult"; the direct answer of the call is not
  // looked at.
  EXPECT_EQ(result(), 0);
  // "TrelvixUstatusRead" is both a record and a request. The record's text decides what the
  // request does: PJL is sent to the device, while "GetResponse" fetches the reply into "QxValue".
  put(u"TrelvixUstatusRead", "@PJL ECHO SESSION1\r\n");
  Get("TrelvixUstatusRead:QV USB", 4);
  EXPECT_EQ(result(), 0);
  put(u"TrelvixUstatusRead", "GetResponse");
  Get("TrelvixUstatusRead:QV USB", 4);
  EXPECT_EQ(result(), 0);
  EXPECT_NE(record(u"QxValue").find("@PJL ECHO SESSION1"), std::string::npos);
  Get("TrelvixUstatusEnd:QV USB", 4);
  EXPECT_EQ(result(), 0);
  // Another printer's name: not done.
  EXPECT_EQ(Word("Trelvix:QV USB2"), 0xFFFFFFEDu);
}

// One bad line refuses the whole text, even after a good one. A bare "@PJL" line passes and the
// last line may lack its ending, but a line feed without a carriage return is refused, as are a
// control character, an overlong line, and a text with no command between its exit sequences.
TEST(PjlQueryText, OnlyQueryLinesPass) {
  struct Case {
    std::string text;
    bool passes;
  };
  const std::string uel = "\x1B%-12345X";
  for (const Case& c : std::vector<Case>{
           {"@PJL INFO ID\r\n", true},
           {uel + "@PJL INFO STATUS\r\n@PJL INQUIRE COPIES\r\n" + uel, true},
           {"@PJL DINQUIRE LANG\r\n", true},
           {"@PJL ECHO 123\r\n", true},
           {"@PJL\r\n@PJL INFO CONFIG", true},
           {"@PJL SET COPIES=2\r\n", false},
           {"@PJL INFO ID\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n", false},
           {"@PJL INFO ID\r\n%!PS\r\n", false},
           {"@PJL INFO ID\n", false},
           {"@PJL INFO \x01\r\n", false},
           {"@PJL INFOX\r\n", false},
           {"", false},
           {uel + uel, false},
           {"@PJL ECHO " + std::string(1100, 'a') + "\r\n", false},
       })
    EXPECT_EQ(qvlm::IsPjlQueryText(c.text.data(), c.text.size()), c.passes) << c.text;
}

}  // namespace
