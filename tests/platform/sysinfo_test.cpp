// Identity, locale, time and version queries of the platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using SysInfoTest = prntest::PlatformTest;

// ---------------------------------------------------------------------------
// Identity

TEST_F(SysInfoTest, UserNameSizeQueryThenRead) {
  qvplat::test::SetUserName(u"alice");
  DWORD size = 0;
  SetLastError(0);
  EXPECT_FALSE(GetUserNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 6u);  // with the NUL

  WCHAR name[6];
  size = 5;
  EXPECT_FALSE(GetUserNameW(name, &size));
  EXPECT_EQ(size, 6u);
  size = 6;
  ASSERT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(size, 6u);  // characters written, NUL included
  EXPECT_EQ(std::u16string(name), u"alice");

  char narrow[UNLEN + 1];
  size = UNLEN + 1;
  ASSERT_TRUE(GetUserNameA(narrow, &size));
  EXPECT_EQ(size, 6u);
  EXPECT_STREQ(narrow, "alice");
}

// The name is answered without the lock from what was made at the last
// change: a change made on another thread and a reset are seen at once.
TEST_F(SysInfoTest, UserNameFollowsChangesFromAnyThread) {
  auto name = [] {
    WCHAR buffer[400];
    DWORD size = 400;
    return GetUserNameW(buffer, &size) ? std::u16string(buffer, size - 1) : std::u16string(u"(failed)");
  };
  qvplat::test::SetUserName(u"alice");
  EXPECT_EQ(name(), u"alice");
  std::thread([] { qvplat::test::SetUserName(u"bob"); }).join();
  EXPECT_EQ(name(), u"bob");
  std::u16string other;
  std::thread([&] { other = name(); }).join();
  EXPECT_EQ(other, u"bob");
  qvplat::test::SetUserName(u"carol");
  EXPECT_EQ(name(), u"carol");
  setenv("QV_USER", "dave", 1);
  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(name(), u"dave");
  unsetenv("QV_USER");
}

TEST_F(SysInfoTest, ComputerNameSizeRules) {
  qvplat::test::SetComputerName(u"PRINTHOST");
  WCHAR name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = 4;
  SetLastError(0);
  EXPECT_FALSE(GetComputerNameW(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 10u);  // needed, with the NUL
  size = 10;
  ASSERT_TRUE(GetComputerNameW(name, &size));
  EXPECT_EQ(size, 9u);  // written, without the NUL
  EXPECT_EQ(std::u16string(name), u"PRINTHOST");

  // The first try with a short buffer tells the size for the second.
  char narrow[4];
  size = sizeof(narrow);
  EXPECT_FALSE(GetComputerNameA(narrow, &size));
  std::string second(size, '\0');
  ASSERT_TRUE(GetComputerNameA(second.data(), &size));
  EXPECT_EQ(second.c_str(), std::string("PRINTHOST"));
}

TEST_F(SysInfoTest, ComputerNameKeepsFifteenCharactersForNetBios) {
  qvplat::test::SetComputerName(u"VERY-LONG-HOST-NAME");
  WCHAR name[64];
  DWORD size = 64;
  ASSERT_TRUE(GetComputerNameW(name, &size));
  EXPECT_EQ(std::u16string(name), u"VERY-LONG-HOST-");
  size = 64;
  ASSERT_TRUE(GetComputerNameExW(ComputerNameDnsHostname, name, &size));
  EXPECT_EQ(std::u16string(name), u"VERY-LONG-HOST-NAME");
  size = 3;
  EXPECT_FALSE(GetComputerNameExW(ComputerNameDnsHostname, name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 20u);
}

// ---------------------------------------------------------------------------
// Locale

std::u16string Info(LCID lcid, LCTYPE type) {
  WCHAR buffer[128];
  const int n = GetLocaleInfoW(lcid, type, buffer, 128);
  return n > 0 ? std::u16string(buffer, static_cast<size_t>(n - 1)) : u"<failed>";
}

DWORD InfoNumber(LCID lcid, LCTYPE type) {
  DWORD value = 0xDEADBEEF;
  const int n = GetLocaleInfoW(lcid, type | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2);
  EXPECT_EQ(n, 2);
  return value;
}

TEST_F(SysInfoTest, DefaultLocaleIsUsEnglish) {
  EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"1");
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IMEASURE), u"1");
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE), u"1");
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SNAME), u"en-US");
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE), u"0409");
  EXPECT_EQ(InfoNumber(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE), 0x0409u);
}

