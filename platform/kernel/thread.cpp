// Threads: creation (optionally suspended), their waitable handles and exit
// codes, thread ids and the pseudo handles of the current thread and process.
//
// Every thread that touches the platform gets a thread object on first use,
// whether the platform created it or not. When the thread ends, its
// thread-local state gives up the mutexes it still owns (they become
// abandoned) and signals its object; for a thread made by CreateThread this
// happens as soon as its start routine returns, with the routine's result
// as exit code.
#define QVPLAT_SYNC_INTERNALS
#include "platform/winsync.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace qvplat::sync {
namespace {

// Thread ids are multiples of four, as the platform's are, and never 0.
DWORD NewThreadId() {
  static std::atomic<DWORD> next{0x100};
  DWORD id;
  do {
    id = next.fetch_add(4);
  } while (id == 0);
  return id;
}

void EndThread(ThreadObject& thread, DWORD exitCode) {
  std::lock_guard<std::mutex> guard(Lock());
  if (thread.ended) return;
  AbandonMutexesOf(thread.id);
  thread.exitCode = exitCode;
  thread.ended = true;
  WakeWaiters();
}

struct ThreadState {
  std::shared_ptr<ThreadObject> self;
  ~ThreadState() {
    if (self) EndThread(*self, 0);
  }
};

thread_local ThreadState t_state;

void RunThread(const std::shared_ptr<ThreadObject>& thread, LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  t_state.self = thread;
  t_currentThreadId = thread->id;
  {
    std::unique_lock<std::mutex> guard(Lock());
    thread->resumed.wait(guard, [&] { return thread->suspendCount == 0; });
  }
  DWORD exitCode = start(parameter);
  EndThread(*thread, exitCode);
}

std::shared_ptr<ThreadObject> ThreadOf(HANDLE handle) {
  if (handle == kCurrentThread) return CurrentThreadObject();
  auto thread = LookupHandleAs<ThreadObject>(handle);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

bool ValidPriority(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The id alone, kept apart so that reading it costs no reference count and
// still works while the thread's other thread-local objects are destroyed.
__thread DWORD t_currentThreadId __attribute__((tls_model("initial-exec"))) = 0;

std::shared_ptr<ThreadObject> CurrentThreadObject() {
  if (!t_state.self) {
    auto thread = std::make_shared<ThreadObject>();
    thread->id = t_currentThreadId != 0 ? t_currentThreadId : NewThreadId();
    t_currentThreadId = thread->id;
    t_state.self = std::move(thread);
  }
  return t_state.self;
}

}  // namespace qvplat::sync

namespace qvplat {
namespace {
std::atomic<int> g_processId{0};
void RenewProcessId() { g_processId.store(static_cast<int>(getpid()), std::memory_order_relaxed); }
}  // namespace

int ProcessId() {
  // The child handler is registered before the first id is kept, so no
  // child of a fork after that point can keep its parent's id.
  static const bool registered = [] {
    pthread_atfork(nullptr, nullptr, RenewProcessId);
    RenewProcessId();
    return true;
  }();
  (void)registered;
  return g_processId.load(std::memory_order_relaxed);
}

}  // namespace qvplat

using namespace qvplat::sync;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (lpStartAddress == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  thread->id = NewThreadId();
  thread->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE handle = qvplat::InsertHandle(thread);
  // The id is stored before the thread can run, so that the thread may read
  // it from where its creator put it.
  if (lpThreadId != nullptr) *lpThreadId = thread->id;
  try {
    std::thread([thread, lpStartAddress, lpParameter] { RunThread(thread, lpStartAddress, lpParameter); }).detach();
  } catch (const std::system_error&) {
    qvplat::RemoveHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return handle;
}

DWORD ResumeThread(HANDLE hThread) {
  auto thread = ThreadOf(hThread);
  if (!thread) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> guard(Lock());
  DWORD previous = thread->suspendCount;
  if (previous > 0 && --thread->suspendCount == 0) thread->resumed.notify_all();
  return previous;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto thread = ThreadOf(hThread);
  if (!thread) return FALSE;
  if (lpExitCode == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(Lock());
  *lpExitCode = thread->ended ? thread->exitCode : static_cast<DWORD>(STILL_ACTIVE);
  return TRUE;
}

DWORD GetThreadId(HANDLE Thread) {
  auto thread = ThreadOf(Thread);
  return thread ? thread->id : 0;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  auto thread = ThreadOf(hThread);
  if (!thread) return FALSE;
  if (!ValidPriority(nPriority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(Lock());
  thread->priority = nPriority;
  return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
  auto thread = ThreadOf(hThread);
  if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> guard(Lock());
  return thread->priority;
}

DWORD GetCurrentThreadId() { return CurrentThreadId(); }

HANDLE GetCurrentThread() { return kCurrentThread; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(qvplat::ProcessId()); }

HANDLE GetCurrentProcess() { return kCurrentProcess; }
