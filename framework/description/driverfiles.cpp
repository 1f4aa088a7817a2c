#include "framework/description/driverfiles.h"

#include "framework/util/driverinfo.h"
#include "platform/winspool.h"

namespace Qvpf {

bool ReadDriverDependentFiles(HANDLE printer, std::vector<std::u16string>& files) {
  files.clear();
  if (printer == nullptr) return false;
  CDriverInfo3 info(printer);
  const LPBYTE buffer = info.GetInfo();
  if (buffer == nullptr) return false;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer);
  for (const WCHAR* p = driver->pDependentFiles; p != nullptr && *p != u'\0';) {
    std::u16string file(p);
    p += file.size() + 1;
    files.push_back(std::move(file));
  }
  return true;
}

std::u16string FirstPathWithExtension(const std::vector<std::u16string>& paths, const std::u16string& extension) {
  for (const auto& path : paths) {
    if (HasFileExtension(path, extension)) return path;
  }
  return std::u16string();
}

}  // namespace Qvpf
