#include "framework/util/printerdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/util/printer_fixture.h"

namespace {

using namespace Qvpf;

class PrinterDataTest : public prntest::InstalledPrinterTest {
 protected:
  void SetUp() override {
    prntest::InstalledPrinterTest::SetUp();
    printer_ = Open();
  }
  HANDLE printer_ = nullptr;
};

TEST_F(PrinterDataTest, WritesStoreTheExactBytesAndTypes) {
  struct Case {
    const char* what;
    bool (*write)(HANDLE printer, const std::u16string& name);
    DWORD type;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"text", [](HANDLE p, const std::u16string& n) { return SetPrinterDataString(p, u"", n, u"abc"); }, REG_SZ,
       {'a', 0, 'b', 0, 'c', 0, 0, 0}},
      {"empty text", [](HANDLE p, const std::u16string& n) { return SetPrinterDataString(p, u"", n, u""); }, REG_SZ,
       {0, 0}},
      {"list", [](HANDLE p, const std::u16string& n) { return SetPrinterDataMultiString(p, u"", n, {u"a", u"bc"}); },
       REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0, 0, 0}},
      {"empty list", [](HANDLE p, const std::u16string& n) { return SetPrinterDataMultiString(p, u"", n, {}); },
       REG_MULTI_SZ, {0, 0}},
      {"number", [](HANDLE p, const std::u16string& n) { return SetPrinterDataDword(p, u"", n, 0x01020304); },
       REG_DWORD, {4, 3, 2, 1}},
      {"bytes", [](HANDLE p, const std::u16string& n) { return SetPrinterDataBinary(p, u"", n, {9, 0, 7}); },
       REG_BINARY, {9, 0, 7}},
      {"no bytes", [](HANDLE p, const std::u16string& n) { return SetPrinterDataBinary(p, u"", n, {}); }, REG_BINARY,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string name = qvplat::FromUtf8(c.what);
    ASSERT_TRUE(c.write(printer_, name));
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(RawValue(printer_, u"PrinterDriverData", name, &type, &data));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.bytes);
  }
}

TEST_F(PrinterDataTest, ASubKeyGoesBelowPrinterDriverData) {
  ASSERT_TRUE(SetPrinterDataString(printer_, u"DriverSettings", u"Duplex", u"On"));
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_TRUE(RawValue(printer_, u"PrinterDriverData\\DriverSettings", u"Duplex", &type, &data));
  EXPECT_FALSE(RawValue(printer_, u"PrinterDriverData", u"Duplex", &type, &data));
  std::u16string text;
  ASSERT_TRUE(GetPrinterDataString(printer_, u"DriverSettings", u"Duplex", text));
  EXPECT_EQ(text, u"On");
  EXPECT_FALSE(GetPrinterDataString(printer_, u"", u"Duplex", text));
  EXPECT_EQ(PrinterDataKey(u""), u"PrinterDriverData");
  EXPECT_EQ(PrinterDataKey(u"A\\B"), u"PrinterDriverData\\A\\B");
}

