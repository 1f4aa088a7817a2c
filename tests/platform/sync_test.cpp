// Critical sections, events, mutexes, semaphores, the waits, threads and the
// interlocked operations.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/testhooks.h"
#include "platform/winsync.h"
#include "tests/support/platform_fixture.h"

namespace {

// Runs `body` on a thread made by CreateThread and returns the thread's handle.
HANDLE SpawnThread(std::function<DWORD()> body, DWORD flags = 0, DWORD* id = nullptr) {
  // The body is moved to the heap because CreateThread hands over a single pointer, and the new
  // thread may still need the function after SpawnThread has returned.
  auto* heap = new std::function<DWORD()>(std::move(body));
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        // The new thread takes ownership before it calls the body, so the function object is freed
        // when the body returns. Locals captured by reference are not kept alive by this: the
        // calling test must wait for the thread before they go out of scope.
        std::unique_ptr<std::function<DWORD()>> fn(static_cast<std::function<DWORD()>*>(parameter));
        return (*fn)();
      },
      heap, flags, id);
  // Without a thread nobody else would free the body. On success the thread owns it and may
  // already have deleted it, so it must not be touched here.
  if (thread == nullptr) delete heap;
  return thread;
}

// Waits (real time, bounded) until `condition` holds.
bool Eventually(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is tested before the deadline, so one that already holds returns without a
  // sleep. It runs once per pass and may have side effects: the PulseEvent test pulses from inside
  // it.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits at most ten seconds, so a stuck thread becomes a failed expectation instead of a hung run.
// The handle is closed either way, and the caller must not use it afterwards.
void Join(HANDLE thread) {
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  CloseHandle(thread);
}

using SyncTest = prntest::PlatformTest;

// ---------------------------------------------------------------------------
// Critical sections.

TEST_F(SyncTest, CriticalSectionIsReentrantForItsOwnerOnly) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_EQ(cs.RecursionCount, 2);
  // The owner is stored as the thread id widened to pointer size, not as a handle that could be
  // waited on.
  EXPECT_EQ(cs.OwningThread, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId())));

  // The probe needs its own thread, because a try by the owner would succeed as a re-entry. It
  // leaves at once when it gets in, so the section is as it was before, and the join makes the
  // plain `entered` readable here.
  auto tryFromOtherThread = [&] {
    BOOL entered = FALSE;
    std::thread([&] {
      entered = TryEnterCriticalSection(&cs);
      if (entered) LeaveCriticalSection(&cs);
    }).join();
    return entered;
  };
  EXPECT_FALSE(tryFromOtherThread());
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(tryFromOtherThread()) << "still held once";
  LeaveCriticalSection(&cs);
  // Two enters need two leaves: the first brings the count from 2 to 1 and keeps the owner, the
  // second clears it.
  EXPECT_EQ(cs.OwningThread, nullptr);
  EXPECT_TRUE(tryFromOtherThread());
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);
}

TEST_F(SyncTest, CriticalSectionSerialisesThreads) {
  // Static storage guarantees the zero bytes this case depends on; a local variable would start
  // with indeterminate contents.
  static CRITICAL_SECTION zeroFilled;  // never initialised: works from first use
  CRITICAL_SECTION cs;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
  // Both counters are plain longs, so the sections alone protect them and a lost update shows in
  // the totals. Four threads with 20000 rounds each must give 80000.
  long counter = 0;
  long zeroCounter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&cs);
        // The owner enters again, also by trying, while the others wait.
        if (TryEnterCriticalSection(&cs)) {
          // This counts only when the owner's own try succeeds, so the total checks re-entry as
          // well as exclusion: a single refused try would leave it below 80000.
          ++counter;
          LeaveCriticalSection(&cs);
        }
        LeaveCriticalSection(&cs);
        EnterCriticalSection(&zeroFilled);
        ++zeroCounter;
        LeaveCriticalSection(&zeroFilled);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 80000);
  EXPECT_EQ(zeroCounter, 80000);
  DeleteCriticalSection(&cs);
  DeleteCriticalSection(&zeroFilled);
}