struct LanguageCase {
  LANGID langId;
  const char16_t* name;
  const char16_t* decimal;
  const char16_t* list;
  const char16_t* english;
  DWORD ansiCodePage;
};

TEST_F(SysInfoTest, LanguagesOfTheTable) {
  const LanguageCase cases[] = {
      {0x0409, u"en-US", u".", u",", u"English", 1252},  {0x0809, u"en-GB", u".", u",", u"English", 1252},
      {0x0407, u"de-DE", u",", u";", u"German", 1252},   {0x040c, u"fr-FR", u",", u";", u"French", 1252},
      {0x0411, u"ja-JP", u".", u",", u"Japanese", 932},  {0x0804, u"zh-CN", u".", u",", u"Chinese", 936},
      {0x0412, u"ko-KR", u".", u",", u"Korean", 949},    {0x0404, u"zh-TW", u".", u",", u"Chinese", 950},
  };
  for (const auto& c : cases) {
    qvplat::test::LocaleSettings settings;
    settings.langId = c.langId;
    qvplat::test::SetLocale(settings);
    SCOPED_TRACE(testing::Message() << std::hex << c.langId);
    EXPECT_EQ(GetUserDefaultLangID(), c.langId);
    EXPECT_EQ(GetSystemDefaultLCID(), MAKELCID(c.langId, SORT_DEFAULT));
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SNAME), c.name);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), c.decimal);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SLIST), c.list);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE), c.english);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME) + u"-" +
                  Info(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME),
              c.name);
    EXPECT_EQ(InfoNumber(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE), c.ansiCodePage);
  }
}

TEST_F(SysInfoTest, UserChoicesOverrideOnlyTheUserLocale) {
  qvplat::test::LocaleSettings settings;
  settings.langId = 0x0409;
  settings.country = 49;
  settings.measure = 0;
  settings.paperSize = 9;
  settings.dateOrder = 1;
  qvplat::test::SetLocale(settings);
  for (LCID user : {LCID{LOCALE_USER_DEFAULT}, LCID{0x0409}}) {
    EXPECT_EQ(InfoNumber(user, LOCALE_ICOUNTRY), 49u);
    EXPECT_EQ(Info(user, LOCALE_IMEASURE), u"0");
    EXPECT_EQ(Info(user, LOCALE_IPAPERSIZE), u"9");
    EXPECT_EQ(Info(user, LOCALE_IDATE), u"1");
    EXPECT_EQ(Info(user, LOCALE_SSHORTDATE), u"dd/MM/yyyy");
  }
  // The system locale, other LCIDs and LOCALE_NOUSEROVERRIDE give the
  // language's own values.
  EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY), u"1");
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_NOUSEROVERRIDE), u"1");
  EXPECT_EQ(Info(0x0411, LOCALE_ICOUNTRY), u"81");
  EXPECT_EQ(Info(0x0411, LOCALE_IDATE), u"2");
  EXPECT_EQ(Info(0x0407, LOCALE_STHOUSAND), u".");
}

