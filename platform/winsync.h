// Synchronisation and threads: critical sections, events, mutexes,
// semaphores, the waits, Sleep, the tick counters, the interlocked
// operations and threads.
//
// Guarded by hand rather than `#pragma once`: in a unity build an earlier
// source of the folder may include the header without the internals below,
// and a later one that defines QVPLAT_SYNC_INTERNALS must still get them.
#ifndef QVPLAT_WINSYNC_H
#define QVPLAT_WINSYNC_H

#include "platform/winerror.h"

// Closes any kernel object's handle (file, find, event, mutex, ...).
BOOL CloseHandle(HANDLE hObject);

using LONG64 = std::int64_t;
using ULONG64 = std::uint64_t;

// ---------------------------------------------------------------------------
// Wait results, limits and access rights.

#define WAIT_OBJECT_0 static_cast<DWORD>(0x00000000L)
#define WAIT_ABANDONED static_cast<DWORD>(0x00000080L)
#define WAIT_ABANDONED_0 static_cast<DWORD>(0x00000080L)
#define WAIT_IO_COMPLETION static_cast<DWORD>(0x000000C0L)
#define WAIT_FAILED static_cast<DWORD>(0xFFFFFFFFL)
#define MAXIMUM_WAIT_OBJECTS 64

#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000L
#endif
#define EVENT_MODIFY_STATE 0x0002
#define EVENT_ALL_ACCESS 0x1F0003
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x1F0001
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x1F0003

#define CREATE_EVENT_MANUAL_RESET 0x00000001
#define CREATE_EVENT_INITIAL_SET 0x00000002
#define CREATE_MUTEX_INITIAL_OWNER 0x00000001

// ---------------------------------------------------------------------------
// Critical sections: re-entrant locks of one process. The structure has the
// platform's size and field names; DebugInfo holds this implementation's
// lock, OwningThread the owner's thread id and RecursionCount its depth.

struct RTL_CRITICAL_SECTION_DEBUG;
struct RTL_CRITICAL_SECTION {
  RTL_CRITICAL_SECTION_DEBUG* DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
};
using CRITICAL_SECTION = RTL_CRITICAL_SECTION;
using PCRITICAL_SECTION = CRITICAL_SECTION*;
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
static_assert(sizeof(CRITICAL_SECTION) == 40);
static_assert(offsetof(CRITICAL_SECTION, LockCount) == 8 && offsetof(CRITICAL_SECTION, RecursionCount) == 12);
static_assert(offsetof(CRITICAL_SECTION, OwningThread) == 16 && offsetof(CRITICAL_SECTION, SpinCount) == 32);

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD Flags);
DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// ---------------------------------------------------------------------------
// Events, mutexes and semaphores. Named objects share one namespace of the
// process: "Local\" names are the same as names without a prefix, "Global\"
// names are a namespace of their own; names are case-sensitive.

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName);
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName);
HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName, DWORD dwFlags, DWORD dwDesiredAccess);
HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
BOOL PulseEvent(HANDLE hEvent);

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES lpMutexAttributes, LPCWSTR lpName, DWORD dwFlags, DWORD dwDesiredAccess);
HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
BOOL ReleaseMutex(HANDLE hMutex);

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCWSTR lpName);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCSTR lpName);
HANDLE OpenSemaphoreW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount);

// ---------------------------------------------------------------------------
// Waits. Events, mutexes, semaphores and threads are waitable, as are the
// pseudo handles of the current process and thread (never signalled).

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                               BOOL bAlertable);

// ---------------------------------------------------------------------------
// Sleep and the clock's counters (they follow the test clock when it is set).

void Sleep(DWORD dwMilliseconds);
DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable);
BOOL SwitchToThread();
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

// ---------------------------------------------------------------------------
// Interlocked operations: atomic, with a full barrier. Each returns what the
// platform's returns (the new value for Increment and Decrement, the old
// value for the others).

inline LONG InterlockedIncrement(LONG volatile* Addend) { return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* Addend) { return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* Target, LONG Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value) {
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand) {
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comperand;
}

