// Processes: CreateProcessW over posix_spawn. A reaper thread waits for the
// child and then signals its process and thread objects, so that the
// platform's waits and GetExitCodeProcess see the child end.
#define QVPLAT_SYNC_INTERNALS
#include "platform/winprocess.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winsys.h"

extern char** environ;

namespace qvplat::sync {
namespace {

struct ProcessObject : Waitable {
  pid_t pid = 0;
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;

  bool Ready(DWORD) const override { return ended; }
  bool Take(DWORD) override { return false; }
};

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
  LocalFree(split);
  return true;
}

void Reap(std::shared_ptr<ProcessObject> process, std::shared_ptr<ThreadObject> thread) {
  int status = 0;
  pid_t done;
  do {
    done = waitpid(process->pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  DWORD code = 1;
  if (done == process->pid) {
    if (WIFEXITED(status)) code = static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status)) code = 128 + static_cast<DWORD>(WTERMSIG(status));
  }
  std::lock_guard<std::mutex> guard(Lock());
  process->exitCode = code;
  process->ended = true;
  thread->exitCode = code;
  thread->ended = true;
  WakeWaiters();
}

}  // namespace
}  // namespace qvplat::sync

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION lpProcessInformation) {
  using namespace qvplat::sync;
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

  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!hostDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, hostDirectory.c_str());
  pid_t pid = 0;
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
  std::thread(Reap, process, thread).detach();
  return TRUE;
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
  std::lock_guard<std::mutex> guard(Lock());
  *lpExitCode = process->ended ? process->exitCode : static_cast<DWORD>(STILL_ACTIVE);
  return TRUE;
}

DWORD GetProcessId(HANDLE Process) {
  if (Process == GetCurrentProcess()) return GetCurrentProcessId();
  auto process = qvplat::LookupHandleAs<qvplat::sync::ProcessObject>(Process);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(process->pid);
}
