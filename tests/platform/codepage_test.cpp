#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using CodePageTest = prntest::PlatformTest;

std::u16string Decode(UINT cp, const std::string& bytes, DWORD flags = 0) {
  const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return u"<fail>";
  std::u16string out(static_cast<size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  return out;
}

std::string Encode(UINT cp, const std::u16string& text, DWORD flags = 0, const char* defChar = nullptr,
                   BOOL* used = nullptr) {
  const int n = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, defChar, used);
  if (n <= 0) return "<fail>";
  std::string out(static_cast<size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n, defChar, used),
            n);
  return out;
}

struct RoundTrip {
  UINT cp;
  std::string bytes;
  std::u16string text;
};

TEST_F(CodePageTest, EachCodePageConvertsBothWays) {
  const RoundTrip cases[] = {
      {1252, "\x80\xE9\x9F", u"\u20AC\u00E9\u0178"},
      {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // unassigned in the table
      {1250, "\xA3\xF3\x64\x9F", u"\u0141\u00F3d\u017A"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {1253, "\xD9\xEC\xDD\xE3\xE1", u"\u03A9\u03BC\u03AD\u03B3\u03B1"},
      {1254, "\xFE\xF0\xDD", u"\u015F\u011F\u0130"},
      {1255, "\xF9\xEC\xE5\xED", u"\u05E9\u05DC\u05D5\u05DD"},
      {1256, "\xDA\xD1\xC8\xED", u"\u0639\u0631\u0628\u064A"},
      {1257, "\xE0\xE8\xE6", u"\u0105\u010D\u0119"},
      {1258, "\xFE\xD0", u"\u20AB\u0110"},
      {437, "\x82\xB3", u"\u00E9\u2502"},
      {20127, "Plain 7-bit", u"Plain 7-bit"},
      {28591, "\x80\xFF", u"\u0080\u00FF"},
      {932, "\x93\xFA\x96\x7B\x8C\xEA\xB1\x5C", u"\u65E5\u672C\u8A9E\uFF71\\"},
      {936, "\xC4\xE3\xBA\xC3\x80", u"\u4F60\u597D\u20AC"},
      {949, "\xC7\xD1\xB1\xB9", u"\uD55C\uAD6D"},
      {950, "\xA4\xA4\xA4\xE5\xA3\xE1", u"\u4E2D\u6587\u20AC"},
      {65001, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},
      {65000, "A+ImIDkQ.", u"A\u2262\u0391."},
      {65000, "Hi Mom -+Jjo--+ACE-", u"Hi Mom -\u263A-!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_EQ(Decode(c.cp, c.bytes), c.text);
    EXPECT_EQ(Encode(c.cp, c.text), c.bytes);
  }
}

TEST_F(CodePageTest, DuplicateDoubleByteCodesEncodeToThePlatformsChoice) {
  // 932 has several codes for some characters; the NEC row 13 and the IBM
  // extensions decode, and encoding picks one fixed code.
  EXPECT_EQ(Decode(932, "\x87\x90\x81\xE0"), u"\u2252\u2252");
  EXPECT_EQ(Encode(932, u"\u2252\u2170\uFFE2\u2160"), "\x81\xE0\xFA\x40\x81\xCA\x87\x54");
}

TEST_F(CodePageTest, TerminatedInputCountsTheTerminator) {
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -7, nullptr, 0), 4);  // any negative length
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042", -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042", 1, nullptr, 0, nullptr, nullptr), 2);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF7, 0, "+Jjo-", -1, nullptr, 0), 2);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF7, 0, u"\u263A", -1, nullptr, 0, nullptr, nullptr), 6);

  WCHAR wide[8];
  std::fill(std::begin(wide), std::end(wide), u'x');
  ASSERT_EQ(MultiByteToWideChar(1252, 0, "\xE9t\xE9", -1, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
  char narrow[8];
  std::fill(std::begin(narrow), std::end(narrow), 'x');
  ASSERT_EQ(WideCharToMultiByte(1252, 0, u"ab", 2, narrow, 8, nullptr, nullptr), 2);
  EXPECT_EQ(narrow[2], 'x');  // no terminator without one in the input
}

TEST_F(CodePageTest, ShortBuffersFailWithInsufficientBuffer) {
  WCHAR wide[3];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char narrow[3];
  SetLastError(0);
  // The second double-byte character does not fit in the last byte.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042\u3044", 2, narrow, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(CodePageTest, SuccessLeavesTheLastErrorAlone) {
  SetLastError(0xDEADBEEF);
  WCHAR wide[4];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, wide, 4), 3);
  EXPECT_EQ(GetLastError(), 0xDEADBEEFu);
}

struct ErrorCase {
  const char* name;
  int (*call)();
  DWORD error;
};

const char kText[] = "abc";
const WCHAR kWide[] = u"abc";
WCHAR g_wide[16];
char g_narrow[16];
BOOL g_used;