TEST_F(SysInfoTest, LocaleInfoSizeRules) {
  // "en-US" and its NUL: 6 characters.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, nullptr, 0), 6);
  WCHAR buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, buffer, 5), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, buffer, 6), 6);
  EXPECT_EQ(std::u16string(buffer), u"en-US");
  // A two-character buffer holds "0" or "1" of the measurement system.
  WCHAR measure[2];
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 2), 2);
  EXPECT_EQ(measure[0], u'1');
  EXPECT_EQ(measure[1], u'\0');

  // A number is a DWORD in two characters.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, nullptr, 0), 2);
  DWORD number = 0;
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&number), 1),
            0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char narrowNumber[4];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, narrowNumber, 4), 4);
  std::memcpy(&number, narrowNumber, 4);
  EXPECT_EQ(number, 1u);
}

TEST_F(SysInfoTest, LocaleInfoErrors) {
  WCHAR buffer[16];
  const struct {
    LCID lcid;
    LCTYPE type;
    DWORD error;
  } cases[] = {
      {LOCALE_USER_DEFAULT, LOCALE_SNAME | LOCALE_RETURN_NUMBER, ERROR_INVALID_FLAGS},  // not a number
      {LOCALE_USER_DEFAULT, 0x7777, ERROR_INVALID_FLAGS},                              // no such type
      {0x0413, LOCALE_ICOUNTRY, ERROR_INVALID_PARAMETER},                              // unknown locale
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(c.lcid, c.type, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, nullptr, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SysInfoTest, AnsiLocaleInfoUsesTheLocaleCodePage) {
  qvplat::test::LocaleSettings settings;
  settings.langId = 0x040c;
  qvplat::test::SetLocale(settings);
  char buffer[16];
  // The no-break space thousands separator is byte 0xA0 of code page 1252.
  ASSERT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 16), 2);
  EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0xA0);
  ASSERT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 16), 2);
  EXPECT_STREQ(buffer, ",");
}

TEST_F(SysInfoTest, EnvironmentSetsTheDefaultLocale) {
  setenv("QV_LOCALE_LANGID", "ja-JP", 1);
  setenv("QV_LOCALE_PAPERSIZE", "5", 1);
  setenv("QV_LOCALE_COUNTRY", "not a number", 1);
  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(GetUserDefaultLangID(), 0x0411);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"81");  // the language's, the bad value ignored
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE), u"5");
  setenv("QV_LOCALE_LANGID", "0x0407", 1);
  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
  unsetenv("QV_LOCALE_LANGID");
  unsetenv("QV_LOCALE_PAPERSIZE");
  unsetenv("QV_LOCALE_COUNTRY");
  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
}

// ---------------------------------------------------------------------------
// Time

SYSTEMTIME Date(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}

ULONGLONG Ticks(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
FILETIME FromTicks(ULONGLONG t) { return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)}; }

TEST_F(SysInfoTest, KnownDatesConvertBothWays) {
  const struct {
    SYSTEMTIME date;
    ULONGLONG ticks;
    WORD dayOfWeek;
  } cases[] = {
      {Date(1601, 1, 1), 0, 1},                                             // Monday
      {Date(1970, 1, 1), 116444736000000000ull, 4},                         // Thursday
      {Date(2000, 2, 29, 12, 0, 0), 125962992000000000ull, 2},  // Tuesday
      {Date(2024, 3, 5, 23, 59, 59, 999), 133541567999990000ull, 2},      // Tuesday
      {Date(2100, 3, 1), 157520160000000000ull, 1},                         // Monday after a non-leap February
  };
  for (const auto& c : cases) {
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.date, &ft));
    EXPECT_EQ(Ticks(ft), c.ticks) << c.date.wYear;
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.date.wYear);
    EXPECT_EQ(back.wMonth, c.date.wMonth);
    EXPECT_EQ(back.wDay, c.date.wDay);
    EXPECT_EQ(back.wHour, c.date.wHour);
    EXPECT_EQ(back.wMilliseconds, c.date.wMilliseconds);
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.date.wYear;
  }
}

