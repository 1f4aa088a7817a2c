// Waitable kernel objects (events, mutexes, semaphores), the process's
// namespace of named objects, the waits and the critical sections.
//
// One process-wide lock guards the state of every waitable object. A thread
// that has to block queues a waiter record; every change that can satisfy
// waiters (SetEvent, ReleaseMutex, ReleaseSemaphore, a thread's end) walks
// the queue oldest first and completes each waiter it can satisfy before it
// returns, taking what the wait takes on the waiter's behalf. A wake-up is
// therefore never lost, an auto-reset event wakes exactly one waiter, and
// PulseEvent releases exactly the threads that wait at that moment.
#define QVPLAT_SYNC_INTERNALS
#include "platform/winsync.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/internal.h"

namespace qvplat::sync {
namespace {

struct Waiter;
struct NamedObject;
struct MutexObject;

struct SyncState {
  std::mutex lock;
  // Threads that block in a wait, oldest first.
  std::list<Waiter*> waiters;
  // Named objects by name; an entry lives as long as some handle refers to
  // its object (expired entries are swept now and then).
  std::unordered_map<std::u16string, std::weak_ptr<NamedObject>> names;
  size_t sweepAt = 64;
  // Mutexes by owning thread, for abandonment at the thread's end.
  std::unordered_multimap<DWORD, std::weak_ptr<MutexObject>> owned;
};

// Never destroyed: threads may still wait, or end, while the process exits.
SyncState& State() {
  static SyncState* state = new SyncState;
  return *state;
}

struct Waiter {
  DWORD tid = 0;
  const std::vector<std::shared_ptr<Waitable>>* objects = nullptr;
  bool all = false;
  bool done = false;
  DWORD result = WAIT_FAILED;
  std::condition_variable wake;
};

struct NamedObject : Waitable {};

struct EventObject : NamedObject {
  bool manual = false;
  bool signalled = false;
  bool Ready(DWORD) const override { return signalled; }
  bool Take(DWORD) override {
    if (!manual) signalled = false;
    return false;
  }
};

struct MutexObject : NamedObject, std::enable_shared_from_this<MutexObject> {
  DWORD owner = 0;
  LONG recursion = 0;
  bool abandoned = false;
  bool Ready(DWORD tid) const override { return owner == 0 || owner == tid; }
  bool Take(DWORD tid) override {
    if (owner == tid) {
      ++recursion;
      return false;
    }
    owner = tid;
    recursion = 1;
    State().owned.emplace(tid, weak_from_this());
    bool wasAbandoned = abandoned;
    abandoned = false;
    return wasAbandoned;
  }
};

struct SemaphoreObject : NamedObject {
  LONG count = 0;
  LONG maximum = 1;
  bool Ready(DWORD) const override { return count > 0; }
  bool Take(DWORD) override {
    --count;
    return false;
  }
};

// The current process's pseudo handle: waitable, never signalled.
struct CurrentProcessObject : Waitable {
  bool Ready(DWORD) const override { return false; }
  bool Take(DWORD) override { return false; }
};

bool TrySatisfy(Waiter& waiter) {
  const auto& objects = *waiter.objects;
  if (waiter.all) {
    for (const auto& object : objects)
      if (!object->Ready(waiter.tid)) return false;
    size_t abandonedAt = objects.size();
    for (size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->Take(waiter.tid) && abandonedAt == objects.size()) abandonedAt = i;
    waiter.result = abandonedAt == objects.size() ? WAIT_OBJECT_0 : WAIT_ABANDONED_0 + static_cast<DWORD>(abandonedAt);
    return true;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]->Ready(waiter.tid)) continue;
    bool wasAbandoned = objects[i]->Take(waiter.tid);
    waiter.result = (wasAbandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
    return true;
  }
  return false;
}

std::shared_ptr<Waitable> ResolveWaitable(HANDLE handle) {
  if (handle == kCurrentProcess) {
    static auto* process = new std::shared_ptr<Waitable>(std::make_shared<CurrentProcessObject>());
    return *process;
  }
  if (handle == kCurrentThread) return CurrentThreadObject();
  return LookupHandleAs<Waitable>(handle);
}

DWORD Wait(const HANDLE* handles, DWORD count, bool all, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = ResolveWaitable(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (all) {
      for (const auto& earlier : objects) {
        if (earlier == object) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
      }
    }
    objects.push_back(std::move(object));
  }

  Waiter waiter;
  waiter.tid = GetCurrentThreadId();
  waiter.objects = &objects;
  waiter.all = all;

  SyncState& state = State();
  std::unique_lock<std::mutex> guard(state.lock);
  if (TrySatisfy(waiter)) return waiter.result;
  if (milliseconds == 0) return WAIT_TIMEOUT;
  // Under the test clock a timed wait that cannot be satisfied at once lets
  // the clock run to its deadline and times out without blocking.
  if (milliseconds != INFINITE && PassTimeOnTestClock(milliseconds)) return WAIT_TIMEOUT;

  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  state.waiters.push_back(&waiter);
  auto queued = std::prev(state.waiters.end());
  while (!waiter.done) {
    if (milliseconds == INFINITE) {
      waiter.wake.wait(guard);
    } else if (waiter.wake.wait_until(guard, deadline) == std::cv_status::timeout && !waiter.done) {
      state.waiters.erase(queued);
      return WAIT_TIMEOUT;
    }
  }
  return waiter.result;
}

// Object names: "Local\" is the namespace of unprefixed names.
std::u16string NameKey(std::u16string_view name) {
  constexpr std::u16string_view kLocal = u"Local\\";
  if (name.substr(0, kLocal.size()) == kLocal) name.remove_prefix(kLocal.size());
  return std::u16string(name);
}

std::u16string WidenAnsi(LPCSTR name) {
  // Object names are ASCII in practice; other bytes are widened one by one.
  std::u16string wide;
  for (const char* p = name; *p; ++p) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return wide;
}

void SweepNames(SyncState& state) {
  if (state.names.size() < state.sweepAt) return;
  for (auto it = state.names.begin(); it != state.names.end();)
    it = it->second.expired() ? state.names.erase(it) : std::next(it);
  state.sweepAt = std::max<size_t>(64, state.names.size() * 2);
}

// Creates an object, or opens the existing one of the same name. `init`
// sets the new object up (with the lock held).
template <class T, class Init>
HANDLE CreateNamed(LPCWSTR name, Init init) {
  std::shared_ptr<T> object;
  bool existed = false;
  if (name != nullptr && *name != 0) {
    std::u16string_view text(name);
    if (text.size() > MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return nullptr;
    }
    std::u16string key = NameKey(text);
    SyncState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto it = state.names.find(key);
    if (it != state.names.end()) {
      if (auto found = it->second.lock()) {
        object = std::dynamic_pointer_cast<T>(found);
        if (!object) {
          SetLastError(ERROR_INVALID_HANDLE);
          return nullptr;
        }
        existed = true;
      }
    }
    if (!object) {
      SweepNames(state);
      object = std::make_shared<T>();
      init(*object);
      state.names[key] = object;
    }
  } else {
    object = std::make_shared<T>();
    std::lock_guard<std::mutex> guard(State().lock);
    init(*object);
  }
  HANDLE handle = InsertHandle(object);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

template <class T>
HANDLE OpenNamed(LPCWSTR name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<T> object;
  {
    SyncState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto it = state.names.find(NameKey(name));
    std::shared_ptr<NamedObject> found = it == state.names.end() ? nullptr : it->second.lock();
    if (!found) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    object = std::dynamic_pointer_cast<T>(found);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  return InsertHandle(object);
}

template <class T>
std::shared_ptr<T> Find(HANDLE handle) {
  auto object = LookupHandleAs<T>(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

const bool kSyncResetRegistered = [] {
  RegisterReset([] {
    SyncState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.names.clear();
    state.sweepAt = 64;
  });
  return true;
}();

}  // namespace

std::mutex& Lock() { return State().lock; }

void WakeWaiters() {
  SyncState& state = State();
  for (auto it = state.waiters.begin(); it != state.waiters.end();) {
    Waiter* waiter = *it;
    if (TrySatisfy(*waiter)) {
      waiter->done = true;
      waiter->wake.notify_one();
      it = state.waiters.erase(it);
    } else {
      ++it;
    }
  }
}

void AbandonMutexesOf(DWORD tid) {
  SyncState& state = State();
  auto [first, last] = state.owned.equal_range(tid);
  bool changed = false;
  for (auto it = first; it != last; ++it) {
    auto mutex = it->second.lock();
    if (mutex && mutex->owner == tid) {
      mutex->owner = 0;
      mutex->recursion = 0;
      mutex->abandoned = true;
      changed = true;
    }
  }
  state.owned.erase(first, last);
  if (changed) WakeWaiters();
}

}  // namespace qvplat::sync

using namespace qvplat::sync;

// ---------------------------------------------------------------------------
// Events.

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
  return CreateNamed<EventObject>(lpName, [&](EventObject& event) {
    event.manual = bManualReset != FALSE;
    event.signalled = bInitialState != FALSE;
  });
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  if (lpName == nullptr) return CreateEventW(lpEventAttributes, bManualReset, bInitialState, nullptr);
  std::u16string name = WidenAnsi(lpName);
  return CreateEventW(lpEventAttributes, bManualReset, bInitialState, name.c_str());
}

HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName, DWORD dwFlags, DWORD) {
  return CreateEventW(lpEventAttributes, (dwFlags & CREATE_EVENT_MANUAL_RESET) ? TRUE : FALSE,
                      (dwFlags & CREATE_EVENT_INITIAL_SET) ? TRUE : FALSE, lpName);
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR lpName) { return OpenNamed<EventObject>(lpName); }

HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
  if (lpName == nullptr) return OpenEventW(dwDesiredAccess, bInheritHandle, nullptr);
  std::u16string name = WidenAnsi(lpName);
  return OpenEventW(dwDesiredAccess, bInheritHandle, name.c_str());
}

