#include "framework/util/configpath.h"

#include "framework/util/critsec.h"

namespace Qvpf {

namespace {

// The path and its lock live for the process; the lock is made on first use
// so that the path can be asked for during the start of the module.
CCriticalSection2& PathLock() {
  static CCriticalSection2 lock;
  return lock;
}

WString& PathText() {
  static WString path;
  return path;
}

}  // namespace

WString GetConfigurationFilePath() {
  CCriticalSection2Guard guard(PathLock());
  return PathText();
}

void SetConfigurationFilePath(const WString& path) {
  CCriticalSection2Guard guard(PathLock());
  PathText() = path;
}

bool SetConfigurationFilePathOnce(const WString& path) {
  CCriticalSection2Guard guard(PathLock());
  if (!PathText().empty() || path.empty()) return false;
  PathText() = path;
  return true;
}

}  // namespace Qvpf
