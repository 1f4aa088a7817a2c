/*
 * Checks typed reads and writes of printer data against the raw bytes the spooler holds. Writes
 * are inspected through the raw spooler call, and odd or damaged values are planted the same way,
 * so the helpers are not merely tested against each other. Values live under PrinterDriverData or
 * a sub-key of it. The readers differ in what they do to their output on failure and in whether
 * they check the stored type, and much of the code pins those differences.
 */
#include "framework/util/printerdata.h"
#include "platform/wstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/util/printer_fixture.h"

namespace {

using namespace Qvpf;

class PrinterDataTest : public prntest::InstalledPrinterTest {
 protected:
  void SetUp() override {
    // The base set-up installs the printer, so it has to come before Open.
    prntest::InstalledPrinterTest::SetUp();
    printer_ = Open();
  }
  // Opened with full access. The base fixture records the handle and closes it in TearDown, so
  // tests must not close it themselves.
  HANDLE printer_ = nullptr;
};

TEST_F(PrinterDataTest, WritesStoreTheExactBytesAndTypes) {
  struct Case {
    const char* what;
    bool (*write)(HANDLE printer, const WString& name);
    DWORD type;
    std::vector<BYTE> bytes;
  };
  // Text is stored as little-endian UTF-16 with its terminator, so "abc" takes 8 bytes. A list
  // ends each string with a NUL and adds one more at the end, which is all that an empty list
  // holds.
  const Case cases[] = {
      {"text", [](HANDLE p, const WString& n) { return SetPrinterDataString(p, WSTR(""), n, WSTR("abc")); }, REG_SZ,
       {'a', 0, 'b', 0, 'c', 0, 0, 0}},
      {"empty text", [](HANDLE p, const WString& n) { return SetPrinterDataString(p, WSTR(""), n, WSTR("")); }, REG_SZ,
       {0, 0}},
      {"list", [](HANDLE p, const WString& n) { return SetPrinterDataMultiString(p, WSTR(""), n, {WSTR("a"), WSTR("bc")}); },
       REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0, 0, 0}},
      {"empty list", [](HANDLE p, const WString& n) { return SetPrinterDataMultiString(p, WSTR(""), n, {}); },
       REG_MULTI_SZ, {0, 0}},
      {"number", [](HANDLE p, const WString& n) { return SetPrinterDataDword(p, WSTR(""), n, 0x01020304); },
       REG_DWORD, {4, 3, 2, 1}},
      {"bytes", [](HANDLE p, const WString& n) { return SetPrinterDataBinary(p, WSTR(""), n, {9, 0, 7}); },
       REG_BINARY, {9, 0, 7}},
      {"no bytes", [](HANDLE p, const WString& n) { return SetPrinterDataBinary(p, WSTR(""), n, {}); }, REG_BINARY,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's label doubles as the value name, so no case can pass on data left by another.
    const WString name = qvplat::FromUtf8(c.what);
    ASSERT_TRUE(c.write(printer_, name));
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(RawValue(printer_, WSTR("PrinterDriverData"), name, &type, &data));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.bytes);
  }
}

TEST_F(PrinterDataTest, ASubKeyGoesBelowPrinterDriverData) {
  ASSERT_TRUE(SetPrinterDataString(printer_, WSTR("DriverSettings"), WSTR("Duplex"), WSTR("On")));
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_TRUE(RawValue(printer_, WSTR("PrinterDriverData\\DriverSettings"), WSTR("Duplex"), &type, &data));
  EXPECT_FALSE(RawValue(printer_, WSTR("PrinterDriverData"), WSTR("Duplex"), &type, &data));
  WString text;
  ASSERT_TRUE(GetPrinterDataString(printer_, WSTR("DriverSettings"), WSTR("Duplex"), text));
  EXPECT_EQ(text, WSTR("On"));
  // A read without a sub-key looks only directly under PrinterDriverData and does not search below
  // it.
  EXPECT_FALSE(GetPrinterDataString(printer_, WSTR(""), WSTR("Duplex"), text));
  EXPECT_EQ(PrinterDataKey(WSTR("")), WSTR("PrinterDriverData"));
  EXPECT_EQ(PrinterDataKey(WSTR("A\\B")), WSTR("PrinterDriverData\\A\\B"));
}

