// The clock: the real one, and the test clock with its rules for Sleep and
// timed waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winsync.h"
#include "tests/support/platform_fixture.h"

namespace {

using namespace std::chrono_literals;

SYSTEMTIME Utc(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = ms;
  return time;
}

constexpr ULONGLONG kMarch2024Noon = 133537680000000000ull;  // 2024-03-01 12:00:00 UTC

class ClockTest : public prntest::PlatformTest {
 protected:
  void UseTestClock() { qvplat::test::UseTestClock(Utc(2024, 3, 1, 12)); }
};

TEST_F(ClockTest, TheTestClockStandsStillAtItsStart) {
  UseTestClock();
  LARGE_INTEGER before{}, after{};
  EXPECT_TRUE(QueryPerformanceCounter(&before));
  EXPECT_EQ(qvplat::NowFileTime(), kMarch2024Noon);
  EXPECT_EQ(GetTickCount(), 0u);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(qvplat::NowFileTime(), kMarch2024Noon);
  EXPECT_EQ(GetTickCount64(), 0u);
  EXPECT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_EQ(after.QuadPart, before.QuadPart);
}

TEST_F(ClockTest, StartTimesConvertAsTheirFileTimes) {
  struct Case {
    SYSTEMTIME time;
    ULONGLONG fileTime;
  };
  const Case cases[] = {
      {Utc(1601, 1, 1), 0},
      {Utc(1970, 1, 1), 116444736000000000ull},
      {Utc(2000, 3, 1), 125963424000000000ull},
      {Utc(2024, 2, 29, 23, 59, 59, 999), 133537247999990000ull},
      {Utc(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ull},
  };
  for (const Case& c : cases) {
    qvplat::test::UseTestClock(c.time);
    EXPECT_EQ(qvplat::NowFileTime(), c.fileTime) << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay;
  }
  const SYSTEMTIME invalid[] = {Utc(2023, 2, 29),        Utc(2024, 13, 1),         Utc(1600, 12, 31),
                                Utc(2024, 4, 31),        Utc(2024, 1, 1, 24),      Utc(2024, 1, 1, 0, 60),
                                Utc(2024, 1, 1, 0, 0, 60), Utc(2024, 1, 1, 0, 0, 0, 1000), Utc(2024, 1, 0)};
  for (const SYSTEMTIME& time : invalid) EXPECT_THROW(qvplat::test::UseTestClock(time), std::invalid_argument);
}

TEST_F(ClockTest, SleepAndAdvanceMoveTheTestClock) {
  UseTestClock();
  Sleep(1500);
  EXPECT_EQ(GetTickCount(), 1500u);
  EXPECT_EQ(qvplat::NowFileTime(), kMarch2024Noon + 1500 * 10000ull);
  Sleep(0);
  EXPECT_EQ(GetTickCount(), 1500u);
  qvplat::test::AdvanceTestClock(250);
  EXPECT_EQ(SleepEx(50, TRUE), 0u);
  EXPECT_EQ(GetTickCount64(), 1800u);

  LARGE_INTEGER counter{}, frequency{};
  EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10000000);
  EXPECT_TRUE(QueryPerformanceCounter(&counter));
  EXPECT_EQ(counter.QuadPart, 1800 * frequency.QuadPart / 1000);
}

TEST_F(ClockTest, ATimedWaitThatCannotSucceedRunsTheClockToItsDeadline) {
  UseTestClock();
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE set = CreateEventW(nullptr, TRUE, TRUE, nullptr);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(never, 3600000), WAIT_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "no real waiting";
  EXPECT_EQ(GetTickCount(), 3600000u);

  EXPECT_EQ(WaitForSingleObject(never, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(set, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(GetTickCount(), 3600000u) << "a zero wait and a satisfied wait take no time";

  HANDLE mixed[] = {set, never};
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, TRUE, 500), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 500), WAIT_OBJECT_0);
  EXPECT_EQ(GetTickCount(), 3600500u);
  CloseHandle(never);
  CloseHandle(set);
}

TEST_F(ClockTest, SleepsAndWaitsOfSeveralThreadsAddUp) {
  UseTestClock();
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([never] {
      for (int i = 0; i < 25; ++i) Sleep(100);
      for (int i = 0; i < 5; ++i) WaitForSingleObject(never, 200);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(GetTickCount64(), 4u * (25 * 100 + 5 * 200));
  CloseHandle(never);
}

TEST_F(ClockTest, InfiniteWaitsBlockForRealUnderTheTestClock) {
  UseTestClock();
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<DWORD> result{12345};
  std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(result.load(), 12345u);
  SetEvent(event);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
  EXPECT_EQ(GetTickCount(), 0u);
  CloseHandle(event);
}

TEST_F(ClockTest, APollingLoopRunsAtFullSpeedAndDeterministically) {
  UseTestClock();
  // A worker polling every second until a minute has passed or it is told
  // to stop, as a status poller does.
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE worker = CreateThread(
      nullptr, 16384,
      [](LPVOID parameter) -> DWORD {
        DWORD polls = 0;
        while (GetTickCount() < 60000 && WaitForSingleObject(static_cast<HANDLE>(parameter), 1000) == WAIT_TIMEOUT)
          ++polls;
        return polls;
      },
      stop, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  ASSERT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  DWORD polls = 0;
  GetExitCodeThread(worker, &polls);
  EXPECT_EQ(polls, 60u);
  EXPECT_EQ(GetTickCount(), 60000u);
  CloseHandle(worker);
  CloseHandle(stop);
}

TEST_F(ClockTest, GetTickCountKeepsTheLow32Bits) {
  UseTestClock();
  qvplat::test::AdvanceTestClock(0xFFFFFFFFu);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
  qvplat::test::AdvanceTestClock(2);
  EXPECT_EQ(GetTickCount(), 1u);
  EXPECT_EQ(GetTickCount64(), 0x100000001ull);
}

TEST_F(ClockTest, ResetReturnsToTheRealClock) {
  qvplat::test::UseTestClock(Utc(1999, 12, 31, 23, 59, 59));
  qvplat::test::ResetPlatform(Root());

  auto sinceUnixEpoch = std::chrono::system_clock::now().time_since_epoch();
  auto hostFileTime =
      116444736000000000ull + static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::microseconds>(sinceUnixEpoch).count()) * 10;
  ULONGLONG now = qvplat::NowFileTime();
  EXPECT_LT(now > hostFileTime ? now - hostFileTime : hostFileTime - now, 60 * 10000000ull);

  ULONGLONG tick = GetTickCount64();
  LARGE_INTEGER before{}, after{};
  QueryPerformanceCounter(&before);
  Sleep(30);
  QueryPerformanceCounter(&after);
  EXPECT_GE(GetTickCount64() - tick, 25u);
  EXPECT_GE(after.QuadPart - before.QuadPart, 25 * 10000);

  qvplat::test::AdvanceTestClock(3600000);  // no effect on the real clock
  EXPECT_LT(GetTickCount64() - tick, 3600000u);
}

}  // namespace