TEST_F(PrinterDataTest, TextReadsUpToTheFirstNulWhateverItsSize) {
  struct Case {
    const char* what;
    std::vector<BYTE> stored;
    std::u16string expected;
  };
  const std::u16string longText(1499, u'x');  // 3,000 bytes with its terminator: past the stack buffer
  const Case cases[] = {
      {"terminated", Utf16Bytes(std::u16string(u"abc", 4)), u"abc"},
      {"no terminator", Utf16Bytes(u"abc"), u"abc"},
      {"inner NUL", Utf16Bytes(std::u16string(u"ab\0cd\0", 6)), u"ab"},
      {"odd byte count", {'a', 0, 'b'}, std::u16string(u"ab")},
      {"empty value", {}, u""},
      {"3,000 bytes", Utf16Bytes(longText + u'\0'), longText},
      {"2,046 bytes, no terminator", Utf16Bytes(std::u16string(1023, u'y')), std::u16string(1023, u'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(PutRaw(printer_, u"PrinterDriverData", u"Text", REG_SZ, c.stored), static_cast<DWORD>(ERROR_SUCCESS));
    std::u16string text = u"old";
    ASSERT_TRUE(GetPrinterDataString(printer_, u"", u"Text", text));
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(PrinterDataTest, AWrongTypeReadsLikeAMissingValue) {
  ASSERT_TRUE(SetPrinterDataDword(printer_, u"", u"Number", 7));
  ASSERT_TRUE(SetPrinterDataString(printer_, u"", u"Text", u"abc"));
  ASSERT_TRUE(SetPrinterDataBinary(printer_, u"", u"Bytes", {1, 2}));
  ASSERT_TRUE(SetPrinterDataMultiString(printer_, u"", u"List", {u"a"}));
  std::u16string text = u"kept";
  EXPECT_FALSE(GetPrinterDataString(printer_, u"", u"Number", text));
  EXPECT_FALSE(GetPrinterDataString(printer_, u"", u"List", text));
  EXPECT_FALSE(GetPrinterDataString(printer_, u"", u"Missing", text));
  EXPECT_EQ(text, u"kept");
  std::vector<std::u16string> list = {u"stale"};
  EXPECT_FALSE(GetPrinterDataMultiString(printer_, u"", u"Text", list));
  EXPECT_TRUE(list.empty()) << "cleared even when the read fails";
  std::vector<BYTE> bytes = {9};
  EXPECT_FALSE(GetPrinterDataBinary(printer_, u"", u"Number", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(GetPrinterDataString(nullptr, u"", u"Text", text));
}

TEST_F(PrinterDataTest, NumbersAreReadWithoutATypeCheckUpToFourBytes) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> stored;
    bool ok;
    DWORD expected;
  };
  const Case cases[] = {
      {"REG_DWORD", REG_DWORD, {0x78, 0x56, 0x34, 0x12}, true, 0x12345678},
      {"two bytes of binary", REG_BINARY, {0x34, 0x12}, true, 0x1234},
      {"a short text", REG_SZ, {'a', 0}, true, 'a'},
      {"empty", REG_BINARY, {}, true, 0},
      {"five bytes", REG_BINARY, {1, 2, 3, 4, 5}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(PutRaw(printer_, u"PrinterDriverData", u"N", c.type, c.stored), static_cast<DWORD>(ERROR_SUCCESS));
    DWORD number = 0xdeadbeef;
    EXPECT_EQ(GetPrinterDataDword(printer_, u"", u"N", number), c.ok);
    EXPECT_EQ(number, c.ok ? c.expected : 0xdeadbeef);
  }
  DWORD number = 5;
  EXPECT_FALSE(GetPrinterDataDword(printer_, u"", u"Missing", number));
  EXPECT_EQ(number, 5u);
}

TEST_F(PrinterDataTest, ListsStopAtTheFirstEmptyStringOrTheEndOfTheData) {
  struct Case {
    const char* what;
    std::vector<BYTE> stored;
    bool ok;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {"two strings", Utf16Bytes(std::u16string(u"a\0bc\0\0", 6)), true, {u"a", u"bc"}},
      {"an empty string inside", Utf16Bytes(std::u16string(u"a\0\0b\0\0", 6)), true, {u"a"}},
      {"no final terminator", Utf16Bytes(std::u16string(u"a\0bc", 4)), true, {u"a", u"bc"}},
      {"an empty list", {0, 0}, true, {}},
      {"no data", {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(PutRaw(printer_, u"PrinterDriverData", u"L", REG_MULTI_SZ, c.stored),
              static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<std::u16string> list = {u"stale"};
    EXPECT_EQ(GetPrinterDataMultiString(printer_, u"", u"L", list), c.ok);
    EXPECT_EQ(list, c.expected);
  }
  ASSERT_TRUE(SetPrinterDataMultiString(printer_, u"Sub", u"L", {u"one", u"two"}));
  std::vector<std::u16string> list;
  ASSERT_TRUE(GetPrinterDataMultiString(printer_, u"Sub", u"L", list));
  EXPECT_EQ(list, (std::vector<std::u16string>{u"one", u"two"}));
}

TEST_F(PrinterDataTest, BytesAndAllocatedReads) {
  ASSERT_TRUE(SetPrinterDataBinary(printer_, u"", u"Blob", {1, 2, 3, 0}));
  std::vector<BYTE> bytes;
  ASSERT_TRUE(GetPrinterDataBinary(printer_, u"", u"Blob", bytes));
  EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3, 0}));
  ASSERT_TRUE(SetPrinterDataBinary(printer_, u"", u"Empty", {}));
  EXPECT_FALSE(GetPrinterDataBinary(printer_, u"", u"Empty", bytes)) << "needs a non-empty value";
  EXPECT_TRUE(bytes.empty());

  // Any type, directly under PrinterDriverData only.
  DWORD size = 99;
  std::unique_ptr<BYTE[]> buffer = GetPrinterDataAlloc(printer_, u"Blob", size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buffer[2], 3);
  ASSERT_TRUE(SetPrinterDataString(printer_, u"", u"Text", u"hi"));
  buffer = GetPrinterDataAlloc(printer_, u"Text", size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(GetPrinterDataAlloc(printer_, u"Missing", size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GetPrinterDataAlloc(printer_, u"Empty", size), nullptr) << "the size query reports no more data";
  ASSERT_TRUE(SetPrinterDataBinary(printer_, u"Sub", u"Deep", {1}));
  EXPECT_EQ(GetPrinterDataAlloc(printer_, u"Deep", size), nullptr);
}

TEST_F(PrinterDataTest, AHandleWithoutChangeRightsWritesNothing) {
  ASSERT_TRUE(SetPrinterDataString(printer_, u"", u"Text", u"before"));
  HANDLE user = Open(PRINTER_ACCESS_USE);
  EXPECT_FALSE(SetPrinterDataString(user, u"", u"Text", u"after"));
  EXPECT_FALSE(SetPrinterDataDword(user, u"", u"Number", 1));
  EXPECT_FALSE(SetPrinterDataMultiString(user, u"", u"List", {}));
  EXPECT_FALSE(SetPrinterDataBinary(user, u"", u"Bytes", {1}));
  std::u16string text;
  ASSERT_TRUE(GetPrinterDataString(user, u"", u"Text", text)) << "it may read";
  EXPECT_EQ(text, u"before");
  DWORD number = 0;
  EXPECT_FALSE(GetPrinterDataDword(printer_, u"", u"Number", number));
}

}  // namespace
