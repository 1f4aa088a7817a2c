// ShellExecuteW: programs named by a path are started, web addresses are
// answered as opened, every other file or verb is recorded and not run;
// SHCreateDirectoryExW.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "platform/winwindow.h"

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

// - With the default verb (NULL or "open"), a file whose host path
//   (qvplat::HostPath) is a regular file with an execute permission is
//   started with lpParameters split as CommandLineToArgvW splits a command
//   line, in lpDirectory (or the host's current folder) without waiting for
//   it; the answer is 42.
// - With the default verb, an http:// or https:// address is recorded and
//   answered 42 ("opened"); no browser is started.
// - Any other file or verb is not run: SE_ERR_NOASSOC.
// - Every call is recorded (qvplat::test::ShellExecuteCalls).
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);

// SHCreateDirectoryExW: creates an absolute folder with every missing parent.
// Answers ERROR_SUCCESS, ERROR_ALREADY_EXISTS (the folder was there),
// ERROR_FILE_EXISTS (a file is in the way), ERROR_BAD_PATHNAME (not an
// absolute path), ERROR_FILENAME_EXCED_RANGE (260 characters or more) or
// the error of the creation that failed; the answer is also the last error.
// Security attributes are accepted and not interpreted.
int SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa);

namespace qvplat::test {

// Every later SHCreateDirectoryExW answers `error` and creates nothing
// (0 puts the stand-in back); the reset clears it.
void SetShCreateDirectoryFailure(int error);

struct ShellExecuteCall {
  std::u16string verb;  // empty for the default verb
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;
  int show = 0;
  bool started = false;  // a program was started
  int processId = 0;     // its host process id
  INT_PTR answer = 0;
};

// Called with each ShellExecuteW call as it is recorded (after its answer
// is known), on the caller's thread; an empty function removes it, and so
// does the reset.
void SetShellExecuteObserver(std::function<void(const ShellExecuteCall&)> observer);

// The calls since the last reset or clear, in order.
std::vector<ShellExecuteCall> ShellExecuteCalls();
void ClearShellExecuteCalls();
// Waits until every program started so far has ended (at most
// `timeoutMs`); true when none is left running.
bool WaitForShellPrograms(DWORD timeoutMs);

}  // namespace qvplat::test