TEST_F(SysInfoTest, SystemTimeFieldsAreValidated) {
  const SYSTEMTIME bad[] = {
      Date(1600, 12, 31), Date(30828, 1, 1),     Date(2023, 2, 29), Date(1900, 2, 29), Date(2024, 4, 31),
      Date(2024, 13, 1),  Date(2024, 1, 0),      Date(2024, 1, 1, 24), Date(2024, 1, 1, 0, 60),
      Date(2024, 1, 1, 0, 0, 60), Date(2024, 1, 1, 0, 0, 0, 1000),
  };
  for (const auto& st : bad) {
    FILETIME ft{1, 1};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SYSTEMTIME leap = Date(2024, 2, 29);
  leap.wDayOfWeek = 6;  // ignored
  FILETIME ft{};
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));

  const FILETIME tooLarge = FromTicks(0x8000000000000000ull);
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
  const FILETIME largest = FromTicks(0x7FFFFFFFFFFFFFFFull);
  ASSERT_TRUE(FileTimeToSystemTime(&largest, &st));
  EXPECT_EQ(st.wYear, 30828);
}

TEST_F(SysInfoTest, ClockAndLocalTimeFollowTheTestClockAndOffset) {
  qvplat::test::UseTestClock(Date(2024, 12, 31, 20, 30, 0));
  qvplat::test::LocaleSettings settings;
  settings.utcOffsetMinutes = 9 * 60;
  qvplat::test::SetLocale(settings);

  SYSTEMTIME utc{}, local{};
  GetSystemTime(&utc);
  GetLocalTime(&local);
  EXPECT_EQ(utc.wYear, 2024);
  EXPECT_EQ(utc.wHour, 20);
  EXPECT_EQ(local.wYear, 2025);  // past midnight in the local zone
  EXPECT_EQ(local.wMonth, 1);
  EXPECT_EQ(local.wDay, 1);
  EXPECT_EQ(local.wHour, 5);
  EXPECT_EQ(local.wDayOfWeek, 3);  // Wednesday

  FILETIME now{}, expected{};
  GetSystemTimeAsFileTime(&now);
  const SYSTEMTIME start = Date(2024, 12, 31, 20, 30, 0);
  SystemTimeToFileTime(&start, &expected);
  EXPECT_EQ(CompareFileTime(&now, &expected), 0);

  FILETIME localFt{}, roundTrip{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&now, &localFt));
  EXPECT_EQ(Ticks(localFt) - Ticks(now), 9ull * 3600 * 10000000);
  EXPECT_EQ(CompareFileTime(&localFt, &now), 1);
  EXPECT_EQ(CompareFileTime(&now, &localFt), -1);
  ASSERT_TRUE(LocalFileTimeToFileTime(&localFt, &roundTrip));
  EXPECT_EQ(Ticks(roundTrip), Ticks(now));

  TIME_ZONE_INFORMATION tz{};
  EXPECT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(tz.Bias, -540);
  EXPECT_EQ(std::u16string(tz.StandardName), u"UTC+09:00");

  // West of UTC, the first day's local time cannot be expressed.
  settings.utcOffsetMinutes = -60;
  qvplat::test::SetLocale(settings);
  const FILETIME epoch = FromTicks(0);
  EXPECT_FALSE(FileTimeToLocalFileTime(&epoch, &localFt));
}

