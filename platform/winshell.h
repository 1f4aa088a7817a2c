// ShellExecuteW: programs named by a path are started, every other file or
// verb is recorded and not run.
#pragma once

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
// - Any other file, web address or verb is not run: SE_ERR_NOASSOC.
// - Every call is recorded (qvplat::test::ShellExecuteCalls).
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);

namespace qvplat::test {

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

// The calls since the last reset or clear, in order.
std::vector<ShellExecuteCall> ShellExecuteCalls();
void ClearShellExecuteCalls();
// Waits until every program started so far has ended (at most
// `timeoutMs`); true when none is left running.
bool WaitForShellPrograms(DWORD timeoutMs);

}  // namespace qvplat::test