// One-time initialisation: the function runs once while the other callers
// wait for it and then get its context; a failing run leaves the object for
// the next caller.
TEST_F(SyncTest, InitOnceRunsItsFunctionOnceAndRetriesAfterAFailure) {
  // Shared by the test and the callback. The counter and the flag are atomic because several
  // threads may use them; of `context` only the address matters, as the value that each caller
  // must get back.
  struct Run {
    std::atomic<int> calls{0};
    std::atomic<bool> fail{false};
    int context = 0;
  } run;
  static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  // The static object outlives one run of the test, so it is put back to the not yet run state in
  // case the test is repeated in the same process.
  InitOnceInitialize(&once);
  // The lambda captures nothing so that it can convert to the plain function pointer the call
  // takes; its state arrives through `parameter`.
  auto fn = [](PINIT_ONCE, PVOID parameter, PVOID* context) -> BOOL {
    auto* r = static_cast<Run*>(parameter);
    ++r->calls;
    // The call has been counted by now, so the failed run is part of the total checked at the end.
    if (r->fail) return FALSE;
    // Long enough for the other threads to arrive and wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    *context = &r->context;
    return TRUE;
  };
  run.fail = true;
  EXPECT_FALSE(InitOnceExecuteOnce(&once, fn, &run, nullptr));
  run.fail = false;
  std::vector<std::thread> threads;
  std::atomic<int> sawContext{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      LPVOID context = nullptr;
      // Counts a caller only if it got both success and the right address, so callers that merely
      // waited must receive the context too.
      if (InitOnceExecuteOnce(&once, fn, &run, &context) && context == &run.context) ++sawContext;
    });
  }
  for (auto& thread : threads) thread.join();
  // One failed run plus one successful run makes 2; a higher number would mean that more than one
  // of the four threads ran the function.
  EXPECT_EQ(run.calls, 2);
  EXPECT_EQ(sawContext, 4);
  EXPECT_FALSE(InitOnceExecuteOnce(nullptr, fn, &run, nullptr));
}

// ---------------------------------------------------------------------------
// Named objects.

TEST_F(SyncTest, CreatingAnExistingNameOpensTheSameObject) {
  // A nonzero error is planted first, so the check below proves that a successful creation sets
  // the error to ERROR_SUCCESS and does not just leave it alone.
  SetLastError(ERROR_GEN_FAILURE);
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"QvTestEvent");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  // The second creation's type and initial state do not apply.
  HANDLE second = CreateEventW(nullptr, FALSE, TRUE, u"QvTestEvent");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(first, second);
  // Had the second creation's initial state been applied, this wait would succeed, since both
  // handles refer to one event.
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);

  HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"QvTestEvent");
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(SetEvent(opened));
  // This wait would use up the signal of an auto-reset event. The next wait succeeds as well,
  // which shows that the type from the first creation is in force.
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0) << "manual reset: stays signalled";

  // The narrow call must find the name that was registered through the wide one.
  HANDLE ansi = OpenEventA(SYNCHRONIZE, FALSE, "QvTestEvent");
  EXPECT_NE(ansi, nullptr);
  for (HANDLE handle : {first, second, opened, ansi}) CloseHandle(handle);
}

