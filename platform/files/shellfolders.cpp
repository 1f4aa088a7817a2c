// The shell's folder creation (SHCreateDirectoryExW) and the old existence
// test of files (OpenFile with OF_EXIST), over the layer's own file
// functions.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winfile.h"
#include "platform/winshell.h"
#include "platform/winstring.h"
#include "platform/winsync.h"
#include "platform/winsys.h"

namespace qvplat {
namespace {

// Creates folders for shell callers and answers whether a file exists, both by way of the layer's
// file functions. SHCreateDirectoryExW checks the path's form, then walks it from the root and
// makes the folders that are missing; OpenFile resolves a name, opens the file briefly and closes
// it again. The two share one locked state through which tests inject a creation failure and read
// back the names OpenFile was given. The lock covers only that state and is released before file
// functions run.
struct ShellFolderState {
  std::mutex lock;
  // Zero means no injected failure.
  int createFailure = 0;
  std::vector<std::string> openFileCalls;
};
ShellFolderState& ShellFolders() {
  static ShellFolderState state;
  return state;
}

// Initialised for its side effect: the hook is registered during static initialisation, and the
// function-local state is built on first use, so initialisation order doesn't matter.
[[maybe_unused]] const bool kShellFoldersRegistered = [] {
  RegisterReset([] {
    ShellFolderState& state = ShellFolders();
    std::lock_guard<std::mutex> guard(state.lock);
    state.createFailure = 0;
    state.openFileCalls.clear();
  });
  return true;
}();

bool IsFolderSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "X:\..." or "\\server\share\...".
bool IsAbsoluteShellPath(const std::u16string& path) {
  if (path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
      path[1] == u':' && IsFolderSeparator(path[2]))
    return true;
  return path.size() >= 3 && IsFolderSeparator(path[0]) && IsFolderSeparator(path[1]);
}

// Sets the last error to the same code it returns, on success too, so the two agree.
int AnswerShellCreate(int error) {
  SetLastError(static_cast<DWORD>(error));
  return error;
}

// The index just past the root of an absolute path ("C:\" or
// "\\server\share\"), where creation starts.
size_t ShellRootLength(const std::u16string& path) {
  if (path[1] == u':') return 3;
  size_t at = 2;
  for (int parts = 0; parts < 2 && at < path.size(); ++parts) {
    while (at < path.size() && !IsFolderSeparator(path[at])) ++at;
    if (at < path.size()) ++at;
  }
  return at;
}

}  // namespace

namespace test {

void SetShCreateDirectoryFailure(int error) {
  ShellFolderState& state = ShellFolders();
  std::lock_guard<std::mutex> guard(state.lock);
  state.createFailure = error;
}

std::vector<std::string> OpenFileCalls() {
  ShellFolderState& state = ShellFolders();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.openFileCalls;
}

}  // namespace test
}  // namespace qvplat

int SHCreateDirectoryExW(HWND, LPCWSTR pszPath, const SECURITY_ATTRIBUTES*) {
  {
    qvplat::ShellFolderState& state = qvplat::ShellFolders();
    std::lock_guard<std::mutex> guard(state.lock);
    // Tested before the path, so an injected failure wins even over a null path.
    if (state.createFailure != 0) return qvplat::AnswerShellCreate(state.createFailure);
  }
  if (pszPath == nullptr) return qvplat::AnswerShellCreate(ERROR_BAD_PATHNAME);
  std::u16string path(pszPath);
  if (path.size() >= MAX_PATH) return qvplat::AnswerShellCreate(ERROR_FILENAME_EXCED_RANGE);
  if (!qvplat::IsAbsoluteShellPath(path)) return qvplat::AnswerShellCreate(ERROR_BAD_PATHNAME);
  while (path.size() > 3 && qvplat::IsFolderSeparator(path.back())) path.pop_back();

  const DWORD existing = GetFileAttributesW(path.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES) {
    return qvplat::AnswerShellCreate((existing & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_ALREADY_EXISTS
                                                                                  : ERROR_FILE_EXISTS);
  }
  // Each missing folder from the root down.
  for (size_t at = qvplat::ShellRootLength(path); at <= path.size(); ++at) {
    if (at != path.size() && !qvplat::IsFolderSeparator(path[at])) continue;
    const std::u16string folder = path.substr(0, at);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      // A file stands where a parent folder is needed.
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return qvplat::AnswerShellCreate(ERROR_PATH_NOT_FOUND);
      continue;
    }
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_ALREADY_EXISTS) continue;  // made meanwhile by someone else
      return qvplat::AnswerShellCreate(static_cast<int>(error));
    }
  }
  return qvplat::AnswerShellCreate(ERROR_SUCCESS);
}

// Supports only OF_EXIST. The 1 returned on success is a mere marker, not an open handle.
HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle) {
  if (lpReOpenBuff == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  std::memset(lpReOpenBuff, 0, sizeof(OFSTRUCT));
  lpReOpenBuff->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
  auto fail = [lpReOpenBuff](DWORD error) {
    lpReOpenBuff->nErrCode = static_cast<WORD>(error);
    SetLastError(error);
    return HFILE_ERROR;
  };
  if (lpFileName == nullptr) return fail(ERROR_INVALID_PARAMETER);
  {
    qvplat::ShellFolderState& state = qvplat::ShellFolders();
    std::lock_guard<std::mutex> guard(state.lock);
    // Recorded before the style check, so calls with a refused style are listed too, but null
    // names are not.
    state.openFileCalls.emplace_back(lpFileName);
  }
  if (uStyle != OF_EXIST) return fail(ERROR_INVALID_PARAMETER);
  const std::u16string wide = qvplat::AnsiToWide(lpFileName, CP_ACP);
  WCHAR full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  // A length of MAX_PATH or more means the buffer was too small and holds no usable path.
  if (length == 0 || length >= MAX_PATH) return fail(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
  const std::string ansiFull = qvplat::WideToAnsi(full, CP_ACP);
  // A longer name is cut in szPathName; the earlier memset supplies its terminator. The checks
  // below use the uncut wide path.
  const size_t kept = ansiFull.size() < OFS_MAXPATHNAME ? ansiFull.size() : OFS_MAXPATHNAME - 1;
  std::memcpy(lpReOpenBuff->szPathName, ansiFull.data(), kept);
  const DWORD attributes = GetFileAttributesW(full);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return fail(ERROR_ACCESS_DENIED);
  // Sharing read, write and delete lets the test succeed beside handles already open for those
  // accesses.
  HANDLE file = CreateFileW(full, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());
  CloseHandle(file);
  SetLastError(ERROR_SUCCESS);
  return 1;
}
