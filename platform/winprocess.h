// Processes: CreateProcessW starts a host program as a child process; its
// process and thread handles are waitable kernel handles that are signalled
// when the child ends, with the child's exit status as their exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/winsync.h"
#include "platform/wintypes.h"

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;
static_assert(sizeof(STARTUPINFOW) == 104);

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;
static_assert(sizeof(PROCESS_INFORMATION) == 24);

#define STARTF_USESHOWWINDOW 0x00000001
#define CREATE_NO_WINDOW 0x08000000

// The program is the application name when one is given, else the first
// argument of the command line (split as CommandLineToArgvW splits it); its
// platform path is mapped with qvplat::HostPath. The further arguments are
// the command line's, split the same way, and passed in UTF-8. The child
// inherits the host environment (lpEnvironment must be null) and starts in
// lpCurrentDirectory (mapped) or the host's working folder. The call does
// not wait. Errors: ERROR_INVALID_PARAMETER (no program, an environment
// block, null out pointer), ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND
// (no such program or folder), ERROR_ACCESS_DENIED (not executable),
// ERROR_BAD_EXE_FORMAT. Creation flags, security attributes, inheritance
// and the start-up information are accepted and not interpreted.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
// STILL_ACTIVE while the process runs; then its exit status (128 + the
// signal number when a signal ended it).
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
DWORD GetProcessId(HANDLE Process);

namespace qvplat::test {

// One CreateProcessW call as it was made: the application name and the
// command line as given (empty for null), whether a process started, and
// the error it failed with.
struct CreateProcessCall {
  std::u16string application;
  std::u16string commandLine;
  bool started = false;
  DWORD error = 0;
};

// The calls since the last reset or clear, in order.
std::vector<CreateProcessCall> CreateProcessCalls();
void ClearCreateProcessCalls();
// Called with each call once its outcome is known, on the caller's thread;
// an empty function removes it, and so does the reset.
void SetCreateProcessObserver(std::function<void(const CreateProcessCall&)> observer);

}  // namespace qvplat::test