TEST_F(SyncTest, ANameHeldByAnotherTypeIsRefused) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QvShared");
  ASSERT_NE(event, nullptr);

  // The error is cleared before each call, so a code left by the previous refusal cannot satisfy
  // the next check.
  SetLastError(0);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"QvShared"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_EQ(CreateSemaphoreW(nullptr, 0, 1, u"QvShared"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"QvShared"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // A missing name has its own error, distinct from the one for a name held by another type.
  SetLastError(0);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"QvMissing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  CloseHandle(event);
}

TEST_F(SyncTest, ANamedObjectLivesWhileAnyHandleRefersToIt) {
  HANDLE created = CreateMutexW(nullptr, FALSE, u"QvLife");
  HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"QvLife");
  ASSERT_NE(opened, nullptr);
  // The creator's handle goes first, to show that the name depends on open handles and not on the
  // one that made the object.
  CloseHandle(created);
  HANDLE again = OpenMutexW(SYNCHRONIZE, FALSE, u"QvLife");
  ASSERT_NE(again, nullptr) << "the second handle keeps the name";
  CloseHandle(opened);
  CloseHandle(again);

  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"QvLife"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Another type is used on purpose: if the mutex still held the name, this creation would be
  // refused with ERROR_INVALID_HANDLE.
  HANDLE reused = CreateEventW(nullptr, FALSE, FALSE, u"QvLife");
  ASSERT_NE(reused, nullptr) << "the name is free for any type again";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(reused);
}

TEST_F(SyncTest, NamesAreCaseSensitiveAndLocalIsTheDefaultNamespace) {
  HANDLE local = CreateMutexA(nullptr, TRUE, "Local\\Mutex for DDM IF");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  // An application's second creation finds the first one and does not
  // become its owner.
  DWORD error = 0;
  // Starts as TRUE so that the later check for FALSE can pass only if ReleaseMutex really refused.
  BOOL released = TRUE;
  // A second thread is needed because this one owns the mutex: here ReleaseMutex would succeed and
  // say nothing about who owns it after the second creation.
  std::thread([&] {
    HANDLE same = CreateMutexW(nullptr, TRUE, u"Mutex for DDM IF");
    // Read at once, because the failing ReleaseMutex below sets an error of its own.
    error = GetLastError();
    released = ReleaseMutex(same);
    CloseHandle(same);
  }).join();
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(released);

  // Each name differs from the first in one respect: namespace, text or letter case. `local` is
  // still open here, so a wrong match would report ERROR_ALREADY_EXISTS.
  for (const char16_t* other : {u"Global\\Mutex for DDM IF", u"Local\\Mutex for UniDrv DDM IF", u"mutex for ddm if"}) {
    HANDLE handle = CreateMutexW(nullptr, FALSE, other);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(handle);
  }
  EXPECT_TRUE(ReleaseMutex(local));
  CloseHandle(local);
}

TEST_F(SyncTest, ResetForgetsTheNames) {
  HANDLE leaked = CreateEventW(nullptr, FALSE, FALSE, u"QvLeaked");
  ASSERT_NE(leaked, nullptr);
  // The reset happens while `leaked` is still open. The name becomes free, yet the old handle
  // keeps working, as the wait on it below times out instead of failing.
  qvplat::test::ResetPlatform(Root());
  HANDLE fresh = CreateEventW(nullptr, FALSE, FALSE, u"QvLeaked");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Signalling the new event must not reach the old one; if both handles led to the same object,
  // the wait on `leaked` would succeed.
  SetEvent(fresh);
  EXPECT_EQ(WaitForSingleObject(leaked, 0), WAIT_TIMEOUT);
  CloseHandle(fresh);
  CloseHandle(leaked);
}

// ---------------------------------------------------------------------------
// Mutexes.

TEST_F(SyncTest, MutexOwnershipAndRecursion) {
  // Initial ownership counts as one entry and the wait below adds a second. So two releases
  // succeed further down and the third fails with ERROR_NOT_OWNER.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the owner enters again";

  DWORD otherWait = 0, otherError = 0;
  BOOL otherRelease = TRUE;
  std::thread([&] {
    otherWait = WaitForSingleObject(mutex, 0);
    otherRelease = ReleaseMutex(mutex);
    // The error has to be read on the thread that made the call, since the last error is kept per
    // thread.
    otherError = GetLastError();
  }).join();
  EXPECT_EQ(otherWait, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(otherRelease);
  EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));

  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

  std::thread([&] {
    otherWait = WaitForSingleObject(mutex, 0);
    // Released before the thread ends; otherwise the mutex would be left abandoned.
    ReleaseMutex(mutex);
  }).join();
  EXPECT_EQ(otherWait, WAIT_OBJECT_0);
  CloseHandle(mutex);
}

