// Folders for the process's user alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/internal.h"
#include "platform/qvplat.h"
#include "platform/win32.h"

namespace {

// Creates folders and files that belong to the effective user, and reports as the platform does,
// with a BOOL and the last error. Both entry points map the path with HostPath, open the result
// without following a final link, and judge type and owner on the open descriptor. Failures leave
// through FailWith.
BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

DWORD ErrorOf(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
      return ERROR_INVALID_NAME;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

}  // namespace

namespace qvplat {

BOOL CreateOwnerOnlyDirectoryW(LPCWSTR lpPathName) {
  if (lpPathName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  if (*lpPathName == 0) return FailWith(ERROR_PATH_NOT_FOUND);
  const std::string host = HostPath(lpPathName);
  if (host.empty()) return FailWith(ERROR_INVALID_NAME);

  // EEXIST is no failure here. `created` later decides whether the mode is repaired to 0700 or
  // merely checked.
  bool created = mkdir(host.c_str(), 0700) == 0;
  if (!created && errno != EEXIST) return FailWith(ErrorOf(errno));

  // Every check is made on the folder actually opened, never through a
  // link, so nothing can be swapped in between the checks.
  const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) return FailWith(ERROR_ACCESS_DENIED);
    // O_DIRECTORY with O_NOFOLLOW can report a link as ENOTDIR instead of ELOOP, so lstat tells
    // the two apart.
    if (err == ENOTDIR) {
      struct stat st;
      // A link to something that is no folder is still a link.
      if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
      return FailWith(ERROR_DIRECTORY);
    }
    return FailWith(ErrorOf(err));
  }
  struct stat st;
  BOOL ok = TRUE;
  DWORD error = ERROR_SUCCESS;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    ok = FALSE;
    error = ERROR_DIRECTORY;
  } else if (st.st_uid != geteuid()) {
    ok = FALSE;
    error = ERROR_ACCESS_DENIED;
  } else if (created) {
    // The creation mask may have taken bits the owner needs.
    if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
      ok = FALSE;
      error = ERROR_ACCESS_DENIED;
    }
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    // An existing folder keeps its mode: 0755 passes, while 0775 has the group write bit and is
    // refused.
    ok = FALSE;
    error = ERROR_ACCESS_DENIED;
  }
  close(fd);
  if (!ok) return FailWith(error);
  // TRUE with ERROR_ALREADY_EXISTS tells the caller that the folder was there before.
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return TRUE;
}

BOOL CreateOwnerOnlyFileW(LPCWSTR lpFileName) {
  if (lpFileName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  if (*lpFileName == 0) return FailWith(ERROR_PATH_NOT_FOUND);
  const std::string host = HostPath(lpFileName);
  if (host.empty()) return FailWith(ERROR_INVALID_NAME);
  // O_TRUNC is left out so that a file of another owner keeps its content; truncation waits for
  // the checks. O_NONBLOCK keeps a FIFO without a reader from blocking the open.
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) return FailWith(ERROR_ACCESS_DENIED);
    return FailWith(ErrorOf(err));
  }
  struct stat st;
  BOOL ok = TRUE;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    ok = FALSE;
  } else if (fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0) {
    ok = FALSE;
  }
  close(fd);
  if (!ok) return FailWith(ERROR_ACCESS_DENIED);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace qvplat
