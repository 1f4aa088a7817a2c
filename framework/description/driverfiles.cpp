/*
 * Copies the spooler's run of null-terminated names into a list and picks a path from such a list
 * by extension.
 */
#include "framework/description/driverfiles.h"

#include "framework/util/driverinfo.h"
#include "platform/winspool.h"

namespace Qvpf {

bool ReadDriverDependentFiles(HANDLE printer, std::vector<WString>& files) {
  files.clear();
  if (printer == nullptr) return false;
  CDriverInfo3 info(printer);
  const LPBYTE buffer = info.GetInfo();
  if (buffer == nullptr) return false;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer);
  // An empty string ends the run; a null pointer gives an empty list but still true.
  for (const WCHAR* p = driver->pDependentFiles; p != nullptr && *p != WCH('\0');) {
    WString file(p);
    // Steps past the terminator, and must come before the move, which leaves the size unspecified.
    p += file.size() + 1;
    files.push_back(std::move(file));
  }
  return true;
}

WString FirstPathWithExtension(const std::vector<WString>& paths, const WString& extension) {
  for (const auto& path : paths) {
    if (HasFileExtension(path, extension)) return path;
  }
  return WString();
}

}  // namespace Qvpf
