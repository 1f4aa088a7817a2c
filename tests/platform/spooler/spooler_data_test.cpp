// Printer data: size and error rules, exact bytes, keys, enumeration, the
// narrow call, sharing between handles and processes, and the routing of
// reads to the language monitor.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/platform/spooler/spooler_fixture.h"

namespace prntest {
namespace {

// Values are written through one administrator handle and read back through others, to pin down
// the result codes, sizes and bytes of the printer data calls. The fixture opens the writing
// handle before each test, and Set stores a value under a named key with it. Tests then read
// through a handle of default access, a narrow call or a forked process, so what they see must
// come from shared storage and not from the writing handle. The last test puts a callback in front
// of the stored values and has to take it out again before it ends.
class PrinterDataTest : public SpoolerTest {
 protected:
  // The base fixture is set up first because Open relies on it. A fatal failure here keeps the
  // test body from running with a null handle.
  void SetUp() override {
    SpoolerTest::SetUp();
    admin_ = Open(PRINTER_ALL_ACCESS);
    ASSERT_NE(admin_, nullptr);
  }
  // The size is in bytes, not characters, and the result is the error code itself. The cast is
  // there because the API takes a non-const pointer even for data it reads.
  DWORD Set(const WCHAR* key, const WCHAR* name, DWORD type, const void* data, DWORD size) {
    return SetPrinterDataExW(admin_, key, name, type, static_cast<LPBYTE>(const_cast<void*>(data)), size);
  }
  HANDLE admin_ = nullptr;
};

// One five-byte value is read with buffers below, at and above its size, then with wrong names and
// keys. A short buffer still reports the type and the size needed.
TEST_F(PrinterDataTest, SizeQueriesAndMissingValuesFollowThePlatform) {
  const BYTE bytes[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(Set(u"PrinterDriverData", u"Blob", REG_BINARY, bytes, 5), DWORD{ERROR_SUCCESS});
  HANDLE reader = Open();
  struct Case {
    const WCHAR* key;
    const WCHAR* name;
    DWORD size;  // buffer size offered
    DWORD result;
    DWORD needed;
  };
  const Case cases[] = {
      {u"PrinterDriverData", u"Blob", 0, ERROR_MORE_DATA, 5},
      {u"PrinterDriverData", u"Blob", 4, ERROR_MORE_DATA, 5},
      {u"PrinterDriverData", u"Blob", 5, ERROR_SUCCESS, 5},
      {u"PrinterDriverData", u"Blob", 64, ERROR_SUCCESS, 5},
      {u"printerdriverdata", u"BLOB", 64, ERROR_SUCCESS, 5},  // names ignore case
      {u"PrinterDriverData", u"Missing", 0, ERROR_FILE_NOT_FOUND, 0},
      {u"PrinterDriverData", u"Missing", 64, ERROR_FILE_NOT_FOUND, 0},
      {u"PrinterDriverData\\NoSuchKey", u"Blob", 64, ERROR_FILE_NOT_FOUND, 0},
      {u"", u"Blob", 64, ERROR_INVALID_PARAMETER, 0},
      {nullptr, u"Blob", 64, ERROR_INVALID_PARAMETER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.key ? U8(c.key) : "(null)") << " " << U8(c.name) << " " << c.size);
    BYTE buffer[64] = {};
    // Odd starting values, so that a call which leaves type or needed untouched fails the checks
    // below.
    DWORD type = 99, needed = 77;
    // A size of 0 goes with a null buffer, the usual way to ask for the size.
    DWORD rc = GetPrinterDataExW(reader, c.key, c.name, &type, c.size ? buffer : nullptr, c.size, &needed);
    EXPECT_EQ(rc, c.result);
    // The needed column is compared for these two results only; in the error rows its 0 is not
    // checked.
    if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
      EXPECT_EQ(needed, c.needed);
      EXPECT_EQ(type, DWORD{REG_BINARY});
    }
    if (rc == ERROR_SUCCESS) {
      EXPECT_EQ(std::memcmp(buffer, bytes, 5), 0);
    }
  }
  DWORD type = 0, needed = 0;
  // Key and name are valid here, so the null handle alone causes the error.
  EXPECT_EQ(GetPrinterDataExW(nullptr, u"PrinterDriverData", u"Blob", &type, nullptr, 0, &needed),
            DWORD{ERROR_INVALID_HANDLE});
}

TEST_F(PrinterDataTest, TheBytesWrittenAreTheBytesRead) {
  // A REG_SZ without its terminator, an empty REG_MULTI_SZ, a DWORD and a
  // sub-key value: each comes back as written, with its type.
  const WCHAR text[] = {u'a', u'b', u'c'};
  const WCHAR emptyList[] = {0};
  const DWORD number = 0x01020304;
  // Three characters of two bytes make 6, with no terminator counted.
  ASSERT_EQ(Set(u"PrinterDriverData", u"Text", REG_SZ, text, 6), DWORD{ERROR_SUCCESS});
  ASSERT_EQ(Set(u"PrinterDriverData", u"List", REG_MULTI_SZ, emptyList, 2), DWORD{ERROR_SUCCESS});
  // The call without a key stores under PrinterDriverData; the table below reads the value back
  // with that key spelled out.
  ASSERT_EQ(SetPrinterDataW(admin_, u"Number", REG_DWORD, reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&number)), 4),
            DWORD{ERROR_SUCCESS});
  ASSERT_EQ(Set(u"PrinterDriverData\\DriverSettings\\DeviceOptions", u"Tray", REG_SZ, u"On", 6), DWORD{ERROR_SUCCESS});

  struct Case {
    const WCHAR* key;
    const WCHAR* name;
    DWORD type;
    std::vector<BYTE> bytes;
  };
  auto raw = [](const void* p, size_t n) {
    const BYTE* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
  };
  const Case cases[] = {
      {u"PrinterDriverData", u"text", REG_SZ, raw(text, 6)},
      {u"PrinterDriverData", u"List", REG_MULTI_SZ, raw(emptyList, 2)},
      {u"PrinterDriverData", u"NUMBER", REG_DWORD, raw(&number, 4)},
      {u"PrinterDriverData\\DriverSettings\\DeviceOptions", u"tray", REG_SZ, raw(u"On", 6)},
  };
  HANDLE other = Open();
  for (const Case& c : cases) {
    BYTE buffer[32] = {};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataExW(other, c.key, c.name, &type, buffer, sizeof(buffer), &needed), DWORD{ERROR_SUCCESS})
        << U8(c.name);
    EXPECT_EQ(type, c.type);
    // The vector is cut at needed, so length and content are compared together. A terminator added
    // to Text would give 8 bytes instead of 6 and fail.
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + needed), c.bytes) << U8(c.name);
  }
  // The non-Ex read is the "PrinterDriverData" key.
  DWORD got = 0, type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(other, u"Number", &type, reinterpret_cast<LPBYTE>(&got), 4, &needed), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(got, number);

  // A value written again replaces the old one entirely.
  ASSERT_EQ(Set(u"PrinterDriverData", u"Text", REG_BINARY, "x", 1), DWORD{ERROR_SUCCESS});
  BYTE buffer[8] = {};
  ASSERT_EQ(GetPrinterDataW(other, u"Text", &type, buffer, 8, &needed), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(type, DWORD{REG_BINARY});
  // The earlier value had 6 bytes; neither its length nor its type survives.
  EXPECT_EQ(needed, 1u);
}