// The zone's offset is read without the locale's lock: every change of the
// zone, within one quarter hour or from another thread, and a reset show in
// the next conversion.
TEST_F(SysInfoTest, LocalTimeFollowsEveryZoneChange) {
  struct Step {
    const char* what;
    SYSTEMTIME clock;
    LONG offsetMinutes;
    bool fromOtherThread;
  };
  const Step steps[] = {
      {"first", Date(2026, 3, 29, 0, 59, 59, 999), 60, false},
      {"next quarter hour", Date(2026, 3, 29, 1, 0, 0), 60, false},
      {"change in the quarter hour", Date(2026, 3, 29, 1, 0, 0), 120, false},
      {"change on another thread", Date(2026, 3, 29, 1, 0, 0), -330, true},
      {"back, a second later", Date(2026, 3, 29, 1, 0, 1), 60, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    qvplat::test::UseTestClock(step.clock);
    qvplat::test::LocaleSettings settings;
    settings.utcOffsetMinutes = step.offsetMinutes;
    if (step.fromOtherThread)
      std::thread([&] { qvplat::test::SetLocale(settings); }).join();
    else
      qvplat::test::SetLocale(settings);
    const LONGLONG offset = static_cast<LONGLONG>(step.offsetMinutes) * 60 * 10000000;
    FILETIME utc{}, local{}, back{}, fromFields{};
    GetSystemTimeAsFileTime(&utc);
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(static_cast<LONGLONG>(Ticks(local) - Ticks(utc)), offset);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Ticks(back), Ticks(utc));
    SYSTEMTIME fields{};
    GetLocalTime(&fields);
    ASSERT_TRUE(SystemTimeToFileTime(&fields, &fromFields));
    EXPECT_EQ(Ticks(fromFields), Ticks(local));
  }
  setenv("QV_LOCALE_UTCOFFSET", "-480", 1);
  qvplat::test::ResetPlatform(Root());
  qvplat::test::UseTestClock(Date(2026, 3, 29, 1, 0, 1));
  FILETIME utc{}, local{};
  GetSystemTimeAsFileTime(&utc);
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(static_cast<LONGLONG>(Ticks(local) - Ticks(utc)), -480LL * 60 * 10000000);
  unsetenv("QV_LOCALE_UTCOFFSET");
}

// ---------------------------------------------------------------------------
// UUIDs

std::u16string UuidText(const UUID& uuid) {
  RPC_WSTR text = nullptr;
  EXPECT_EQ(UuidToStringW(&uuid, &text), RPC_S_OK);
  std::u16string result = text ? std::u16string(text) : u"";
  EXPECT_EQ(RpcStringFreeW(&text), RPC_S_OK);
  EXPECT_EQ(text, nullptr);
  return result;
}

TEST_F(SysInfoTest, DatesAndTimesAreWrittenInTheLocalesManner) {
  const SYSTEMTIME when{2026, 12, 4, 17, 21, 5, 9, 0};  // Thursday
  struct Case {
    LANGID langId;
    DWORD dateOrder;
    const char16_t* date;  // no picture
    const char16_t* time;
  };
  const Case cases[] = {{0x0409, 0, u"12/17/2026", u"9:05:09 PM"}, {0x0407, 1, u"17.12.2026", u"21:05:09"}};
  for (const Case& c : cases) {
    qvplat::test::LocaleSettings settings;
    settings.langId = c.langId;
    settings.dateOrder = c.dateOrder;
    qvplat::test::SetLocale(settings);
    SCOPED_TRACE(testing::Message() << std::hex << c.langId);
    WCHAR text[40];
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, text, 40), 0);
    EXPECT_EQ(std::u16string(text), c.date);
    ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, nullptr, text, 40), 0);
    EXPECT_EQ(std::u16string(text), c.time);
  }
  WCHAR text[40];
  EXPECT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &when, u"ddd', 'dd MMM yy 'o''clock'", text, 40), 0);
  EXPECT_EQ(std::u16string(text), u"Thu, 17 Dec 26 o'clock");
  EXPECT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS | TIME_FORCE24HOURFORMAT, &when, nullptr, text, 40), 0);
  EXPECT_EQ(std::u16string(text), u"21:05");
  // The size rules of the other locale functions.
  const int needed = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, nullptr, 0);
  EXPECT_EQ(needed, 11);
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, text, needed - 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(SysInfoTest, UuidCreateGivesDistinctVersionFourUuids) {
  UUID a{}, b{};
  ASSERT_EQ(UuidCreate(&a), RPC_S_OK);
  ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
  const std::u16string text = UuidText(a);
  ASSERT_EQ(text.size(), 36u);
  EXPECT_EQ(text[14], u'4');
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(text[i], u'-');
    } else {
      EXPECT_TRUE((text[i] >= u'0' && text[i] <= u'9') || (text[i] >= u'a' && text[i] <= u'f')) << i;
    }
  }
  UUID back{};
  std::u16string copy = text;
  ASSERT_EQ(UuidFromStringW(copy.data(), &back), RPC_S_OK);
  EXPECT_TRUE(back == a);
}