TEST_F(SyncTest, AThreadThatEndsAbandonsItsMutexes) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  // The thread ends without releasing the mutex. Exit code 7 proves that it did own it, without
  // which the abandonment check below would have no basis.
  HANDLE thread = SpawnThread([&] { return WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0 ? 7u : 1u; });
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(thread);

  // WAIT_ABANDONED still grants ownership, so it has to be paired with a release just like
  // WAIT_OBJECT_0.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex)) << "the abandoned mutex now belongs to the waiter";
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "abandonment is reported once";
  EXPECT_TRUE(ReleaseMutex(mutex));

  // A thread that the platform did not create abandons its mutexes too, and
  // a wait for several objects reports the index.
  HANDLE other = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE unsignalled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread([&] { WaitForSingleObject(other, 0); }).join();
  // The unsignalled event takes index 0, so the abandoned mutex sits at index 1 and the result
  // must be WAIT_ABANDONED_0 + 1.
  HANDLE both[] = {unsignalled, other};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_ABANDONED_0 + 1);
  EXPECT_TRUE(ReleaseMutex(other));
  for (HANDLE handle : {mutex, other, unsignalled}) CloseHandle(handle);
}

TEST_F(SyncTest, AWaiterIsWokenByAbandonment) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE owned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = SpawnThread([&] {
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(owned);
    WaitForSingleObject(finish, INFINITE);
    return 0u;
  });
  // The second thread may start only after the first one owns the mutex; otherwise it could take
  // the free mutex itself and get WAIT_OBJECT_0.
  ASSERT_EQ(WaitForSingleObject(owned, 10000), WAIT_OBJECT_0);
  // The result of the wait becomes the exit code of the thread and is read back with
  // GetExitCodeThread.
  HANDLE waiter = SpawnThread([&] { return WaitForSingleObject(mutex, INFINITE); });
  // Whether the waiter is already blocked at this point does not matter: it can get the mutex only
  // after the first thread has ended, and then sees WAIT_ABANDONED.
  SetEvent(finish);
  ASSERT_EQ(WaitForSingleObject(waiter, 10000), WAIT_OBJECT_0);
  DWORD result = 0;
  GetExitCodeThread(waiter, &result);
  EXPECT_EQ(result, WAIT_ABANDONED);
  Join(thread);
  CloseHandle(waiter);
  // The waiter ended while it owned the mutex: abandoned once more.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
  ReleaseMutex(mutex);
  for (HANDLE handle : {mutex, owned, finish}) CloseHandle(handle);
}

// ---------------------------------------------------------------------------
// Events.

TEST_F(SyncTest, AnAutoResetEventWakesExactlyOneWaiter) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> woken{0};
  std::vector<HANDLE> threads;
  for (int i = 0; i < 3; ++i) threads.push_back(SpawnThread([&] {
    WaitForSingleObject(event, INFINITE);
    ++woken;
    return 0u;
  }));
  // One signal per round must raise the count by exactly one: 1, 2, then 3. If a thread is not
  // waiting yet, the event stays set until it arrives, so no start-up handshake is needed.
  for (int expected = 1; expected <= 3; ++expected) {
    EXPECT_TRUE(SetEvent(event));
    ASSERT_TRUE(Eventually([&] { return woken.load() >= expected; }));
    // The loop above ends as soon as the count is reached; the pause gives a wrongly woken second
    // thread time to show up before the exact comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(woken.load(), expected);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the signal went to one waiter";
  }
  for (HANDLE thread : threads) Join(thread);
  CloseHandle(event);
}

