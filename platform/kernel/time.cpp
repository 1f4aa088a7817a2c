// The time functions: system (UTC) and local time from the platform's clock,
// and the conversions between SYSTEMTIME and FILETIME.
//
// Local time is UTC plus the offset of the configured locale; there is no
// daylight saving time.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/internal.h"
#include "platform/winsys.h"

namespace qvplat {

// Defined with the locale (locale.cpp).
LONG UtcOffsetMinutes();

namespace {

// One tick is 100 nanoseconds. The constants are 64-bit because a day is 864,000,000,000 ticks,
// far beyond 32 bits.
constexpr ULONGLONG kTicksPerMs = 10000;
constexpr ULONGLONG kTicksPerSecond = 1000 * kTicksPerMs;
constexpr ULONGLONG kTicksPerDay = 86400 * kTicksPerSecond;
constexpr ULONGLONG kTicksPerMinute = 60 * kTicksPerSecond;
// FILETIME values at or above this are not times (the sign bit is set).
constexpr ULONGLONG kFileTimeLimit = 0x8000000000000000ull;

ULONGLONG FromFileTime(const FILETIME& ft) {
  // The high half is widened before the shift, because shifting a 32-bit DWORD by 32 is undefined.
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
FILETIME ToFileTime(ULONGLONG ticks) {
  // The low half comes first because the braces fill the members in declaration order.
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

bool IsLeap(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table unchecked.
unsigned DaysInMonth(unsigned year, unsigned month) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
ULONGLONG DaysSince1601(unsigned year, unsigned month, unsigned day) {
  // Needs a year of at least 1601, as the unsigned subtraction would wrap below that.
  const ULONGLONG y = year - 1601;
  // Counts leap days in the completed years only. 1601 opens a 400-year cycle, so plain division
  // works: for 1970, y is 369 and the sum is 134685 + 92 - 3 + 0 = 134774 days.
  ULONGLONG days = y * 365 + y / 4 - y / 100 + y / 400;
  for (unsigned m = 1; m < month; ++m) days += DaysInMonth(year, m);
  return days + (day - 1);
}

// Splits the ticks into whole days, which give the date, and a rest within the day, which gives
// the time.
SYSTEMTIME ToSystemTime(ULONGLONG ticks) {
  SYSTEMTIME st{};
  ULONGLONG days = ticks / kTicksPerDay;
  ULONGLONG rest = ticks % kTicksPerDay;
  // 1601-01-01 was a Monday (wDayOfWeek 1; Sunday is 0).
  st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  // Whole 400-year cycles (146097 days each), then years.
  unsigned year = 1601 + static_cast<unsigned>(days / 146097) * 400;
  // The remainder spans fewer than 400 years, which bounds the year loop below however late the
  // date is.
  days %= 146097;
  while (true) {
    const unsigned length = IsLeap(year) ? 366 : 365;
    if (days < length) break;
    days -= length;
    ++year;
  }
  unsigned month = 1;
  // The year loop left days smaller than the year's length, so the month cannot pass 12. Day index
  // 59 of a common year loses 31, then 28, and becomes March 1; in a leap year it stops at 28,
  // which is February 29.
  while (days >= DaysInMonth(year, month)) {
    days -= DaysInMonth(year, month);
    ++month;
  }
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(days + 1);
  st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  st.wMinute = static_cast<WORD>(rest / kTicksPerMinute);
  rest %= kTicksPerMinute;
  st.wSecond = static_cast<WORD>(rest / kTicksPerSecond);
  rest %= kTicksPerSecond;
  // Ticks below a millisecond are dropped, so a FILETIME converted to SYSTEMTIME and back can come
  // out up to 9999 ticks earlier.
  st.wMilliseconds = static_cast<WORD>(rest / kTicksPerMs);
  return st;
}

// The result is signed, so zones west of UTC give a negative delta for Shift.
LONGLONG OffsetTicks() { return static_cast<LONGLONG>(UtcOffsetMinutes()) * static_cast<LONGLONG>(kTicksPerMinute); }

// ticks + delta, or false when the result is not a FILETIME.
bool Shift(ULONGLONG ticks, LONGLONG delta, ULONGLONG& out) {
  if (delta < 0) {
    const ULONGLONG back = static_cast<ULONGLONG>(-delta);
    // Tested before subtracting, since an unsigned result below zero would wrap to a huge time.
    // One hour after the start of 1601 cannot move back five hours.
    if (ticks < back) return false;
    out = ticks - back;
  } else {
    out = ticks + static_cast<ULONGLONG>(delta);
    if (out >= kFileTimeLimit) return false;
  }
  return true;
}

ULONGLONG LocalNow() {
  ULONGLONG local = 0;
  // Falls back to UTC when the shifted time cannot be represented, so callers need no error path.
  return Shift(NowFileTime(), OffsetTicks(), local) ? local : NowFileTime();
}

void CopyName(WCHAR (&field)[32], const std::u16string& name) {
  // Clearing the whole field and copying at most 31 characters keeps a terminating zero even for a
  // long name.
  std::memset(field, 0, sizeof(field));
  std::memcpy(field, name.data(), std::min<size_t>(name.size(), 31) * sizeof(WCHAR));
}

}  // namespace
}  // namespace qvplat

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) *lpSystemTime = qvplat::ToSystemTime(qvplat::NowFileTime());
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) *lpSystemTime = qvplat::ToSystemTime(qvplat::LocalNow());
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = qvplat::ToFileTime(qvplat::NowFileTime());
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (!lpSystemTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& st = *lpSystemTime;
  // wDayOfWeek is ignored, as on the platform.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > qvplat::DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The checks above cap the year at 30827, which keeps the sum below kFileTimeLimit, a point
  // reached during 30828.
  const ULONGLONG ticks = qvplat::DaysSince1601(st.wYear, st.wMonth, st.wDay) * qvplat::kTicksPerDay +
                          st.wHour * 3600 * qvplat::kTicksPerSecond + st.wMinute * qvplat::kTicksPerMinute +
                          st.wSecond * qvplat::kTicksPerSecond + st.wMilliseconds * qvplat::kTicksPerMs;
  *lpFileTime = qvplat::ToFileTime(ticks);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  // The null tests come first, so the range test can dereference the input.
  if (!lpFileTime || !lpSystemTime || qvplat::FromFileTime(*lpFileTime) >= qvplat::kFileTimeLimit) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpSystemTime = qvplat::ToSystemTime(qvplat::FromFileTime(*lpFileTime));
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  // The result is built in a local, so the output stays untouched on failure and may be the same
  // object as the input.
  ULONGLONG local = 0;
  if (!lpFileTime || !lpLocalFileTime ||
      !qvplat::Shift(qvplat::FromFileTime(*lpFileTime), qvplat::OffsetTicks(), local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpLocalFileTime = qvplat::ToFileTime(local);
  return TRUE;
}

// Undoes FileTimeToLocalFileTime by shifting with the negated offset.
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  ULONGLONG utc = 0;
  if (!lpLocalFileTime || !lpFileTime ||
      !qvplat::Shift(qvplat::FromFileTime(*lpLocalFileTime), -qvplat::OffsetTicks(), utc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime = qvplat::ToFileTime(utc);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  // A null pointer compares as time 0, so two nulls are equal.
  const ULONGLONG a = lpFileTime1 ? qvplat::FromFileTime(*lpFileTime1) : 0;
  const ULONGLONG b = lpFileTime2 ? qvplat::FromFileTime(*lpFileTime2) : 0;
  return a < b ? -1 : (a > b ? 1 : 0);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) {
  if (!lpTimeZoneInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  const LONG offset = qvplat::UtcOffsetMinutes();
  std::u16string name = u"Coordinated Universal Time";
  if (offset != 0) {
    // The sign is printed separately from the magnitude, because an offset of -30 has zero whole
    // hours and would otherwise lose its minus. An offset of -210 gives "UTC-03:30" and a Bias of
    // 210.
    const LONG magnitude = offset < 0 ? -offset : offset;
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "UTC%c%02d:%02d", offset < 0 ? '-' : '+', static_cast<int>(magnitude / 60),
                  static_cast<int>(magnitude % 60));
    name = qvplat::FromUtf8(buffer);
  }
  TIME_ZONE_INFORMATION& tz = *lpTimeZoneInformation;
  // Leaves the changeover dates and the additional biases at zero, so no daylight rule is
  // reported.
  std::memset(&tz, 0, sizeof(tz));
  tz.Bias = -offset;  // UTC = local time + bias
  qvplat::CopyName(tz.StandardName, name);
  qvplat::CopyName(tz.DaylightName, name);
  return TIME_ZONE_ID_UNKNOWN;
}