TEST_F(CodePageTest, InvalidCallsReportTheirError) {
  const ErrorCase cases[] = {
      {"null input", [] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, g_wide, 16); }, ERROR_INVALID_PARAMETER},
      {"empty input", [] { return MultiByteToWideChar(CP_UTF8, 0, kText, 0, g_wide, 16); }, ERROR_INVALID_PARAMETER},
      {"negative size", [] { return MultiByteToWideChar(CP_UTF8, 0, kText, 3, g_wide, -1); }, ERROR_INVALID_PARAMETER},
      {"size without buffer", [] { return MultiByteToWideChar(1252, 0, kText, 3, nullptr, 4); },
       ERROR_INVALID_PARAMETER},
      {"unknown code page", [] { return MultiByteToWideChar(12345, 0, kText, 3, g_wide, 16); },
       ERROR_INVALID_PARAMETER},
      {"flags for UTF-8", [] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, kText, 3, g_wide, 16); },
       ERROR_INVALID_FLAGS},
      {"flags for UTF-7", [] { return MultiByteToWideChar(CP_UTF7, MB_ERR_INVALID_CHARS, kText, 3, g_wide, 16); },
       ERROR_INVALID_FLAGS},
      {"precomposed and composite",
       [] { return MultiByteToWideChar(1252, MB_PRECOMPOSED | MB_COMPOSITE, kText, 3, g_wide, 16); },
       ERROR_INVALID_FLAGS},
      {"unknown flag", [] { return MultiByteToWideChar(1252, 0x100, kText, 3, g_wide, 16); }, ERROR_INVALID_FLAGS},
      {"wide null input", [] { return WideCharToMultiByte(1252, 0, nullptr, 3, g_narrow, 16, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"wide empty input", [] { return WideCharToMultiByte(1252, 0, kWide, 0, g_narrow, 16, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"wide unknown code page",
       [] { return WideCharToMultiByte(4711, 0, kWide, 3, g_narrow, 16, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
      {"default char with UTF-8", [] { return WideCharToMultiByte(CP_UTF8, 0, kWide, 3, g_narrow, 16, "*", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"used flag with UTF-8",
       [] { return WideCharToMultiByte(CP_UTF8, 0, kWide, 3, g_narrow, 16, nullptr, &g_used); },
       ERROR_INVALID_PARAMETER},
      {"used flag with UTF-7",
       [] { return WideCharToMultiByte(CP_UTF7, 0, kWide, 3, g_narrow, 16, nullptr, &g_used); },
       ERROR_INVALID_PARAMETER},
      {"best-fit flag with UTF-8",
       [] { return WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, kWide, 3, g_narrow, 16, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
      {"invalid-chars flag with 1252",
       [] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, kWide, 3, g_narrow, 16, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
      {"strict UTF-8 decoding", [] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC0\x41", 2, g_wide, 16); },
       ERROR_NO_UNICODE_TRANSLATION},
      {"strict size query", [] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, nullptr, 0); },
       ERROR_NO_UNICODE_TRANSLATION},
      {"strict lead byte at the end",
       [] { return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "a\x82", 2, g_wide, 16); },
       ERROR_NO_UNICODE_TRANSLATION},
      {"strict undefined pair", [] { return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x85\x40", 2, g_wide, 16); },
       ERROR_NO_UNICODE_TRANSLATION},
      {"strict UTF-8 encoding of a lone surrogate",
       [] { return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, g_narrow, 16, nullptr, nullptr); },
       ERROR_NO_UNICODE_TRANSLATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

struct LenientCase {
  UINT cp;
  std::string bytes;
  std::u16string text;
};

TEST_F(CodePageTest, InvalidInputWithoutTheFlagGivesReplacementCharacters) {
  const LenientCase cases[] = {
      {CP_UTF8, "\xC0\x41\x42", u"\uFFFD" u"AB"},
      {CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // an encoded surrogate
      {CP_UTF8, "x\xE3\x81", u"x\uFFFD"},                      // one for a cut-off sequence
      {CP_UTF8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {CP_UTF8, "\xE3\x81\x41", u"\uFFFD" u"A"},
      {932, "\x82", u"\u30FB"},                                 // lead byte alone
      {932, "\x82\x20", u"\u30FB "},                            // a non-trail byte stays
      {932, "\xA0\xFD", u"\uF8F0\uF8F1"},                      // single bytes of the platform's table
      {932, "\x85\x40z", u"\u30FBz"},                          // undefined pair with a valid trail byte
      {936, "\x81\x7F", u"?\x7F"},                             // a lead byte before a non-trail byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Decode(c.cp, c.bytes), c.text);
  }
  EXPECT_EQ(Encode(CP_UTF8, u"a\xDC00"), "a\xEF\xBF\xBD");
}

struct DefaultCase {
  const char* name;
  UINT cp;
  DWORD flags;
  std::u16string text;
  const char* defChar;
  std::string bytes;
  BOOL used;
};

TEST_F(CodePageTest, UnmappableCharactersBecomeTheDefaultCharacter) {
  const DefaultCase cases[] = {
      {"question mark", 1252, 0, u"a\u4E00b", nullptr, "a?b", TRUE},
      {"caller's default", 1252, 0, u"a\u4E00b", "*", "a*b", TRUE},
      {"all mapped", 1252, 0, u"abc", nullptr, "abc", FALSE},
      {"best fit is not a default", 1252, 0, u"\u0100\uFF21", nullptr, "AA", FALSE},
      {"best fit refused", 1252, WC_NO_BEST_FIT_CHARS, u"\u0100", nullptr, "?", TRUE},
      {"lone surrogate", 1252, 0, u"\xD800", nullptr, "?", TRUE},
      {"yen best fit in 932", 932, 0, u"\u00A5", nullptr, "\x5C", FALSE},
      {"yen refused in 932", 932, WC_NO_BEST_FIT_CHARS, u"\u00A5", nullptr, "?", TRUE},
      {"double-byte default", 932, 0, u"\u0100\u0E01", "\x81\x48", "A\x81\x48", TRUE},
      {"accent-free stand-in", 20127, 0, u"\u00E9\u201C", nullptr, "e\"", FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BOOL used = 7;
    EXPECT_EQ(Encode(c.cp, c.text, c.flags, c.defChar, &used), c.bytes);
    EXPECT_EQ(used, c.used);
    used = 7;  // the size query reports it too
    WideCharToMultiByte(c.cp, c.flags, c.text.data(), static_cast<int>(c.text.size()), nullptr, 0, c.defChar, &used);
    EXPECT_EQ(used, c.used);
  }
}

struct LeadCase {
  UINT cp;
  BYTE byte;
  BOOL lead;
};

TEST_F(CodePageTest, LeadBytesFollowEachDoubleByteCodePage) {
  const LeadCase cases[] = {
      {932, 0x80, FALSE}, {932, 0x81, TRUE}, {932, 0x9F, TRUE}, {932, 0xA0, FALSE}, {932, 0xDF, FALSE},
      {932, 0xE0, TRUE},  {932, 0xFC, TRUE}, {932, 0xFD, FALSE}, {936, 0x80, FALSE}, {936, 0x81, TRUE},
      {936, 0xFE, TRUE},  {936, 0xFF, FALSE}, {949, 0x81, TRUE}, {949, 0xFE, TRUE},  {950, 0x80, FALSE},
      {950, 0xA4, TRUE},  {1252, 0x81, FALSE}, {CP_UTF8, 0xC3, FALSE}, {CP_OEMCP, 0x81, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cp << " " << static_cast<int>(c.byte));
    EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.byte), c.lead);
  }
  SetLastError(0);
  EXPECT_FALSE(IsDBCSLeadByteEx(12345, 0x81));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CodePageTest, ValidCodePagesAreTheSupportedOnes) {
  for (UINT cp : {437u, 932u, 936u, 949u, 950u, 1250u, 1255u, 1258u, 20127u, 28591u, 65000u, 65001u})
    EXPECT_TRUE(IsValidCodePage(cp)) << cp;
  for (UINT cp : {0u, 1u, 3u, 850u, 12345u}) EXPECT_FALSE(IsValidCodePage(cp)) << cp;
  CPINFO info;
  ASSERT_TRUE(GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  EXPECT_EQ(info.DefaultChar[0], '?');
  EXPECT_EQ(info.LeadByte[0], 0x81);
  EXPECT_EQ(info.LeadByte[3], 0xFC);
  EXPECT_EQ(info.LeadByte[4], 0);
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  EXPECT_EQ(info.MaxCharSize, 1u);
}

TEST_F(CodePageTest, AnsiCodePageIsConfigurableAndResets) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  EXPECT_FALSE(IsDBCSLeadByte(0x82));
  EXPECT_EQ(Decode(CP_OEMCP, "\x82"), u"\u00E9");

  qvplat::test::SetAnsiCodePage(932);
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_TRUE(IsDBCSLeadByte(0x82));
  EXPECT_EQ(Decode(CP_ACP, "\x82\xA0"), u"\u3042");
  EXPECT_EQ(Encode(CP_THREAD_ACP, u"\u3042"), "\x82\xA0");

  qvplat::test::SetAnsiCodePage(4711);  // not a code page: ignored
  EXPECT_EQ(GetACP(), 932u);

  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(Decode(CP_ACP, "\x80"), u"\u20AC");
}

// The environment variable is read on first use, so a fresh process checks it.
TEST(AnsiCodePageEnvironment, IsReadOnFirstUse) {
  if (std::getenv("QV_CODEPAGE_CHILD")) {
    EXPECT_EQ(GetACP(), 949u);
    return;
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QV_CODEPAGE_CHILD", "1", 1);
    setenv("QV_ANSI_CODEPAGE", "949", 1);
    execl("/proc/self/exe", "platform_tests", "--gtest_filter=AnsiCodePageEnvironment.IsReadOnFirstUse", nullptr);
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