TEST_F(SysInfoTest, UuidTextFormsAndParsing) {
  const UUID known = {0x0123abcd, 0x0045, 0xef67, {0x89, 0x0a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x05}};
  EXPECT_EQ(UuidText(known), u"0123abcd-0045-ef67-890a-bcdef0123405");
  RPC_CSTR narrow = nullptr;
  ASSERT_EQ(UuidToStringA(&known, &narrow), RPC_S_OK);
  EXPECT_STREQ(reinterpret_cast<char*>(narrow), "0123abcd-0045-ef67-890a-bcdef0123405");
  RpcStringFreeA(&narrow);

  UUID parsed{};
  std::u16string upper = u"0123ABCD-0045-EF67-890A-BCDEF0123405";
  ASSERT_EQ(UuidFromStringW(upper.data(), &parsed), RPC_S_OK);
  EXPECT_TRUE(parsed == known);
  for (std::u16string bad : {u"{0123abcd-0045-ef67-890a-bcdef0123405}", u"0123abcd-0045-ef67-890a-bcdef012340",
                             u"0123abcd-0045-ef67-890a-bcdef01234055", u"0123abcd+0045-ef67-890a-bcdef0123405",
                             u"0123abcg-0045-ef67-890a-bcdef0123405", u""}) {
    EXPECT_EQ(UuidFromStringW(bad.data(), &parsed), RPC_S_INVALID_STRING_UUID) << bad.size();
  }
  ASSERT_EQ(UuidFromStringW(nullptr, &parsed), RPC_S_OK);
  EXPECT_TRUE(parsed == UUID{});
}

TEST_F(SysInfoTest, UuidHooksSteerTheResult) {
  const UUID first = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  qvplat::test::QueueUuids({first});
  UUID got{};
  ASSERT_EQ(UuidCreate(&got), RPC_S_OK);
  EXPECT_TRUE(got == first);

  qvplat::test::SetUuidCreateResult(RPC_S_UUID_LOCAL_ONLY);
  EXPECT_EQ(UuidCreate(&got), RPC_S_UUID_LOCAL_ONLY);
  EXPECT_EQ(got.Data3 >> 12, 4);  // still a UUID
  qvplat::test::SetUuidCreateResult(RPC_S_UUID_NO_ADDRESS);
  EXPECT_EQ(UuidCreate(&got), RPC_S_UUID_NO_ADDRESS);
  EXPECT_TRUE(got == UUID{});

  qvplat::test::QueueUuids({first});
  qvplat::test::ResetPlatform(Root());
  ASSERT_EQ(UuidCreate(&got), RPC_S_OK);
  EXPECT_FALSE(got == first);
}

// ---------------------------------------------------------------------------
// Version

TEST_F(SysInfoTest, VersionDefaultsAndStructureSizes) {
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof(ex);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 10u);
  EXPECT_EQ(ex.dwMinorVersion, 0u);
  EXPECT_EQ(ex.dwBuildNumber, 19045u);
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

  OSVERSIONINFOW basic{};
  basic.dwOSVersionInfoSize = 275;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&basic));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  basic.dwOSVersionInfoSize = sizeof(basic);
  EXPECT_TRUE(GetVersionExW(&basic));

  OSVERSIONINFOA narrow{};
  narrow.dwOSVersionInfoSize = sizeof(narrow);
  ASSERT_TRUE(GetVersionExA(&narrow));
  EXPECT_EQ(narrow.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(GetVersion(), 10u | (19045u << 16));
}

