#include "framework/util/strutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "tests/support/platform_fixture.h"

namespace {

using namespace Qvpf;

TEST(StripAccelerator, RemovesMarksAndGroups) {
  const std::pair<WString, WString> cases[] = {
      {WSTR("&File"), WSTR("File")},
      {WSTR("Save && Exit"), WSTR("Save & Exit")},
      {WSTR("Open (&O)..."), WSTR("Open ...")},
      {WSTR("Print (&P)"), WSTR("Print ")},
      {WSTR("(&)"), WSTR("()")},
      {WSTR("Exit&"), WSTR("Exit")},
      {WSTR("(&A)(&B)x"), WSTR("x")},
      {WSTR("A&&&B"), WSTR("A&B")},
      {WSTR("&&&"), WSTR("&")},
      {WSTR("No marks"), WSTR("No marks")},
      {WSTR(""), WSTR("")},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripAccelerator(in), out) << std::string(in.begin(), in.end());
}

template <class T>
struct ParseCase {
  const char* text;
  std::optional<T> value;  // nullopt: the parse fails
};

TEST(ParseNumbers, UnsignedDecimal) {
  const ParseCase<DWORD> cases[] = {
      {nullptr, 0u}, {"", 0u}, {"0", 0u}, {"007", 7u}, {"4294967295", 4294967295u},
      {"4294967296", std::nullopt}, {"10000000000", std::nullopt}, {"12a", std::nullopt},
      {"-1", std::nullopt}, {" 1", std::nullopt}, {"+1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    DWORD v = 99;
    EXPECT_EQ(ParseUnsigned(c.text, v), c.value.has_value());
    EXPECT_EQ(v, c.value.value_or(99));  // untouched on failure
  }
}

TEST(ParseNumbers, SignedDecimal) {
  const ParseCase<LONG> cases[] = {
      {nullptr, 0},       {"", 0},           {"-", 0},         {"-0", 0},
      {"-007", -7},       {"12", 12},        {"2147483647", 2147483647},
      {"2147483648", std::nullopt},          {"-2147483648", INT32_MIN},
      {"-00002147483648", INT32_MIN},        {"-2147483649", std::nullopt},
      {"-x5", std::nullopt}, {"+5", std::nullopt}, {"--5", std::nullopt}, {"5-", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    LONG v = 99;
    EXPECT_EQ(ParseSigned(c.text, v), c.value.has_value());
    EXPECT_EQ(v, c.value.value_or(99));
  }
}

TEST(ParseNumbers, Hex) {
  const ParseCase<DWORD> cases[] = {
      {"", 0u},          {"FFFFFFFF", 4294967295u}, {"1a2B", 0x1A2Bu}, {"00000001", 1u},
      {"100000000", std::nullopt}, {"000000001", std::nullopt}, {"0x10", std::nullopt}, {"G", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DWORD v = 99;
    EXPECT_EQ(ParseHex(c.text, v), c.value.has_value());
    EXPECT_EQ(v, c.value.value_or(99));
  }
}

TEST(ParseNumbers, AutoBase) {
  const std::pair<std::string, DWORD> cases[] = {
      {"0x1F", 31u},      {"0X1f", 31u},        {"010", 10u},        {"", 0u},
      {"  42abc", 42u},   {"abc", 0u},          {"4294967296", 0xFFFFFFFFu},
      {"0xFFFFFFFFF", 0xFFFFFFFFu}, {"-1", 0xFFFFFFFFu}, {"0x", 0u}, {" 0x10", 0u},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseNumberAutoBase(text), value) << text;
}

TEST(SmallConversions, IntAndCase) {
  EXPECT_EQ(IntToString(0), "0");
  EXPECT_EQ(IntToString(-42), "-42");
  EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");
  EXPECT_EQ(ToUpperAscii("abc-XYZ \xE9\xC3\xA9z"), "ABC-XYZ \xE9\xC3\xA9Z");
}

TEST(HexForms, WideUnitsAsFourDigits) {
  EXPECT_EQ(WideToHex4(WSTR("AB\u00E9\uFFFF")), WSTR("0041004200e9ffff"));
  EXPECT_EQ(WideToHex4(WSTR("")), WSTR(""));
  const std::pair<WString, WString> cases[] = {
      {WSTR("004100420043"), WSTR("ABC")}, {WSTR("0041004"), WSTR("")},     {WSTR("00410G42"), WSTR("A")},
      {WSTR("00410000"), WSTR("A")},       {WSTR("00E9aBcD"), WSTR("\u00E9\uABCD")}, {WSTR(""), WSTR("")},
      {WSTR("G0410041"), WSTR("")},
  };
  for (const auto& [hex, text] : cases) EXPECT_EQ(Hex4ToWide(hex), text) << std::string(hex.begin(), hex.end());
}

TEST(HexForms, BytesAsTwoDigits) {
  const BYTE bytes[] = {0x0A, 0xFF, 0x00, 0x7B};
  EXPECT_EQ(BytesToHex(bytes, 4), "0aff007b");
  EXPECT_EQ(BytesToHex(bytes, 0), "");
}

struct HexToBytesCase {
  std::string hex;
  DWORD capacity;
  HRESULT result;
  std::vector<BYTE> bytes;  // copied bytes on S_OK
  DWORD capacityAfter;
};

TEST(HexForms, HexToBytesByGroups) {
  const HexToBytesCase cases[] = {
      {"0aFF", 8, S_OK, {0x0A, 0xFF}, 8},
      {"00ff7B", 3, S_OK, {0x00, 0xFF, 0x7B}, 3},  // exactly the buffer's size
      {"abc", 8, S_OK, {0xAB, 0x0C}, 8},
      {"1z", 8, S_OK, {0x01}, 8},           // a group stops at its first non-digit
      {" a+f-1", 8, S_OK, {0x0A, 0x0F, 0xFF}, 8},  // blank and signs as the standard conversion takes them
      {"zz", 8, E_FAIL, {}, 8},
      {"0az1", 8, E_FAIL, {}, 8},
      {"0a0b", 1, E_OUTOFMEMORY, {}, 2},
      {"zz0a0b", 1, E_FAIL, {}, 1},         // a bad group is found before the size
      {"", 0, S_OK, {}, 0},
      {"0a\xC3\xA9" "0b", 8, E_FAIL, {}, 8},  // bytes above 0x7F are no digits
      {"\xC3" "1", 8, E_FAIL, {}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    BYTE buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    DWORD capacity = c.capacity;
    EXPECT_EQ(HexToBytes(c.hex, buffer, capacity), c.result);
    EXPECT_EQ(capacity, c.capacityAfter);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(buffer[i], i < c.bytes.size() ? c.bytes[i] : 0xEE) << i;
  }
}

using CodePageUtilTest = prntest::PlatformTest;

TEST_F(CodePageUtilTest, WholeStringConversions) {
  EXPECT_EQ(Utf8ToWide("Gr\xC3\xBC\xC3\x9F" "e"), WSTR("Gr\u00FC\u00DFe"));
  EXPECT_EQ(WideToUtf8(WSTR("\u20AC\U0001F600")), "\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide("a\xFF" "b"), WSTR("a\uFFFD") WSTR("b"));  // the platform's default handling
  EXPECT_EQ(Utf8ToWide(""), WSTR(""));
  EXPECT_EQ(WideToUtf8(WSTR("")), "");
  EXPECT_EQ(AnsiToWide("\x80\xE9"), WSTR("\u20AC\u00E9"));
  EXPECT_EQ(WideToAnsi(WSTR("\u20AC\u00E9\u4E00")), "\x80\xE9?");
  EXPECT_EQ(AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(MultiByteToWide("\x82\xA0", 932), WSTR("\u3042"));
  EXPECT_EQ(WideToMultiByte(WSTR("\u3042"), 932), "\x82\xA0");
  EXPECT_EQ(MultiByteToWide("abc", 4711), WSTR(""));  // failure gives an empty string
  EXPECT_EQ(WideToMultiByte(WSTR("abc"), 4711), "");

  qvplat::test::SetAnsiCodePage(932);
  EXPECT_EQ(AnsiToWide("\x93\xFA\x96\x7B"), WSTR("\u65E5\u672C"));
  EXPECT_EQ(AnsiToUtf8("\x82\xA0"), "\xE3\x81\x82");
}

TEST_F(CodePageUtilTest, AllocatedConversion) {
  WCHAR* buffer = reinterpret_cast<WCHAR*>(1);
  ASSERT_EQ(MultiByteToWideAlloc("caf\xC3\xA9", CP_UTF8, &buffer), 5);
  std::unique_ptr<WCHAR[]> owned(buffer);
  EXPECT_EQ(WString(owned.get()), WSTR("caf\u00E9"));

  buffer = reinterpret_cast<WCHAR*>(1);
  EXPECT_EQ(MultiByteToWideAlloc("x", 4711, &buffer), 0);
  EXPECT_EQ(buffer, nullptr);
  buffer = reinterpret_cast<WCHAR*>(1);
  EXPECT_EQ(MultiByteToWideAlloc(nullptr, CP_UTF8, &buffer), 0);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(CodePageUtilTest, CurrentUserName) {
  qvplat::test::SetUserName(WSTR("J\u00F6rg Operator"));
  WString name = WSTR("old");
  ASSERT_TRUE(GetCurrentUserName(name));
  EXPECT_EQ(name, WSTR("J\u00F6rg Operator"));
}

}  // namespace