TEST_F(PrinterDataTest, TextReadsUpToTheFirstNulWhateverItsSize) {
  struct Case {
    const char* what;
    std::vector<BYTE> stored;
    WString expected;
  };
  const WString longText(1499, WCH('x'));  // 3,000 bytes with its terminator: past the stack buffer
  // The reader cannot count on a stored terminator. With an odd byte count the missing high byte
  // is taken as zero, so 61 00 62 reads as "ab". The explicit lengths keep the inner and final
  // NULs in the stored bytes.
  const Case cases[] = {
      {"terminated", Utf16Bytes(WString(WSTR("abc"), 4)), WSTR("abc")},
      {"no terminator", Utf16Bytes(WSTR("abc")), WSTR("abc")},
      {"inner NUL", Utf16Bytes(WString(WSTR("ab\0cd\0"), 6)), WSTR("ab")},
      {"odd byte count", {'a', 0, 'b'}, WString(WSTR("ab"))},
      {"empty value", {}, WSTR("")},
      {"3,000 bytes", Utf16Bytes(longText + WCH('\0')), longText},
      {"2,046 bytes, no terminator", Utf16Bytes(WString(1023, WCH('y'))), WString(1023, WCH('y'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(PutRaw(printer_, WSTR("PrinterDriverData"), WSTR("Text"), REG_SZ, c.stored), static_cast<DWORD>(ERROR_SUCCESS));
    // The old text shows that an empty value succeeds and replaces the output, where a failed read
    // would leave it.
    WString text = WSTR("old");
    ASSERT_TRUE(GetPrinterDataString(printer_, WSTR(""), WSTR("Text"), text));
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(PrinterDataTest, AWrongTypeReadsLikeAMissingValue) {
  ASSERT_TRUE(SetPrinterDataDword(printer_, WSTR(""), WSTR("Number"), 7));
  ASSERT_TRUE(SetPrinterDataString(printer_, WSTR(""), WSTR("Text"), WSTR("abc")));
  ASSERT_TRUE(SetPrinterDataBinary(printer_, WSTR(""), WSTR("Bytes"), {1, 2}));
  ASSERT_TRUE(SetPrinterDataMultiString(printer_, WSTR(""), WSTR("List"), {WSTR("a")}));
  WString text = WSTR("kept");
  EXPECT_FALSE(GetPrinterDataString(printer_, WSTR(""), WSTR("Number"), text));
  // A list is not accepted as text, although both hold UTF-16 strings.
  EXPECT_FALSE(GetPrinterDataString(printer_, WSTR(""), WSTR("List"), text));
  EXPECT_FALSE(GetPrinterDataString(printer_, WSTR(""), WSTR("Missing"), text));
  // A failed text read keeps the caller's value, so a default can be set beforehand. The list and
  // byte readers below clear their output first and cannot be used that way.
  EXPECT_EQ(text, WSTR("kept"));
  std::vector<WString> list = {WSTR("stale")};
  EXPECT_FALSE(GetPrinterDataMultiString(printer_, WSTR(""), WSTR("Text"), list));
  EXPECT_TRUE(list.empty()) << "cleared even when the read fails";
  std::vector<BYTE> bytes = {9};
  EXPECT_FALSE(GetPrinterDataBinary(printer_, WSTR(""), WSTR("Number"), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(GetPrinterDataString(nullptr, WSTR(""), WSTR("Text"), text));
}

TEST_F(PrinterDataTest, NumbersAreReadWithoutATypeCheckUpToFourBytes) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> stored;
    bool ok;
    DWORD expected;
  };
  // Up to four bytes of whatever type are read as a little-endian number with the missing high
  // bytes zero, so 34 12 gives 0x1234 and an empty value gives 0. Five bytes fail.
  const Case cases[] = {
      {"REG_DWORD", REG_DWORD, {0x78, 0x56, 0x34, 0x12}, true, 0x12345678},
      {"two bytes of binary", REG_BINARY, {0x34, 0x12}, true, 0x1234},
      {"a short text", REG_SZ, {'a', 0}, true, 'a'},
      {"empty", REG_BINARY, {}, true, 0},
      {"five bytes", REG_BINARY, {1, 2, 3, 4, 5}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(PutRaw(printer_, WSTR("PrinterDriverData"), WSTR("N"), c.type, c.stored), static_cast<DWORD>(ERROR_SUCCESS));
    // The filler reveals a reader that copies short data without clearing the rest: two bytes over
    // it would give 0xdead1234 instead of 0x1234. After a failure it must still be there.
    DWORD number = 0xdeadbeef;
    EXPECT_EQ(GetPrinterDataDword(printer_, WSTR(""), WSTR("N"), number), c.ok);
    EXPECT_EQ(number, c.ok ? c.expected : 0xdeadbeef);
  }
  DWORD number = 5;
  EXPECT_FALSE(GetPrinterDataDword(printer_, WSTR(""), WSTR("Missing"), number));
  EXPECT_EQ(number, 5u);
}

TEST_F(PrinterDataTest, ListsStopAtTheFirstEmptyStringOrTheEndOfTheData) {
  struct Case {
    const char* what;
    std::vector<BYTE> stored;
    bool ok;
    std::vector<WString> expected;
  };
  // An empty string ends the list, so in "a", "", "b" the "b" is lost. Without a final terminator
  // the end of the data closes the last string. Two zero bytes are a valid empty list, but a value
  // with no data at all is a failure.
  const Case cases[] = {
      {"two strings", Utf16Bytes(WString(WSTR("a\0bc\0\0"), 6)), true, {WSTR("a"), WSTR("bc")}},
      {"an empty string inside", Utf16Bytes(WString(WSTR("a\0\0b\0\0"), 6)), true, {WSTR("a")}},
      {"no final terminator", Utf16Bytes(WString(WSTR("a\0bc"), 4)), true, {WSTR("a"), WSTR("bc")}},
      {"an empty list", {0, 0}, true, {}},
      {"no data", {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(PutRaw(printer_, WSTR("PrinterDriverData"), WSTR("L"), REG_MULTI_SZ, c.stored),
              static_cast<DWORD>(ERROR_SUCCESS));
    // Stale content must go in every case, including the one that fails.
    std::vector<WString> list = {WSTR("stale")};
    EXPECT_EQ(GetPrinterDataMultiString(printer_, WSTR(""), WSTR("L"), list), c.ok);
    EXPECT_EQ(list, c.expected);
  }
  ASSERT_TRUE(SetPrinterDataMultiString(printer_, WSTR("Sub"), WSTR("L"), {WSTR("one"), WSTR("two")}));
  std::vector<WString> list;
  ASSERT_TRUE(GetPrinterDataMultiString(printer_, WSTR("Sub"), WSTR("L"), list));
  EXPECT_EQ(list, (std::vector<WString>{WSTR("one"), WSTR("two")}));
}

TEST_F(PrinterDataTest, BytesAndAllocatedReads) {
  ASSERT_TRUE(SetPrinterDataBinary(printer_, WSTR(""), WSTR("Blob"), {1, 2, 3, 0}));
  std::vector<BYTE> bytes;
  ASSERT_TRUE(GetPrinterDataBinary(printer_, WSTR(""), WSTR("Blob"), bytes));
  EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3, 0}));
  ASSERT_TRUE(SetPrinterDataBinary(printer_, WSTR(""), WSTR("Empty"), {}));
  // Writing no bytes succeeds, but reading them back fails, so a caller cannot tell an empty value
  // from a missing one by the result.
  EXPECT_FALSE(GetPrinterDataBinary(printer_, WSTR(""), WSTR("Empty"), bytes)) << "needs a non-empty value";
  EXPECT_TRUE(bytes.empty());

  // Any type, directly under PrinterDriverData only.
  DWORD size = 99;
  std::unique_ptr<BYTE[]> buffer = GetPrinterDataAlloc(printer_, WSTR("Blob"), size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buffer[2], 3);
  ASSERT_TRUE(SetPrinterDataString(printer_, WSTR(""), WSTR("Text"), WSTR("hi")));
  buffer = GetPrinterDataAlloc(printer_, WSTR("Text"), size);
  ASSERT_NE(buffer, nullptr);
  // Two characters and the terminator at two bytes each: the size counts the stored bytes, not the
  // text.
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(GetPrinterDataAlloc(printer_, WSTR("Missing"), size), nullptr);
  // A failure also resets the size, which still held 6 from the read before.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GetPrinterDataAlloc(printer_, WSTR("Empty"), size), nullptr) << "the size query reports no more data";
  ASSERT_TRUE(SetPrinterDataBinary(printer_, WSTR("Sub"), WSTR("Deep"), {1}));
  // This call takes no sub-key, so a value below "Sub" is out of its reach.
  EXPECT_EQ(GetPrinterDataAlloc(printer_, WSTR("Deep"), size), nullptr);
}

TEST_F(PrinterDataTest, AHandleWithoutChangeRightsWritesNothing) {
  ASSERT_TRUE(SetPrinterDataString(printer_, WSTR(""), WSTR("Text"), WSTR("before")));
  HANDLE user = Open(PRINTER_ACCESS_USE);
  EXPECT_FALSE(SetPrinterDataString(user, WSTR(""), WSTR("Text"), WSTR("after")));
  EXPECT_FALSE(SetPrinterDataDword(user, WSTR(""), WSTR("Number"), 1));
  // Even an empty list is a write and needs the right to change data.
  EXPECT_FALSE(SetPrinterDataMultiString(user, WSTR(""), WSTR("List"), {}));
  EXPECT_FALSE(SetPrinterDataBinary(user, WSTR(""), WSTR("Bytes"), {1}));
  WString text;
  ASSERT_TRUE(GetPrinterDataString(user, WSTR(""), WSTR("Text"), text)) << "it may read";
  EXPECT_EQ(text, WSTR("before"));
  DWORD number = 0;
  // Read through the full-access handle, so the failure means the refused write stored nothing,
  // not that the reader lacked rights.
  EXPECT_FALSE(GetPrinterDataDword(printer_, WSTR(""), WSTR("Number"), number));
}

}  // namespace