BOOL SetEvent(HANDLE hEvent) {
  auto event = Find<EventObject>(hEvent);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> guard(Lock());
  event->signalled = true;
  WakeWaiters();
  return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
  auto event = Find<EventObject>(hEvent);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> guard(Lock());
  event->signalled = false;
  return TRUE;
}

BOOL PulseEvent(HANDLE hEvent) {
  auto event = Find<EventObject>(hEvent);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> guard(Lock());
  event->signalled = true;
  WakeWaiters();
  event->signalled = false;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Mutexes.

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
  DWORD tid = GetCurrentThreadId();
  // An existing mutex is opened as it is: the initial-owner request only
  // applies to a new one.
  return CreateNamed<MutexObject>(lpName, [&](MutexObject& mutex) {
    if (bInitialOwner) mutex.Take(tid);
  });
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
  if (lpName == nullptr) return CreateMutexW(lpMutexAttributes, bInitialOwner, nullptr);
  std::u16string name = WidenAnsi(lpName);
  return CreateMutexW(lpMutexAttributes, bInitialOwner, name.c_str());
}

HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES lpMutexAttributes, LPCWSTR lpName, DWORD dwFlags, DWORD) {
  return CreateMutexW(lpMutexAttributes, (dwFlags & CREATE_MUTEX_INITIAL_OWNER) ? TRUE : FALSE, lpName);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR lpName) { return OpenNamed<MutexObject>(lpName); }

HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
  if (lpName == nullptr) return OpenMutexW(dwDesiredAccess, bInheritHandle, nullptr);
  std::u16string name = WidenAnsi(lpName);
  return OpenMutexW(dwDesiredAccess, bInheritHandle, name.c_str());
}

BOOL ReleaseMutex(HANDLE hMutex) {
  auto mutex = Find<MutexObject>(hMutex);
  if (!mutex) return FALSE;
  DWORD tid = GetCurrentThreadId();
  std::lock_guard<std::mutex> guard(Lock());
  if (mutex->owner != tid) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--mutex->recursion == 0) {
    mutex->owner = 0;
    auto& owned = qvplat::sync::State().owned;
    auto [first, last] = owned.equal_range(tid);
    for (auto it = first; it != last; ++it) {
      if (it->second.lock() == mutex) {
        owned.erase(it);
        break;
      }
    }
    WakeWaiters();
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Semaphores.

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateNamed<SemaphoreObject>(lpName, [&](SemaphoreObject& semaphore) {
    semaphore.count = lInitialCount;
    semaphore.maximum = lMaximumCount;
  });
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCSTR lpName) {
  if (lpName == nullptr) return CreateSemaphoreW(lpSemaphoreAttributes, lInitialCount, lMaximumCount, nullptr);
  std::u16string name = WidenAnsi(lpName);
  return CreateSemaphoreW(lpSemaphoreAttributes, lInitialCount, lMaximumCount, name.c_str());
}

HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR lpName) { return OpenNamed<SemaphoreObject>(lpName); }

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  auto semaphore = Find<SemaphoreObject>(hSemaphore);
  if (!semaphore) return FALSE;
  if (lReleaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(Lock());
  if (lReleaseCount > semaphore->maximum - semaphore->count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (lpPreviousCount != nullptr) *lpPreviousCount = semaphore->count;
  semaphore->count += lReleaseCount;
  WakeWaiters();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Waits.

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return Wait(&hHandle, 1, false, dwMilliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL) {
  return Wait(&hHandle, 1, false, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  return Wait(lpHandles, nCount, bWaitAll != FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds, BOOL) {
  return Wait(lpHandles, nCount, bWaitAll != FALSE, dwMilliseconds);
}

// ---------------------------------------------------------------------------
// Critical sections. DebugInfo points to a lock word of this
// implementation; the owner's id and depth are kept in the platform's
// fields, so that the owner's entering again costs a compare and a count,
// and the word is taken at the first entry and given back at the last
// leave. The word is 0 when free, 1 when held and 2 when held with threads
// that may wait for it in the kernel (futex), so that an entry and a leave
// that nobody contends are one atomic operation each.

namespace {
struct CriticalSectionLock {
  std::atomic<int> state{0};

  bool try_lock() {
    int expected = 0;
    return state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void lock() {
    int seen = 0;
    if (state.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
    if (seen != 2) seen = state.exchange(2, std::memory_order_acquire);
    while (seen != 0) {
      syscall(SYS_futex, reinterpret_cast<int*>(&state), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
      seen = state.exchange(2, std::memory_order_acquire);
    }
  }
  void unlock() {
    if (state.exchange(0, std::memory_order_release) == 2)
      syscall(SYS_futex, reinterpret_cast<int*>(&state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
};
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the lock word is waited on as a plain int");

CriticalSectionLock* LockOf(LPCRITICAL_SECTION cs) {
  auto* current = __atomic_load_n(&cs->DebugInfo, __ATOMIC_ACQUIRE);
  if (current == nullptr) {
    // A zero-filled critical section that was never initialised (a static
    // one used before its initialiser ran) gets its lock on first use.
    auto* fresh = new CriticalSectionLock;
    auto* debug = reinterpret_cast<RTL_CRITICAL_SECTION_DEBUG*>(fresh);
    if (__atomic_compare_exchange_n(&cs->DebugInfo, &current, debug, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      current = debug;
    } else {
      delete fresh;
    }
  }
  return reinterpret_cast<CriticalSectionLock*>(current);
}

HANDLE OwnerValue(DWORD tid) { return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(tid)); }

// Only the owner stores its own id, and clears it before it gives the mutex
// back, so a thread that reads its own id there holds the section.
bool OwnedBy(LPCRITICAL_SECTION cs, HANDLE self) { return __atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) == self; }

void Entered(LPCRITICAL_SECTION cs, HANDLE self) {
  __atomic_store_n(&cs->OwningThread, self, __ATOMIC_RELAXED);
  cs->RecursionCount = 1;
}
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  InitializeCriticalSectionEx(lpCriticalSection, 0, 0);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  return InitializeCriticalSectionEx(lpCriticalSection, dwSpinCount, 0);
}

BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD) {
  lpCriticalSection->DebugInfo = reinterpret_cast<RTL_CRITICAL_SECTION_DEBUG*>(new CriticalSectionLock);
  lpCriticalSection->LockCount = -1;
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = nullptr;
  lpCriticalSection->LockSemaphore = nullptr;
  lpCriticalSection->SpinCount = dwSpinCount & 0x00FFFFFFu;
  return TRUE;
}

DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  DWORD previous = static_cast<DWORD>(lpCriticalSection->SpinCount);
  lpCriticalSection->SpinCount = dwSpinCount & 0x00FFFFFFu;
  return previous;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  const HANDLE self = OwnerValue(qvplat::sync::CurrentThreadId());
  if (OwnedBy(lpCriticalSection, self)) {
    ++lpCriticalSection->RecursionCount;
    return;
  }
  LockOf(lpCriticalSection)->lock();
  Entered(lpCriticalSection, self);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  const HANDLE self = OwnerValue(qvplat::sync::CurrentThreadId());
  if (OwnedBy(lpCriticalSection, self)) {
    ++lpCriticalSection->RecursionCount;
    return TRUE;
  }
  if (!LockOf(lpCriticalSection)->try_lock()) return FALSE;
  Entered(lpCriticalSection, self);
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // Leaving a critical section that the thread does not own is a fault of
  // the caller; it is ignored rather than corrupting the lock.
  if (!OwnedBy(lpCriticalSection, OwnerValue(qvplat::sync::CurrentThreadId()))) return;
  if (--lpCriticalSection->RecursionCount != 0) return;
  __atomic_store_n(&lpCriticalSection->OwningThread, nullptr, __ATOMIC_RELAXED);
  LockOf(lpCriticalSection)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  delete reinterpret_cast<CriticalSectionLock*>(lpCriticalSection->DebugInfo);
  lpCriticalSection->DebugInfo = nullptr;
  lpCriticalSection->LockCount = -1;
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = nullptr;
}

// ---------------------------------------------------------------------------
// One-time initialisation. The object's pointer is the state: null unused,
// 1 while the first caller runs the function, else the context with bit 1
// set once it succeeded. Callers that find it running wait on one
// process-wide condition.

namespace {

constexpr ULONG_PTR kInitOnceRunning = 1;
constexpr ULONG_PTR kInitOnceDone = 2;
constexpr ULONG_PTR kInitOnceReserved = (1u << INIT_ONCE_CTX_RESERVED_BITS) - 1;

struct InitOnceState {
  std::mutex lock;
  std::condition_variable changed;
};

// Never destroyed: an initialisation may still run while the process exits.
InitOnceState& InitOnceShared() {
  static InitOnceState* state = new InitOnceState;
  return *state;
}

ULONG_PTR InitOnceValue(PINIT_ONCE once) {
  return reinterpret_cast<ULONG_PTR>(__atomic_load_n(&once->Ptr, __ATOMIC_ACQUIRE));
}

}  // namespace

void InitOnceInitialize(PINIT_ONCE InitOnce) {
  if (InitOnce != nullptr) InitOnce->Ptr = nullptr;
}

BOOL InitOnceExecuteOnce(PINIT_ONCE InitOnce, PINIT_ONCE_FN InitFn, PVOID Parameter, LPVOID* Context) {
  if (InitOnce == nullptr || InitFn == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto finished = [&](ULONG_PTR value) {
    if (Context != nullptr) *Context = reinterpret_cast<LPVOID>(value & ~kInitOnceReserved);
    return TRUE;
  };
  ULONG_PTR value = InitOnceValue(InitOnce);
  if ((value & kInitOnceDone) != 0) return finished(value);
  InitOnceState& shared = InitOnceShared();
  {
    std::unique_lock<std::mutex> guard(shared.lock);
    for (;;) {
      value = InitOnceValue(InitOnce);
      if ((value & kInitOnceDone) != 0) return finished(value);
      if (value == 0) break;
      shared.changed.wait(guard);
    }
    __atomic_store_n(&InitOnce->Ptr, reinterpret_cast<PVOID>(kInitOnceRunning), __ATOMIC_RELEASE);
  }
  auto settle = [&](ULONG_PTR result) {
    {
      std::lock_guard<std::mutex> guard(shared.lock);
      __atomic_store_n(&InitOnce->Ptr, reinterpret_cast<PVOID>(result), __ATOMIC_RELEASE);
    }
    shared.changed.notify_all();
  };
  PVOID made = nullptr;
  BOOL ok = FALSE;
  try {
    ok = InitFn(InitOnce, Parameter, &made);
  } catch (...) {
    // The waiters must not wait for ever: the next one runs it again.
    settle(0);
    throw;
  }
  const ULONG_PTR result = ok ? ((reinterpret_cast<ULONG_PTR>(made) & ~kInitOnceReserved) | kInitOnceDone) : 0;
  settle(result);
  if (!ok) return FALSE;
  return finished(result);
}
