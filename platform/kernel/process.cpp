// Processes: CreateProcessW over posix_spawn. A reaper thread waits for the
// child and then signals its process and thread objects, so that the
// platform's waits and GetExitCodeProcess see the child end. Every call is
// recorded for the tests and the host's trace.
#define QVPLAT_SYNC_INTERNALS
#include "platform/winprocess.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winsys.h"

extern char** environ;

namespace qvplat::sync {
namespace {

// ended and exitCode change under the shared Lock(), while pid is set before any other thread sees
// the object. Take consumes nothing, so an ended process satisfies every later wait too.
struct ProcessObject : Waitable {
  pid_t pid = 0;
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;

  bool Ready(DWORD) const override { return ended; }
  bool Take(DWORD) override { return false; }
};

// Maps the error number that posix_spawn returns; a value with no case of its own becomes
// ERROR_GEN_FAILURE.
DWORD SpawnError(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

// The arguments of a command line, as CommandLineToArgvW splits it.
bool SplitCommandLine(LPCWSTR commandLine, std::vector<std::string>& arguments) {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(commandLine, &count);
  if (split == nullptr) return false;
  for (int i = 0; i < count; ++i) arguments.push_back(ToUtf8(split[i]));
  // One LocalFree releases the array together with its strings, so it comes after the last
  // conversion to UTF-8.
  LocalFree(split);
  return true;
}

struct ProcessCallLog {
  std::mutex lock;
  std::vector<qvplat::test::CreateProcessCall> calls;
  std::function<void(const qvplat::test::CreateProcessCall&)> observer;
};
// Built on first use, so it can be reached from static initialisers in whatever order they run.
ProcessCallLog& CallLog() {
  static ProcessCallLog log;
  return log;
}

// The initialiser runs for its side effect: a platform reset then empties the log and also drops
// the observer.
[[maybe_unused]] const bool kProcessLogRegistered = [] {
  qvplat::RegisterReset([] {
    ProcessCallLog& log = CallLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.calls.clear();
    log.observer = nullptr;
  });
  return true;
}();

// Records the call with its outcome and tells the observer.
void RecordCall(LPCWSTR application, LPCWSTR commandLine, bool started) {
  qvplat::test::CreateProcessCall call;
  if (application != nullptr) call.application = application;
  if (commandLine != nullptr) call.commandLine = commandLine;
  call.started = started;
  // Read before the observer runs, while the last error is still the one StartProcess set.
  call.error = started ? 0 : GetLastError();
  std::function<void(const qvplat::test::CreateProcessCall&)> observer;
  {
    ProcessCallLog& log = CallLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.calls.push_back(call);
    observer = log.observer;
  }
  // Called on a copy after the lock is released: an observer may itself read the log or replace
  // the observer, which would deadlock on this non-recursive mutex.
  if (observer) observer(call);
  // The observer may have changed the last error, and the caller of CreateProcessW still has to
  // see why the start failed.
  if (!started) SetLastError(call.error);
}

// Runs on its own detached thread. Its shared pointers keep both objects alive even when the
// caller closes the handles at once, so the child is still reaped.
void Reap(std::shared_ptr<ProcessObject> process, std::shared_ptr<ThreadObject> thread) {
  int status = 0;
  pid_t done;
  do {
    done = waitpid(process->pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  // Stays 1 when waitpid fails. A child that exits with 3 gives 3; one killed by signal 9 gives
  // 128 + 9 = 137.
  DWORD code = 1;
  if (done == process->pid) {
    if (WIFEXITED(status)) code = static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status)) code = 128 + static_cast<DWORD>(WTERMSIG(status));
  }
  // Both objects end under one hold of the lock, so no waiter sees the process ended and its
  // thread still running. WakeWaiters needs the lock held and comes after the flags it tests.
  std::lock_guard<std::mutex> guard(Lock());
  process->exitCode = code;
  process->ended = true;
  thread->exitCode = code;
  thread->ended = true;
  WakeWaiters();
}

}  // namespace
}  // namespace qvplat::sync

namespace qvplat::sync {
namespace {

// Returns FALSE with the last error set, and leaves lpProcessInformation unwritten, when nothing
// was started. An environment block is refused rather than ignored.
BOOL StartProcess(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                  LPPROCESS_INFORMATION lpProcessInformation) {
  if (lpProcessInformation == nullptr || lpEnvironment != nullptr ||
      (lpApplicationName == nullptr && (lpCommandLine == nullptr || *lpCommandLine == 0))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::string> arguments;
  if (lpCommandLine != nullptr && *lpCommandLine != 0 && !SplitCommandLine(lpCommandLine, arguments)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The application name decides what runs, even when the command line begins with another name:
  // application "a.exe" with command line "b -x" runs a.exe with the arguments "b" and "-x".
  const std::u16string program = lpApplicationName != nullptr ? std::u16string(lpApplicationName)
                                                              : qvplat::FromUtf8(arguments.empty() ? "" : arguments[0]);
  if (arguments.empty()) arguments.push_back(qvplat::ToUtf8(program));
  const std::string hostProgram = qvplat::HostPath(program);
  if (program.empty() || hostProgram.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::string hostDirectory;
  if (lpCurrentDirectory != nullptr) {
    hostDirectory = qvplat::HostPath(lpCurrentDirectory);
    if (hostDirectory.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
  }

  // These pointers lead into the strings of arguments, which must stay unchanged until posix_spawn
  // returns. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The directory changes in the child only; the host's own working directory is shared by all its
  // threads and stays as it is.
  if (!hostDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, hostDirectory.c_str());
  pid_t pid = 0;
  // The error comes back as the return value, not in errno. The child gets the host's environment,
  // and PATH is not searched.
  const int error = posix_spawn(&pid, hostProgram.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SetLastError(SpawnError(error));
    return FALSE;
  }

  auto process = std::make_shared<ProcessObject>();
  process->pid = pid;
  auto thread = std::make_shared<ThreadObject>();
  thread->id = static_cast<DWORD>(pid);
  lpProcessInformation->hProcess = qvplat::InsertHandle(process);
  lpProcessInformation->hThread = qvplat::InsertHandle(thread);
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  // Started last, once pid is set. A child that has already ended loses nothing, as its status is
  // kept until waitpid collects it.
  std::thread(Reap, process, thread).detach();
  return TRUE;
}

}  // namespace
}  // namespace qvplat::sync

namespace qvplat::test {

std::vector<CreateProcessCall> CreateProcessCalls() {
  sync::ProcessCallLog& log = sync::CallLog();
  std::lock_guard<std::mutex> guard(log.lock);
  return log.calls;
}

// Unlike a platform reset, this leaves the observer in place.
void ClearCreateProcessCalls() {
  sync::ProcessCallLog& log = sync::CallLog();
  std::lock_guard<std::mutex> guard(log.lock);
  log.calls.clear();
}

// An empty function turns observing off. A call being recorded at that moment may still reach the
// previous observer, through the copy it took.
void SetCreateProcessObserver(std::function<void(const CreateProcessCall&)> observer) {
  sync::ProcessCallLog& log = sync::CallLog();
  std::lock_guard<std::mutex> guard(log.lock);
  log.observer = std::move(observer);
}

}  // namespace qvplat::test

// The security attributes, handle inheritance, creation flags and startup information are ignored.
// Failed starts are recorded as well.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION lpProcessInformation) {
  // The command line as the caller gave it: the child may not change it
  // before it is recorded.
  const std::u16string given = lpCommandLine != nullptr ? std::u16string(lpCommandLine) : std::u16string();
  const BOOL started =
      qvplat::sync::StartProcess(lpApplicationName, lpCommandLine, lpEnvironment, lpCurrentDirectory, lpProcessInformation);
  qvplat::sync::RecordCall(lpApplicationName, lpCommandLine != nullptr ? given.c_str() : nullptr, started != FALSE);
  return started;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  using namespace qvplat::sync;
  if (hProcess == GetCurrentProcess()) {
    if (lpExitCode != nullptr) *lpExitCode = STILL_ACTIVE;
    return lpExitCode != nullptr;
  }
  auto process = qvplat::LookupHandleAs<ProcessObject>(hProcess);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpExitCode == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  // Pairs with the lock in Reap, so ended and exitCode are read as one consistent state.
  std::lock_guard<std::mutex> guard(Lock());
  *lpExitCode = process->ended ? process->exitCode : static_cast<DWORD>(STILL_ACTIVE);
  return TRUE;
}

// Returns 0 on a bad handle. No lock is needed, since pid does not change once the handle exists;
// it still answers after the child has ended.
DWORD GetProcessId(HANDLE Process) {
  if (Process == GetCurrentProcess()) return GetCurrentProcessId();
  auto process = qvplat::LookupHandleAs<qvplat::sync::ProcessObject>(Process);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(process->pid);
}
