/*
 * Checks the platform's string handling, both the Win32 calls and the qvplat helpers beneath or
 * beside them, against fixed expected results. Where many inputs follow one rule, a table holds
 * input and result and a loop runs through it, labelling the row so that a failure can be traced.
 * Lengths and limits count 16-bit units in the wide functions and bytes in the narrow ones, whose
 * text goes through the ANSI code page. The tests build their own data and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/testhooks.h"
#include "platform/textcut.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using StringsTest = prntest::PlatformTest;

TEST_F(StringsTest, LstrFunctionsCopyAndMeasure) {
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenW(u"abc"), 3);
  EXPECT_EQ(lstrlenA(nullptr), 0);

  // The limit includes the final zero, so 3 keeps two characters, 6 cuts the last letter of
  // "abcdef" and 7 is the first limit that holds it all.
  struct {
    int max;
    std::u16string expected;
  } const cases[] = {{1, u""}, {3, u"ab"}, {6, u"abcde"}, {7, u"abcdef"}, {50, u"abcdef"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    WCHAR buf[64];
    // Filling the buffer with a marker means that the zero ending the result must have been
    // written by lstrcpynW.
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(lstrcpynW(buf, u"abcdef", c.max), buf);
    EXPECT_EQ(std::u16string(buf), c.expected);
  }
  // A limit of 0 leaves no room even for the final zero, so nothing is written. The array brings
  // its own zero to keep the comparison below within bounds.
  WCHAR untouched[4] = {u'#', u'#', u'#', 0};
  lstrcpynW(untouched, u"abc", 0);
  EXPECT_EQ(std::u16string(untouched), u"###");

  WCHAR buf[16];
  EXPECT_EQ(lstrcpyW(buf, u"Print"), buf);
  EXPECT_EQ(lstrcatW(buf, u"er"), buf);
  EXPECT_EQ(std::u16string(buf), u"Printer");
  EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
  EXPECT_EQ(lstrcatW(buf, nullptr), nullptr);

  char narrow[8];
  EXPECT_EQ(lstrcpynA(narrow, "abcdef", 4), narrow);
  EXPECT_STREQ(narrow, "abc");
}

// The expected values are exactly -1, 0 or 1, not just a sign, and the loop compares them as such.
struct CompareCase {
  std::u16string a, b;
  int cmp;   // lstrcmpW
  int cmpi;  // lstrcmpiW
};

TEST_F(StringsTest, LstrcmpFollowsTheWordSort) {
  const CompareCase cases[] = {
      {u"abc", u"abc", 0, 0},
      {u"a", u"B", -1, -1},          // letters before case, unlike code order
      {u"a", u"A", -1, 0},           // lower case first
      {u"ABC", u"abd", -1, -1},
      {u"9", u"a", -1, -1},          // digits before letters
      {u"_a", u"a", -1, -1},         // symbols before letters
      {u"10", u"9", -1, -1},
      {u"\u00E9", u"f", -1, -1},     // an accented letter sorts by its base
      {u"r\u00E9sum\u00E9", u"resume", 1, 1},
      {u"r\u00E9sum\u00E9", u"resumes", -1, -1},
      {u"co-op", u"coop", 1, 1},     // the hyphen counts only at the end
      {u"co-op", u"coops", -1, -1},
      {u"", u"a", -1, -1},
      {u"\u00C4rger", u"\u00E4rger", 1, 0},
      {u"\u0391\u03B2", u"\u03B1\u0392", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a.begin(), c.a.end()) + " / " + std::string(c.b.begin(), c.b.end()));
    EXPECT_EQ(lstrcmpW(c.a.c_str(), c.b.c_str()), c.cmp);
    // Swapping the arguments must flip the sign, so each row tests both directions.
    EXPECT_EQ(lstrcmpW(c.b.c_str(), c.a.c_str()), -c.cmp);
    EXPECT_EQ(lstrcmpiW(c.a.c_str(), c.b.c_str()), c.cmpi);
  }
  EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);
  // Null counts as less than the empty string and equal to another null.
  EXPECT_EQ(lstrcmpW(nullptr, u""), -1);
  EXPECT_EQ(lstrcmpiA("\xC4rger", "\xE4RGER"), 0);  // through the ANSI code page
  EXPECT_EQ(lstrcmpA("a", "B"), -1);
}

struct CaseMapping {
  char16_t c, upper, lower;
};

TEST_F(StringsTest, CaseMappingCoversTheCommonLetters) {
  // The mapping turns one unit into one unit and need not lead back. 03C2 goes up to 03A3, which
  // comes down as 03C3, and 212A comes down as a plain k. 00DF stays as it is, since its usual
  // capital form is two letters.
  const CaseMapping cases[] = {
      {u'a', u'A', u'a'},           {u'Z', u'Z', u'z'},           {u'1', u'1', u'1'},
      {0x00E9, 0x00C9, 0x00E9},     {0x00FF, 0x0178, 0x00FF},     {0x0178, 0x0178, 0x00FF},
      {0x00DF, 0x00DF, 0x00DF},     {0x00B5, 0x039C, 0x00B5},     {0x00F7, 0x00F7, 0x00F7},
      {0x0131, 0x0131, 0x0131},     {0x0130, 0x0130, 0x0130},     {0x0142, 0x0141, 0x0142},
      {0x01C5, 0x01C4, 0x01C6},     {0x03B1, 0x0391, 0x03B1},     {0x03C2, 0x03A3, 0x03C2},
      {0x03A3, 0x03A3, 0x03C3},     {0x044F, 0x042F, 0x044F},     {0x0401, 0x0401, 0x0451},
      {0x0561, 0x0531, 0x0561},     {0x1EA1, 0x1EA0, 0x1EA1},     {0x2170, 0x2160, 0x2170},
      {0x212A, 0x212A, u'k'},       {0xFF5A, 0xFF3A, 0xFF5A},     {0x3042, 0x3042, 0x3042},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(qvplat::ToUpperChar(c.c), c.upper);
    EXPECT_EQ(qvplat::ToLowerChar(c.c), c.lower);
    // CharUpperW/CharLowerW take a single character in the low word.
    auto single = [](char16_t ch) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(ch)); };
    // The result is a character carried in a pointer, so it is compared as a number and must not
    // be dereferenced.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharUpperW(single(c.c))), c.upper);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharLowerW(single(c.c))), c.lower);
  }
}

TEST_F(StringsTest, CharUpperConvertsStringsInPlace) {
  WCHAR text[] = u"Gr\u00FC\u00DFe, \u0436\u0443\u043A";
  EXPECT_EQ(CharUpperW(text), text);
  EXPECT_EQ(std::u16string(text), u"GR\u00DC\u00DFE, \u0416\u0423\u041A");
  WCHAR part[] = u"ABCDEF";
  // The count limits the conversion to the first three characters and is also the return value.
  EXPECT_EQ(CharLowerBuffW(part, 3), 3u);
  EXPECT_EQ(std::u16string(part), u"abcDEF");
  EXPECT_EQ(CharUpperBuffW(nullptr, 3), 0u);
}

TEST_F(StringsTest, WideHelpersBehaveLikeTheRuntimes) {
  // Ignoring case by upper-casing: '_' sorts after the letters.
  EXPECT_GT(qvplat::WideCompareNoCase(u"_", u"a"), 0);
  EXPECT_EQ(qvplat::WideCompareNoCase(u"\u00C4rger", u"\u00E4RGER"), 0);
  EXPECT_NE(qvplat::WideCompareNoCase(u"stra\u00DFe", u"STRASSE"), 0);
  EXPECT_LT(qvplat::WideCompareNoCase(u"abc", u"ABCD"), 0);
  EXPECT_EQ(qvplat::WideCompareNoCaseN(u"abcX", u"ABCY", 3), 0);
  // Plain code order: B is 0x42 and a is 0x61. The lstrcmpW table above puts the letter first and
  // gives the opposite result for this pair.
  EXPECT_LT(qvplat::WideCompare(u"B", u"a"), 0);
  EXPECT_TRUE(qvplat::WideEqualNoCase(u"PaperSize", u"PAPERSIZE"));

  const char16_t* path = u"C:\\dir\\file.txt";
  EXPECT_EQ(qvplat::WideFindChar(path, u'\\'), path + 2);
  EXPECT_EQ(qvplat::WideFindLastChar(path, u'\\'), path + 6);
  // The final zero can be searched for too. It stands at index 15, right after the last character
  // of the path.
  EXPECT_EQ(qvplat::WideFindChar(path, u'\0'), path + 15);
  EXPECT_EQ(qvplat::WideFindChar(path, u'?'), nullptr);
  EXPECT_EQ(qvplat::WideFindString(path, u"file"), path + 7);
  EXPECT_EQ(qvplat::WideFindString(path, u"none"), nullptr);
  EXPECT_EQ(qvplat::WideLength(nullptr), 0u);
}

TEST_F(StringsTest, ACutKeepsWholeCharacters) {
  // U+1F600 is the pair D83D DE00.
  struct Case {
    std::u16string text;
    size_t limit;
    size_t kept;
  };
  // The text "ab", D83D, DE00, "c" with limit 3 would end between the halves of the pair, so 2
  // units are kept; limit 4 ends after the pair and keeps all 4. The literal with the lone DE00 is
  // split in two because the c would otherwise be read as another hexadecimal digit.
  const Case cases[] = {
      {u"", 0, 0},
      {u"", 5, 0},
      {u"abc", 3, 3},                  // fits exactly
      {u"abc", 10, 3},                 // shorter than the limit
      {u"abcdef", 4, 4},               // a plain cut
      {u"abc", 0, 0},
      {u"ab\U0001F600c", 3, 2},       // the cut falls inside the pair: it goes
      {u"ab\U0001F600c", 4, 4},       // after the pair: it stays
      {u"ab\U0001F600", 4, 4},        // the pair last, the text fits
      {u"\U0001F600", 1, 0},          // nothing of a first pair
      {u"\U0001F600\U0001F600", 3, 2},
      {u"ab\xDE00" u"c", 3, 3},       // a lone low half is no first half
      {std::u16string(u"a\xD800", 2), 5, 2},  // not cut: the text as it is
  };
  for (const Case& c : cases) {
    // The distance from the start of the table gives the row's index.
    EXPECT_EQ(qvplat::WholeCharacterCut(c.text, c.limit), c.kept) << "case " << (&c - cases);
  }
}

struct NumberCase {
  std::u16string text;
  int base;
  LONG asLong;
  ULONG asULong;
  size_t used;  // characters consumed
};

TEST_F(StringsTest, WideNumberConversionUsesThirtyTwoBitLongs) {
  // Values out of range stop at the limit of 32 bits, while a minus sign wraps the unsigned
  // result: -12 becomes 0xFFFFFFF4. Leading spaces and the sign count as used, so " -12x" uses 4.
  // Base 0 goes by the prefix, which makes "010" 8, and "zz" in base 36 is 35 * 36 + 35 = 1295.
  const NumberCase cases[] = {
      {u" -12x", 10, -12, 0xFFFFFFF4u, 4},
      {u"0x1f", 16, 31, 31, 4},
      {u"0x1f", 0, 31, 31, 4},
      {u"010", 0, 8, 8, 3},
      {u"010", 10, 10, 10, 3},
      {u"2147483648", 10, INT32_MAX, 2147483648u, 10},
      {u"-2147483649", 10, INT32_MIN, 2147483647u, 11},
      {u"4294967296", 10, INT32_MAX, 0xFFFFFFFFu, 10},
      {u"abc", 10, 0, 0, 0},
      {u"zz", 36, 1295, 1295, 2},
      {u"", 10, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const char16_t* end = nullptr;
    EXPECT_EQ(qvplat::WideToLong(c.text.c_str(), &end, c.base), c.asLong);
    // Checked before WideToULong, which stores its own end in the same variable. When no digit is
    // found, end stays at the start and the count is 0.
    EXPECT_EQ(static_cast<size_t>(end - c.text.c_str()), c.used);
    EXPECT_EQ(qvplat::WideToULong(c.text.c_str(), &end, c.base), c.asULong);
  }
  EXPECT_EQ(qvplat::WideFromLong(-15), u"-15");
  EXPECT_EQ(qvplat::WideFromLong(255, 16), u"ff");
  // In base 16 a negative number is written as its 32-bit pattern, without a sign.
  EXPECT_EQ(qvplat::WideFromLong(-1, 16), u"ffffffff");
  EXPECT_EQ(qvplat::WideFromULong(4294967295u), u"4294967295");
}

// The arguments differ in number and type from row to row, so each row wraps its own wsprintfW
// call and the loop merely supplies the buffer.
struct FormatCase {
  const char* name;
  std::function<int(LPWSTR)> format;
  std::u16string expected;
};

TEST_F(StringsTest, WsprintfFormatsTheDocumentedConversions) {
  int value = 0x1234;
  // With h the low 16 bits count, so 65535 prints as -1 and 65537 as 1. Some results differ from
  // C's printf: "%.0d" prints 0 for zero, a zero character is left out so that the text does not
  // end early, and an unknown conversion loses its percent sign but keeps its letter.
  const FormatCase cases[] = {
      {"signed", [](LPWSTR b) { return wsprintfW(b, u"%d|%i", -5, 7); }, u"-5|7"},
      {"width", [](LPWSTR b) { return wsprintfW(b, u"[%5d]", 42); }, u"[   42]"},
      {"left", [](LPWSTR b) { return wsprintfW(b, u"[%-5d]", 42); }, u"[42   ]"},
      {"zero padded negative", [](LPWSTR b) { return wsprintfW(b, u"[%05d]", -42); }, u"[-0042]"},
      {"precision of a number", [](LPWSTR b) { return wsprintfW(b, u"%.3d %.0d", 7, 0); }, u"007 0"},
      {"hex", [](LPWSTR b) { return wsprintfW(b, u"%x %X %#x %#X", 255, 255, 255, 255); }, u"ff FF 0xff 0XFF"},
      {"unsigned", [](LPWSTR b) { return wsprintfW(b, u"%u %lu", -1, 3u); }, u"4294967295 3"},
      {"short", [](LPWSTR b) { return wsprintfW(b, u"%hd %hu", 65535, 65537); }, u"-1 1"},
      {"long", [](LPWSTR b) { return wsprintfW(b, u"%ld %lx", static_cast<LONG>(-7), static_cast<DWORD>(0xABC)); },
       u"-7 abc"},
      {"64-bit", [](LPWSTR b) { return wsprintfW(b, u"%I64d %I64X", -5000000000LL, 0x123456789ABULL); },
       u"-5000000000 123456789AB"},
      {"strings", [](LPWSTR b) { return wsprintfW(b, u"%s|%.2s|%5s|%-4s|", u"abc", u"abc", u"abc", u"ab"); },
       u"abc|ab|  abc|ab  |"},
      {"narrow strings", [](LPWSTR b) { return wsprintfW(b, u"%S %hs %ls", "n\xE9", "h", u"w"); },
       u"n\u00E9 h w"},
      {"null string", [](LPWSTR b) { return wsprintfW(b, u"%s", static_cast<LPCWSTR>(nullptr)); }, u"(null)"},
      {"characters", [](LPWSTR b) { return wsprintfW(b, u"%c%C%hc%lc", u'\u00C4', 'b', 'c', u'd'); },
       u"\u00C4bcd"},
      {"zero character", [](LPWSTR b) { return wsprintfW(b, u"a%cb", 0); }, u"ab"},
      {"percent and unknown", [](LPWSTR b) { return wsprintfW(b, u"100%% %q"); }, u"100% q"},
      {"pointer", [&](LPWSTR b) { return wsprintfW(b, u"%p", reinterpret_cast<void*>(static_cast<ULONG_PTR>(value))); },
       u"0000000000001234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WCHAR buf[1100];
    const int n = c.format(buf);
    EXPECT_EQ(std::u16string(buf), c.expected);
    // The return value is the length without the final zero.
    EXPECT_EQ(n, static_cast<int>(c.expected.size()));
  }
}

TEST_F(StringsTest, WsprintfStopsAtItsBufferLimit) {
  std::u16string longText(2000, u'x');
  // Larger than the limit, so the marker behind the output can be checked. The 1023 characters and
  // the final zero fill indexes 0 to 1023, and index 1024 must still hold the marker.
  std::vector<WCHAR> buf(2100, u'#');
  EXPECT_EQ(wsprintfW(buf.data(), u"%s", longText.c_str()), 1023);
  EXPECT_EQ(buf[1022], u'x');
  EXPECT_EQ(buf[1023], u'\0');
  EXPECT_EQ(buf[1024], u'#');
}

TEST_F(StringsTest, NarrowWsprintfConvertsWideArguments) {
  char buf[64];
  EXPECT_EQ(wsprintfA(buf, "%s-%S-%04X", "n", u"w\u00E9", 0xBEEF), 9);
  EXPECT_STREQ(buf, "n-w\xE9-BEEF");
}

}  // namespace