TEST_F(SyncTest, AManualResetEventReleasesEveryWaiterUntilReset) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> woken{0};
  std::vector<HANDLE> threads;
  for (int i = 0; i < 3; ++i) threads.push_back(SpawnThread([&] {
    WaitForSingleObject(event, INFINITE);
    ++woken;
    return 0u;
  }));
  SetEvent(event);
  // The event stays set, so threads that begin their wait after SetEvent get through too. With all
  // of them joined, the count is final.
  for (HANDLE thread : threads) Join(thread);
  EXPECT_EQ(woken.load(), 3);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST_F(SyncTest, PulseEventReleasesOnlyTheThreadsThatWait) {
  // Both event types must lose a pulse that finds no waiter and must end up unsignalled after one
  // that finds some.
  for (BOOL manual : {TRUE, FALSE}) {
    HANDLE event = CreateEventW(nullptr, manual, FALSE, nullptr);
    EXPECT_TRUE(PulseEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "no waiter: the pulse is lost";

    std::atomic<int> woken{0};
    std::vector<HANDLE> threads;
    for (int i = 0; i < 2; ++i) threads.push_back(SpawnThread([&] {
      WaitForSingleObject(event, INFINITE);
      ++woken;
      return 0u;
    }));
    // The test cannot tell when a thread is really blocked, and an early pulse is lost, so it
    // pulses again on every pass. An auto-reset event releases one waiter per pulse and therefore
    // needs at least two.
    EXPECT_TRUE(Eventually([&] {
      PulseEvent(event);
      return woken.load() == 2;
    }));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    for (HANDLE thread : threads) Join(thread);
    CloseHandle(event);
  }
}

// ---------------------------------------------------------------------------
// Semaphores.

TEST_F(SyncTest, SemaphoreCountsUpToItsMaximum) {
  // Starts with a count of 1 and a maximum of 2, so the first wait succeeds and the second finds
  // 0.
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);

  LONG previous = -1;
  // The count goes from 0 to the maximum of 2, and `previous` receives the value before the
  // release.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 0);
  SetLastError(0);
  // 2 + 1 would exceed the maximum. The release is refused as a whole and the count stays 2, as
  // the two successful waits and the timeout below confirm.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
  CloseHandle(semaphore);

  struct Counts {
    LONG initial, maximum;
  };
  // In turn: a maximum of zero, an initial count above the maximum, and a negative initial count.
  for (Counts bad : {Counts{0, 0}, Counts{2, 1}, Counts{-1, 1}}) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreW(nullptr, bad.initial, bad.maximum, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

// ---------------------------------------------------------------------------
// Waits.

TEST_F(SyncTest, WaitAnyReportsTheLowestSignalledIndex) {
  std::vector<HANDLE> events;
  // Fills the array up to the limit for one wait, so the last index, 63, is covered. Manual reset
  // keeps event 63 signalled after the first wait.
  for (int i = 0; i < MAXIMUM_WAIT_OBJECTS; ++i) events.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  SetEvent(events[63]);
  EXPECT_EQ(WaitForMultipleObjects(64, events.data(), FALSE, 0), WAIT_OBJECT_0 + 63);
  // Events 5 and 63 are now both signalled, and the lower index has to be reported.
  SetEvent(events[5]);
  EXPECT_EQ(WaitForMultipleObjects(64, events.data(), FALSE, 0), WAIT_OBJECT_0 + 5);
  for (HANDLE event : events) CloseHandle(event);
}

TEST_F(SyncTest, WaitAllTakesNothingUntilEveryObjectIsSignalled) {
  HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE pair[] = {a, b};
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 0), WAIT_TIMEOUT);
  // This wait also takes the signal of `a`, so the pair is unsignalled again before the thread
  // below starts.
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0) << "a was not taken by the failed wait";

  // A plain variable is enough because it is read only after Join; the thread has finished writing
  // by then.
  DWORD result = 0;
  HANDLE thread = SpawnThread([&] {
    result = WaitForMultipleObjects(2, pair, TRUE, INFINITE);
    return 0u;
  });
  SetEvent(a);
  // Gives the thread time to wait while only `a` is set, so that a wait ending too early would be
  // seen by the next check.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT) << "one of two is not enough";
  SetEvent(b);
  Join(thread);
  EXPECT_EQ(result, WAIT_OBJECT_0);
  // Both events are auto-reset, so a completed wait for all must have cleared them together.
  EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_TIMEOUT) << "both were taken";

  // With an abandoned mutex among them the result names it.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  std::thread([&] { WaitForSingleObject(mutex, 0); }).join();
  SetEvent(a);
  HANDLE mixed[] = {a, mutex};
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, TRUE, 0), WAIT_ABANDONED_0 + 1);
  // The wait above made this thread the owner in spite of the abandoned result.
  ReleaseMutex(mutex);
  for (HANDLE handle : {a, b, mutex}) CloseHandle(handle);
}