TEST_F(PrinterDataTest, KeysCanBeListedEnumeratedAndDeleted) {
  const DWORD one = 1, two = 2;
  Set(u"PrinterDriverData", u"First", REG_DWORD, &one, 4);
  Set(u"PrinterDriverData", u"Second", REG_SZ, u"two", 8);
  Set(u"PrinterDriverData\\DriverSettings", u"A", REG_DWORD, &two, 4);
  Set(u"PrinterDriverData\\UserInfo", u"B", REG_DWORD, &two, 4);

  DWORD needed = 0, count = 0;
  EXPECT_EQ(EnumPrinterDataExW(admin_, u"PrinterDriverData", nullptr, 0, &needed, &count), DWORD{ERROR_MORE_DATA});
  // More than two structures are needed because the names and data they point to lie in the same
  // buffer.
  EXPECT_GT(needed, 2 * sizeof(PRINTER_ENUM_VALUESW));
  std::vector<BYTE> buffer(needed);
  ASSERT_EQ(EnumPrinterDataExW(admin_, u"PrinterDriverData", buffer.data(), needed, &needed, &count),
            DWORD{ERROR_SUCCESS});
  ASSERT_EQ(count, 2u);
  const auto* values = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(buffer.data());
  EXPECT_EQ(std::u16string(values[0].pValueName), u"First");
  // Counted in bytes with the terminator: (5 + 1) * 2 = 12.
  EXPECT_EQ(values[0].cbValueName, 12u);
  EXPECT_EQ(values[0].dwType, DWORD{REG_DWORD});
  EXPECT_EQ(values[0].cbData, 4u);
  EXPECT_EQ(*reinterpret_cast<const DWORD*>(values[0].pData), 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(values[1].pData)), u"two");
  EXPECT_EQ(values[1].cbData, 8u);

  WCHAR keys[64] = {};
  EXPECT_EQ(EnumPrinterKeyW(admin_, u"PrinterDriverData", nullptr, 0, &needed), DWORD{ERROR_MORE_DATA});
  // The list ends each name with a null and closes with one more: (14 + 8 + 3) * 2 = 50 bytes.
  EXPECT_EQ(needed, (std::u16string(u"DriverSettings").size() + std::u16string(u"UserInfo").size() + 3) * 2);
  ASSERT_EQ(EnumPrinterKeyW(admin_, u"PrinterDriverData", keys, sizeof(keys), &needed), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(std::u16string(keys), u"DriverSettings");
  // The second name starts after the 14 characters of the first and its null.
  EXPECT_EQ(std::u16string(keys + 15), u"UserInfo");
  EXPECT_EQ(EnumPrinterKeyW(admin_, u"PrinterDriverData\\UserInfo", keys, sizeof(keys), &needed), DWORD{ERROR_SUCCESS});
  // A key without sub-keys is no error: the list is just its closing null, 2 bytes.
  EXPECT_EQ(needed, 2u);

  EXPECT_EQ(DeletePrinterDataExW(admin_, u"PrinterDriverData\\UserInfo", u"B"), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(DeletePrinterDataExW(admin_, u"PrinterDriverData\\UserInfo", u"B"), DWORD{ERROR_FILE_NOT_FOUND});
  // The call without a key deletes from PrinterDriverData, and the name's case does not matter.
  EXPECT_EQ(DeletePrinterDataW(admin_, u"first"), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(DeletePrinterKeyW(admin_, u"PrinterDriverData\\DriverSettings"), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(DeletePrinterKeyW(admin_, u"PrinterDriverData\\DriverSettings"), DWORD{ERROR_FILE_NOT_FOUND});
  DWORD type = 0;
  // Deleting the key took its value A with it.
  EXPECT_EQ(GetPrinterDataExW(admin_, u"PrinterDriverData\\DriverSettings", u"A", &type, nullptr, 0, &needed),
            DWORD{ERROR_FILE_NOT_FOUND});
  // ERROR_MORE_DATA on a size query proves that the value still exists.
  EXPECT_EQ(GetPrinterDataW(admin_, u"Second", &type, nullptr, 0, &needed), DWORD{ERROR_MORE_DATA});

  // Without administer rights nothing can be changed or removed.
  HANDLE user = Open();
  EXPECT_EQ(DeletePrinterDataW(user, u"Second"), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(DeletePrinterKeyW(user, u"PrinterDriverData\\UserInfo"), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(SetPrinterDataW(user, u"Second", REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(u"x")), 4),
            DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(GetPrinterDataW(user, u"Second", &type, nullptr, 0, &needed), DWORD{ERROR_MORE_DATA});
  // Still the 8 bytes of "two", so neither the refused delete nor the refused 4-byte write touched
  // it.
  EXPECT_EQ(needed, 8u);
}

TEST_F(PrinterDataTest, TheNarrowCallConvertsNamesAndText) {
  // Five characters and a terminator, 12 bytes in UTF-16. In the code page each takes one byte, so
  // the narrow read needs 6.
  Set(u"PrinterDriverData", u"Caf\u00e9", REG_SZ, u"cr\u00e8me", 12);
  const BYTE bytes[] = {0xFF, 0x00, 0x41};
  Set(u"PrinterDriverData", u"Raw", REG_BINARY, bytes, 3);
  HANDLE reader = Open();
  char text[16] = {};
  DWORD type = 0, needed = 0;
  // The name and the text in code page 1252 (the default ANSI code page).
  EXPECT_EQ(GetPrinterDataA(reader, "Caf\xe9", &type, nullptr, 0, &needed), DWORD{ERROR_MORE_DATA});
  EXPECT_EQ(needed, 6u);
  ASSERT_EQ(GetPrinterDataA(reader, "Caf\xe9", &type, reinterpret_cast<LPBYTE>(text), sizeof(text), &needed),
            DWORD{ERROR_SUCCESS});
  EXPECT_EQ(type, DWORD{REG_SZ});
  EXPECT_STREQ(text, "cr\xe8me");
  BYTE raw[4] = {};
  ASSERT_EQ(GetPrinterDataA(reader, "raw", &type, raw, sizeof(raw), &needed), DWORD{ERROR_SUCCESS});
  // Binary data is not converted: 0xFF and the embedded zero come back unchanged, and the size
  // stays 3.
  EXPECT_EQ(needed, 3u);
  EXPECT_EQ(std::memcmp(raw, bytes, 3), 0);
  EXPECT_EQ(GetPrinterDataA(reader, "LM_HardDisk", &type, raw, sizeof(raw), &needed), DWORD{ERROR_FILE_NOT_FOUND});
}

// The parent stores a value, the child reads it and stores that value plus one, and the parent
// reads the reply after the child has ended.
TEST_F(PrinterDataTest, AnotherProcessReadsAndWritesTheSameData) {
  const DWORD value = 0xCAFE;
  ASSERT_EQ(Set(u"PrinterDriverData", u"Shared", REG_DWORD, &value, 4), DWORD{ERROR_SUCCESS});
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens the printer on its own, reads the parent's value and
    // answers with one of its own.
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    // The child leaves through _exit so that it does not run the parent's test cleanup. Each step
    // has its own exit code, from 2 to 5, which the parent's status check then shows.
    if (!OpenPrinterW(u"Test Printer", &printer, &defaults)) _exit(2);
    DWORD got = 0, type = 0, needed = 0;
    if (GetPrinterDataW(printer, u"shared", &type, reinterpret_cast<LPBYTE>(&got), 4, &needed) != ERROR_SUCCESS)
      _exit(3);
    if (got != value) _exit(4);
    DWORD reply = got + 1;
    if (SetPrinterDataW(printer, u"Reply", REG_DWORD, reinterpret_cast<LPBYTE>(&reply), 4) != ERROR_SUCCESS) _exit(5);
    ClosePrinter(printer);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Checked first, since an exit code means something only if the child was not ended by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  DWORD reply = 0, type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(Open(), u"Reply", &type, reinterpret_cast<LPBYTE>(&reply), 4, &needed),
            DWORD{ERROR_SUCCESS});
  EXPECT_EQ(reply, value + 1);
}

TEST_F(PrinterDataTest, ReadsOfBidiPrintersGoToTheLanguageMonitorFirst) {
  const DWORD stored = 5;
  Set(u"PrinterDriverData", u"Stored", REG_DWORD, &stored, 4);
  Set(u"PrinterDriverData", u"LM_Finisher", REG_BINARY, "\x07\x00", 2);
  std::vector<std::u16string> asked;
  // Returning false passes the read on to the stored values; returning true makes the answer
  // final, error included. The callback holds references to locals of this test.
  qvplat::SetPrinterDataRouter([&](const qvplat::PortDataRequest& request, qvplat::PortDataAnswer* answer) {
    asked.push_back(request.valueName);
    EXPECT_EQ(request.printerName, kPrinter);
    EXPECT_EQ(request.portName, kPort);
    if (request.valueName != u"LM_HardDisk") return false;
    // The monitor's convention: the answer is written and the call "fails"
    // with ERROR_INVALID_PARAMETER.
    answer->returned = 2;
    answer->error = ERROR_INVALID_PARAMETER;
    // The size is reported as 2 whatever the buffer, but bytes are copied only when they fit.
    if (request.size >= 2) std::memcpy(request.data, "\x01\x00", 2);
    return true;
  });
  HANDLE reader = Open();
  BYTE buffer[8] = {};
  DWORD type = 0, needed = 0;
  // The caller gets the monitor's error unchanged, along with valid data and size, so this code
  // alone does not mean that nothing was read.
  EXPECT_EQ(GetPrinterDataA(reader, "LM_HardDisk", &type, buffer, sizeof(buffer), &needed),
            DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(needed, 2u);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(type, DWORD{REG_BINARY});
  // Names the monitor does not answer come from the registry.
  EXPECT_EQ(GetPrinterDataW(reader, u"Stored", &type, buffer, sizeof(buffer), &needed), DWORD{ERROR_SUCCESS});
  // The LM_ prefix does not reserve a name for the monitor: once it declines, the stored value is
  // returned.
  EXPECT_EQ(GetPrinterDataW(reader, u"LM_Finisher", &type, buffer, sizeof(buffer), &needed), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(buffer[0], 7);
  EXPECT_EQ(GetPrinterDataW(reader, u"LM_RamDisk", &type, buffer, sizeof(buffer), &needed),
            DWORD{ERROR_FILE_NOT_FOUND});
  // Sub-keys are never the monitor's.
  EXPECT_EQ(GetPrinterDataExW(reader, u"PrinterDriverData\\Sub", u"LM_HardDisk", &type, buffer, 8, &needed),
            DWORD{ERROR_FILE_NOT_FOUND});
  // Four reads of PrinterDriverData, four questions in the same order. The sub-key read would have
  // added a second LM_HardDisk at the end.
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"LM_HardDisk", u"Stored", u"LM_Finisher", u"LM_RamDisk"}));

  // A printer without bidirectional support never asks the monitor.
  PRINTER_INFO_4W info4 = {nullptr, nullptr, 0};
  // Level 4 with attributes of 0 clears the bidirectional flag. The reader opened earlier is used
  // again, so the change must reach handles already open.
  ASSERT_TRUE(SetPrinterW(admin_, 4, reinterpret_cast<LPBYTE>(&info4), 0));
  asked.clear();
  // LM_HardDisk was never stored, so without the monitor there is nothing to find.
  EXPECT_EQ(GetPrinterDataA(reader, "LM_HardDisk", &type, buffer, sizeof(buffer), &needed),
            DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_TRUE(asked.empty());
  // Removed before asked goes out of scope, or a later read could call into a dead reference.
  qvplat::SetPrinterDataRouter(nullptr);
}

}  // namespace
}  // namespace prntest
