// The clock that every time function, Sleep and timed wait follow.
//
// The real clock is the host's: the system time as a FILETIME (100-ns
// intervals since 1601-01-01 UTC) and a monotonic counter for the ticks.
// The test clock stands still at the time it was given; only
// AdvanceTestClock, Sleep (in any thread) and a timed wait that runs out
// move it, each by its full amount, so code that polls runs at full speed
// and always sees the same times. Its tick count starts at 0.
#define QVPLAT_SYNC_INTERNALS
#include "platform/winsync.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/internal.h"
#include "platform/testhooks.h"

namespace qvplat {
namespace {

constexpr ULONGLONG kUnixEpochAsFileTime = 116444736000000000ull;
constexpr ULONGLONG kIntervalsPerMs = 10000;
constexpr LONGLONG kCounterFrequency = 10000000;  // the counter counts 100-ns intervals

using Intervals = std::chrono::duration<LONGLONG, std::ratio<1, 10000000>>;

// What `ClockState::now` holds while the real clock runs (no FILETIME is
// this large).
constexpr ULONGLONG kRealClock = ~0ull;

struct ClockState {
  std::mutex lock;
  bool test = false;
  ULONGLONG testStart = 0;    // FILETIME at which the test clock was set
  ULONGLONG testElapsed = 0;  // 100-ns intervals it has run since
  // The test clock's time, or kRealClock: set with the fields under `lock`,
  // read without it by the time queries.
  std::atomic<ULONGLONG> now{kRealClock};
  void Publish() { now.store(test ? testStart + testElapsed : kRealClock, std::memory_order_release); }
};

ULONGLONG FileTimeOf(const SYSTEMTIME& time);

// QV_TEST_CLOCK=YYYY-MM-DDThh:mm:ss (UTC) starts the process on the test
// clock at that time; a value that does not parse or is out of range is
// ignored.
void ApplyTestClockVariable(ClockState& clock) {
  const char* text = std::getenv("QV_TEST_CLOCK");
  if (text == nullptr || *text == '\0') return;
  SYSTEMTIME time = {};
  char end = '\0';
  if (std::sscanf(text, "%4hu-%2hu-%2huT%2hu:%2hu:%2hu%c", &time.wYear, &time.wMonth, &time.wDay, &time.wHour,
                  &time.wMinute, &time.wSecond, &end) != 6)
    return;
  try {
    clock.testStart = FileTimeOf(time);
    clock.test = true;
    clock.Publish();
  } catch (const std::invalid_argument&) {
  }
}

// Never destroyed: threads may still sleep while the process exits.
ClockState& Clock() {
  static ClockState* clock = [] {
    auto* state = new ClockState;
    ApplyTestClockVariable(*state);
    return state;
  }();
  return *clock;
}

ULONGLONG RealFileTime() {
  auto sinceUnixEpoch = std::chrono::duration_cast<Intervals>(std::chrono::system_clock::now().time_since_epoch());
  return kUnixEpochAsFileTime + static_cast<ULONGLONG>(sinceUnixEpoch.count());
}

// 100-ns intervals of the host's monotonic clock (time since the host started).
ULONGLONG RealCounter() {
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<Intervals>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Days from 1970-01-01 to the given civil date of the proleptic Gregorian
// calendar.
LONGLONG DaysFromCivil(LONGLONG year, unsigned month, unsigned day) {
  year -= month <= 2;
  const LONGLONG era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<LONGLONG>(dayOfEra) - 719468;
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The FILETIME of a UTC SYSTEMTIME, with the platform's range checks
// (wDayOfWeek is ignored, as the platform ignores it).
ULONGLONG FileTimeOf(const SYSTEMTIME& time) {
  static constexpr unsigned kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 ||
      time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999)
    throw std::invalid_argument("UseTestClock: time out of range");
  unsigned monthDays = kDaysInMonth[time.wMonth - 1] + (time.wMonth == 2 && IsLeapYear(time.wYear) ? 1 : 0);
  if (time.wDay > monthDays) throw std::invalid_argument("UseTestClock: day out of range");
  LONGLONG days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) - DaysFromCivil(1601, 1, 1);
  LONGLONG seconds = days * 86400 + time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
  return static_cast<ULONGLONG>(seconds * 1000 + time.wMilliseconds) * kIntervalsPerMs;
}

const bool kClockResetRegistered = [] {
  RegisterReset([] { test::UseRealClock(); });
  return true;
}();

}  // namespace

ULONGLONG NowFileTime() {
  const ULONGLONG now = Clock().now.load(std::memory_order_acquire);
  return now != kRealClock ? now : RealFileTime();
}

ULONGLONG NowTickMs() {
  ClockState& clock = Clock();
  {
    std::lock_guard<std::mutex> guard(clock.lock);
    if (clock.test) return clock.testElapsed / kIntervalsPerMs;
  }
  return RealCounter() / kIntervalsPerMs;
}

bool sync::PassTimeOnTestClock(DWORD milliseconds) {
  ClockState& clock = Clock();
  std::lock_guard<std::mutex> guard(clock.lock);
  if (!clock.test) return false;
  clock.testElapsed += static_cast<ULONGLONG>(milliseconds) * kIntervalsPerMs;
  clock.Publish();
  return true;
}

void test::UseTestClock(const SYSTEMTIME& utcStart) {
  ULONGLONG start = FileTimeOf(utcStart);
  ClockState& clock = Clock();
  std::lock_guard<std::mutex> guard(clock.lock);
  clock.test = true;
  clock.testStart = start;
  clock.testElapsed = 0;
  clock.Publish();
}

void test::UseRealClock() {
  ClockState& clock = Clock();
  std::lock_guard<std::mutex> guard(clock.lock);
  clock.test = false;
  clock.testStart = 0;
  clock.testElapsed = 0;
  clock.Publish();
}

void test::AdvanceTestClock(DWORD milliseconds) { sync::PassTimeOnTestClock(milliseconds); }

}  // namespace qvplat

void Sleep(DWORD dwMilliseconds) { SleepEx(dwMilliseconds, FALSE); }

DWORD SleepEx(DWORD dwMilliseconds, BOOL) {
  // No asynchronous procedure calls are ever queued, so an alertable sleep
  // is an ordinary one and never returns WAIT_IO_COMPLETION.
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return 0;
  }
  if (dwMilliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  if (qvplat::sync::PassTimeOnTestClock(dwMilliseconds)) {
    std::this_thread::yield();
    return 0;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
  return 0;
}

BOOL SwitchToThread() {
  std::this_thread::yield();
  return TRUE;
}

DWORD GetTickCount() { return static_cast<DWORD>(qvplat::NowTickMs()); }

ULONGLONG GetTickCount64() { return qvplat::NowTickMs(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (lpPerformanceCount == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  qvplat::ClockState& clock = qvplat::Clock();
  {
    std::lock_guard<std::mutex> guard(clock.lock);
    if (clock.test) {
      lpPerformanceCount->QuadPart = static_cast<LONGLONG>(clock.testElapsed);
      return TRUE;
    }
  }
  lpPerformanceCount->QuadPart = static_cast<LONGLONG>(qvplat::RealCounter());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (lpFrequency == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  lpFrequency->QuadPart = qvplat::kCounterFrequency;
  return TRUE;
}