TEST_F(SyncTest, WaitsRefuseBadArguments) {
  // Signalled and manual reset, so a wait that accepted the bad arguments would succeed at once
  // instead of returning WAIT_FAILED.
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  // One handle more than a single wait accepts.
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, event);

  struct Case {
    std::vector<HANDLE> handles;
    BOOL all;
    DWORD error;
  };
  // The cases are no handles, too many, a closed handle alone, a closed handle after a signalled
  // one, and a duplicate in a wait for all. In the fourth, the signalled event at index 0 must not
  // hide the bad handle behind it.
  const Case cases[] = {
      {{}, FALSE, ERROR_INVALID_PARAMETER},
      {many, FALSE, ERROR_INVALID_PARAMETER},
      {{closed}, FALSE, ERROR_INVALID_HANDLE},
      {{event, closed}, FALSE, ERROR_INVALID_HANDLE},
      {{event, event}, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error) << c.handles.size() << " handles";
  }

  // Operations of one type refuse a handle of another.
  SetLastError(0);
  EXPECT_FALSE(SetEvent(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(event));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // The pseudo handles of the running process and thread never signal.
  EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), WAIT_TIMEOUT);
  CloseHandle(event);
  CloseHandle(mutex);
}

TEST_F(SyncTest, RealTimedWaitsBlockUntilSignalOrDeadline) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
  // The bound is 45 for a wait of 50 milliseconds, which leaves some slack for rounding between
  // clocks.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetEvent(event);
  });
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 20000), WAIT_OBJECT_0);
  // The limit lies well below the 20 second timeout, so passing it means that the signal ended the
  // wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  setter.join();
  CloseHandle(event);
}

// ---------------------------------------------------------------------------
// Threads.

TEST_F(SyncTest, ASuspendedThreadRunsOnlyOnceResumed) {
  std::atomic<bool> ran{false};
  DWORD id = 0;
  std::atomic<DWORD> seenId{0};
  HANDLE thread = SpawnThread(
      [&] {
        ran = true;
        seenId = GetCurrentThreadId();
        return 42u;
      },
      CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetThreadId(thread), id);
  // A thread that ignored the suspend flag would have ended within these 50 milliseconds and
  // signalled its handle.
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  EXPECT_FALSE(ran.load());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

  // ResumeThread returns the suspend count from before the call: 1 here, and 0 further down for
  // the thread that has ended.
  EXPECT_EQ(ResumeThread(thread), 1u);
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(seenId.load(), id);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);

  SetLastError(0);
  // With the handle closed, failure is reported as -1, since 0 is a valid earlier count.
  EXPECT_EQ(ResumeThread(thread), static_cast<DWORD>(-1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(GetExitCodeThread(thread, &code));
}

// The process id is kept, not asked for each time: a forked child, and a
// child of that child, must each see its own id, not the one kept before.
TEST_F(SyncTest, ProcessIdIsRenewedInAForkedChild) {
  // Besides checking the id, this call makes sure that it has been asked for before the fork, so
  // the child inherits any kept value.
  ASSERT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit code, because expectations that fail in its copy of the
    // process would not reach the parent's results.
    int code = GetCurrentProcessId() == static_cast<DWORD>(getpid()) ? 0 : 1;
    const pid_t grandchild = fork();
    // _exit ends the process without running the exit handlers and stream flushes inherited from
    // the parent.
    if (grandchild == 0) _exit(GetCurrentProcessId() == static_cast<DWORD>(getpid()) ? 0 : 1);
    int status = 0;
    // Code 2 covers a failed fork, a failed wait, an abnormal end and a wrong id in the
    // grandchild, and replaces a code 1 from the child's own check.
    if (grandchild < 0 || waitpid(grandchild, &status, 0) != grandchild || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      code = 2;
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST_F(SyncTest, ThreadIdsPseudoHandlesAndPriorities) {
  DWORD mine = GetCurrentThreadId();
  EXPECT_EQ(mine, GetCurrentThreadId());
  // Windows thread ids are multiples of four, and this holds the platform layer to the same
  // pattern.
  EXPECT_EQ(mine % 4, 0u);
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, mine);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)));
  EXPECT_EQ(GetCurrentThread(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)));
  EXPECT_EQ(GetThreadId(GetCurrentThread()), mine);

  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

  // Saved and restored at the end of this block, since later tests may run on the same thread.
  int before = GetThreadPriority(GetCurrentThread());
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
  SetLastError(0);
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 5));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetThreadPriority(GetCurrentThread(), before);

  // Created suspended so that the thread cannot end while its priority is read and changed; it
  // must be resumed before Join, which would otherwise time out.
  HANDLE thread = SpawnThread([] { return 0u; }, CREATE_SUSPENDED);
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_LOWEST));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_LOWEST);
  ResumeThread(thread);
  Join(thread);
}