TEST_F(SysInfoTest, VersionHooksAndEnvironment) {
  qvplat::test::SetOsVersion(5, 1, 2600);
  qvplat::test::OsVersionDetails details;
  details.platformId = VER_PLATFORM_WIN32_WINDOWS;
  details.servicePackMajor = 3;
  details.csdVersion = u"Service Pack 3";
  qvplat::test::SetOsVersionDetails(details);
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof(ex);
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 5u);
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
  EXPECT_EQ(ex.wServicePackMajor, 3);
  EXPECT_STREQ(ex.szCSDVersion, "Service Pack 3");
  qvplat::test::SetGetVersionExFails(true);
  EXPECT_FALSE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));

  setenv("QV_OS_VERSION", "6.1.7601", 1);
  qvplat::test::ResetPlatform(Root());
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 7601u);
  setenv("QV_OS_VERSION", "6.x", 1);  // not a version: the default holds
  qvplat::test::ResetPlatform(Root());
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  unsetenv("QV_OS_VERSION");
}

// VerifyVersionInfoW for major.minor under one condition, both fields given.
BOOL AtLeastCheck(DWORD major, DWORD minor, BYTE condition) {
  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof(want);
  want.dwMajorVersion = major;
  want.dwMinorVersion = minor;
  ULONGLONG mask = 0;
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, condition);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, condition);
  return VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, mask);
}

TEST_F(SysInfoTest, VerifyVersionComparesMajorMinorAsOneVersion) {
  qvplat::test::SetOsVersion(10, 0, 19045);
  const struct {
    DWORD major, minor;
    BYTE condition;
    bool expected;
  } cases[] = {
      {10, 0, VER_GREATER_EQUAL, true}, {6, 1, VER_GREATER_EQUAL, true},  // 10.0 >= 6.1 despite minor 0 < 1
      {6, 0, VER_GREATER_EQUAL, true},  {10, 1, VER_GREATER_EQUAL, false}, {11, 0, VER_GREATER_EQUAL, false},
      {10, 0, VER_EQUAL, true},         {6, 3, VER_EQUAL, false},           {6, 3, VER_GREATER, true},
      {10, 0, VER_GREATER, false},      {10, 0, VER_LESS_EQUAL, true},      {10, 0, VER_LESS, false},
      {10, 1, VER_LESS, true},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(AtLeastCheck(c.major, c.minor, c.condition) != FALSE, c.expected)
        << c.major << "." << c.minor << " condition " << int(c.condition);
    if (!c.expected) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
    }
  }
  qvplat::test::SetOsVersion(5, 2, 3790);
  EXPECT_FALSE(AtLeastCheck(6, 0, VER_GREATER_EQUAL));
  EXPECT_TRUE(AtLeastCheck(5, 1, VER_GREATER_EQUAL));
}

TEST_F(SysInfoTest, VerifyVersionBuildProductAndBadArguments) {
  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof(want);
  want.dwBuildNumber = 19041;
  want.wProductType = VER_NT_WORKSTATION;
  ULONGLONG mask = VerSetConditionMask(0, VER_BUILDNUMBER, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_PRODUCT_TYPE, VER_EQUAL);
  EXPECT_TRUE(VerifyVersionInfoW(&want, VER_BUILDNUMBER | VER_PRODUCT_TYPE, mask));
  want.dwBuildNumber = 22000;
  EXPECT_FALSE(VerifyVersionInfoW(&want, VER_BUILDNUMBER | VER_PRODUCT_TYPE, mask));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));

  // Each condition takes three bits, the lowest for VER_MINORVERSION.
  EXPECT_EQ(VerSetConditionMask(0, VER_MINORVERSION, VER_EQUAL), 1u);
  EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), 3u << 3);
  EXPECT_EQ(VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_LESS), 4ull << 21);

  SetLastError(0);
  EXPECT_FALSE(VerifyVersionInfoW(&want, VER_BUILDNUMBER, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
}

}  // namespace
