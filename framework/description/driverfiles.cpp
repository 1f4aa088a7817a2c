#include "framework/description/driverfiles.h"

#include <memory>

#include "platform/winspool.h"

namespace Qvpf {

namespace {

// The driver information of one level in a buffer of the size the spooler
// asks for; null when it cannot be read.
std::unique_ptr<BYTE[]> ReadDriverInfo(HANDLE printer, DWORD level) {
  if (printer == nullptr) return nullptr;
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed);
  if (needed == 0) return nullptr;
  std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
  if (!GetPrinterDriverW(printer, nullptr, level, buffer.get(), needed, &needed)) return nullptr;
  return buffer;
}

WCHAR FoldAscii(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

}  // namespace

bool ReadDriverDependentFiles(HANDLE printer, std::vector<std::u16string>& files) {
  files.clear();
  std::unique_ptr<BYTE[]> buffer = ReadDriverInfo(printer, 3);
  if (!buffer) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.get());
  for (const WCHAR* p = info->pDependentFiles; p != nullptr && *p != u'\0';) {
    std::u16string file(p);
    p += file.size() + 1;
    files.push_back(std::move(file));
  }
  return true;
}

std::u16string ReadDriverName(HANDLE printer) {
  std::unique_ptr<BYTE[]> buffer = ReadDriverInfo(printer, 1);
  if (!buffer) return std::u16string();
  const auto* info = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.get());
  return info->pName ? std::u16string(info->pName) : std::u16string();
}

bool PathHasExtension(const std::u16string& path, const std::u16string& extension) {
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos) return false;
  if (path.size() - dot != extension.size()) return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    if (FoldAscii(path[dot + i]) != FoldAscii(extension[i])) return false;
  }
  return true;
}

std::u16string FirstPathWithExtension(const std::vector<std::u16string>& paths, const std::u16string& extension) {
  for (const auto& path : paths) {
    if (PathHasExtension(path, extension)) return path;
  }
  return std::u16string();
}

}  // namespace Qvpf