// ---------------------------------------------------------------------------
// Interlocked operations.

TEST(InterlockedTest, ReturnTheValuesThePlatformReturns) {
  // Increment and decrement return the new value, while the exchange, add and compare calls return
  // the old one. So adding 3 to 9 returns 9 and leaves 12.
  LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);
  EXPECT_EQ(value, 12);
  // The comparand 11 does not match 12, so the value 1 is not stored; the next call compares with
  // 12 and does store it.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 11), 12) << "no match: unchanged";
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
  EXPECT_EQ(value, 1);

  ULONG count = 0;
  EXPECT_EQ(InterlockedIncrement(&count), 1u);
  EXPECT_EQ(InterlockedDecrement(&count), 0u);

  // The value needs more than 32 bits, so an operation that cut it to a LONG would give a wrong
  // result.
  LONG64 wide = 0x100000000LL;
  EXPECT_EQ(InterlockedIncrement64(&wide), 0x100000001LL);
  EXPECT_EQ(InterlockedDecrement64(&wide), 0x100000000LL);
  // Returns the old value and leaves 0x200000000, which the following exchange hands back.
  EXPECT_EQ(InterlockedExchangeAdd64(&wide, 0x100000000LL), 0x100000000LL);
  EXPECT_EQ(InterlockedExchange64(&wide, 7), 0x200000000LL);
  EXPECT_EQ(InterlockedCompareExchange64(&wide, 8, 7), 7);
  EXPECT_EQ(wide, 8);

  // The two variables only supply distinct addresses; their values are not used.
  int a = 0, b = 0;
  PVOID slot = &a;
  // The slot holds the address of `a`, not null, so nothing is stored and the current pointer
  // comes back.
  EXPECT_EQ(InterlockedCompareExchangePointer(&slot, &b, nullptr), &a);
  EXPECT_EQ(slot, &a);
  EXPECT_EQ(InterlockedCompareExchangePointer(&slot, &b, &a), &a);
  EXPECT_EQ(InterlockedExchangePointer(&slot, nullptr), &b);
  EXPECT_EQ(slot, nullptr);
}

TEST(InterlockedTest, ConcurrentChangesAreNotLost) {
  // Neither variable is atomic or locked, so only the interlocked calls prevent lost updates. 4
  // threads with 50000 rounds give 200000, and steps of 3 give 600000.
  LONG count = 0;
  LONG64 wide = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i) {
        InterlockedIncrement(&count);
        InterlockedExchangeAdd64(&wide, 3);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(count, 200000);
  EXPECT_EQ(wide, 600000);
}

}  // namespace