// The unsigned forms that the platform's C++ headers also offer (reference
// counts are often declared ULONG).
inline ULONG InterlockedIncrement(ULONG volatile* Addend) { return __atomic_add_fetch(Addend, 1u, __ATOMIC_SEQ_CST); }
inline ULONG InterlockedDecrement(ULONG volatile* Addend) { return __atomic_sub_fetch(Addend, 1u, __ATOMIC_SEQ_CST); }
inline ULONG InterlockedExchange(ULONG volatile* Target, ULONG Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline ULONG InterlockedExchangeAdd(ULONG volatile* Addend, ULONG Value) {
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
inline ULONG InterlockedCompareExchange(ULONG volatile* Destination, ULONG Exchange, ULONG Comperand) {
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comperand;
}

inline LONG64 InterlockedIncrement64(LONG64 volatile* Addend) { return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedDecrement64(LONG64 volatile* Addend) { return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedExchange64(LONG64 volatile* Target, LONG64 Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline LONG64 InterlockedExchangeAdd64(LONG64 volatile* Addend, LONG64 Value) {
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
inline LONG64 InterlockedCompareExchange64(LONG64 volatile* Destination, LONG64 Exchange, LONG64 Comperand) {
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comperand;
}

inline PVOID InterlockedExchangePointer(PVOID volatile* Target, PVOID Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange, PVOID Comperand) {
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comperand;
}

inline void MemoryBarrier() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

// ---------------------------------------------------------------------------
// One-time initialisation (synchronous form): the first caller runs the
// function while later callers wait for it; a function that fails leaves the
// object unused, so the next caller runs it again. The context's two low
// bits are reserved.

union RTL_RUN_ONCE {
  PVOID Ptr;
};
using INIT_ONCE = RTL_RUN_ONCE;
using PINIT_ONCE = INIT_ONCE*;
using LPINIT_ONCE = INIT_ONCE*;
#define RTL_RUN_ONCE_INIT {nullptr}
#define INIT_ONCE_STATIC_INIT RTL_RUN_ONCE_INIT
#define INIT_ONCE_CTX_RESERVED_BITS 2
using PINIT_ONCE_FN = BOOL(CALLBACK*)(PINIT_ONCE InitOnce, PVOID Parameter, PVOID* Context);

void InitOnceInitialize(PINIT_ONCE InitOnce);
BOOL InitOnceExecuteOnce(PINIT_ONCE InitOnce, PINIT_ONCE_FN InitFn, PVOID Parameter, LPVOID* Context);

// ---------------------------------------------------------------------------
// Threads and the process.

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID lpThreadParameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

#ifndef CREATE_SUSPENDED
#define CREATE_SUSPENDED 0x00000004
#endif
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259
#endif

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// The stack size is a lower bound: every thread gets at least the host's
// default stack.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId);
DWORD ResumeThread(HANDLE hThread);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD GetThreadId(HANDLE Thread);
// Priorities are recorded and reported back; the host's scheduler ignores them.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);

DWORD GetCurrentThreadId();
HANDLE GetCurrentThread();
DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();

#endif  // QVPLAT_WINSYNC_H

// ---------------------------------------------------------------------------
// What the files of the synchronisation area share among themselves (the
// waits, the thread objects and the clock). Only those files define
// QVPLAT_SYNC_INTERNALS; nothing else sees these declarations.
#if defined(QVPLAT_SYNC_INTERNALS) && !defined(QVPLAT_WINSYNC_INTERNALS_H)
#define QVPLAT_WINSYNC_INTERNALS_H
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/internal.h"

namespace qvplat::sync {

// One lock guards the state of every waitable object and the queue of
// waiting threads. Nothing is called with it held that could take it again;
// it is taken after the handle table's lock is released, never inside it.
std::mutex& Lock();

// A kernel object that the waits can wait for. Both members are called with
// Lock() held, for the thread `tid` that waits.
struct Waitable : KernelObject {
  // True when a wait of thread `tid` would be satisfied now.
  virtual bool Ready(DWORD tid) const = 0;
  // Takes what a satisfied wait takes (an auto-reset event's signal, one
  // count of a semaphore, a mutex's ownership). True when the object is a
  // mutex that was abandoned.
  virtual bool Take(DWORD tid) = 0;
};

// Hands the objects to the queued waiters, oldest first, after a change that
// may satisfy them. Call with Lock() held.
void WakeWaiters();

// Gives up the mutexes that thread `tid` still owns: each becomes free and
// abandoned, and the next wait for it returns WAIT_ABANDONED. Lock() held.
void AbandonMutexesOf(DWORD tid);

// A thread: signalled once it has ended.
struct ThreadObject : Waitable {
  DWORD id = 0;
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;
  DWORD suspendCount = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  std::condition_variable resumed;

  bool Ready(DWORD) const override { return ended; }
  bool Take(DWORD) override { return false; }
};

// The pseudo handles of the current process and of the calling thread.
inline const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
inline const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// The calling thread's own object, made on first use for threads that the
// platform did not create.
std::shared_ptr<ThreadObject> CurrentThreadObject();

// The calling thread's id, 0 until its object is made. The platform is a
// shared library, where a thread-local variable is by default reached
// through __tls_get_addr at each access; every critical section's entry and
// exit asks for the id, so it sits in the static TLS block (initial-exec),
// read with one instruction. The library is a dependency of the programs
// and plug-ins that use it, loaded at start, and a late load still fits
// four bytes in the loader's static TLS reserve.
extern __thread DWORD t_currentThreadId __attribute__((tls_model("initial-exec")));
inline DWORD CurrentThreadId() {
  DWORD id = t_currentThreadId;
  if (id == 0) id = CurrentThreadObject()->id;
  return id;
}

// With the test clock set: lets the clock run `milliseconds` on (a sleep or
// a timed wait that runs out) and returns true. With the real clock: false.
bool PassTimeOnTestClock(DWORD milliseconds);

}  // namespace qvplat::sync
#endif
