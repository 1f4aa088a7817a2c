#include "framework/util/driverinfo.h"

#include <cstring>

namespace Qvpf {

CDriverInfo::CDriverInfo(HANDLE printer, DWORD level) { Load(printer, level); }

CDriverInfo::~CDriverInfo() { Release(); }

LPBYTE CDriverInfo::GetInfo() { return m_buffer.get(); }

void CDriverInfo::Load(HANDLE printer, DWORD level) {
  Release();
  DWORD needed = 0;
  // The size query: the spooler reports the size with a failure.
  if (GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed) || needed == 0) return;
  std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
  DWORD again = 0;
  if (!GetPrinterDriverW(printer, nullptr, level, buffer.get(), needed, &again)) return;
  m_buffer = std::move(buffer);
  m_size = needed;
}

void CDriverInfo::Release() {
  m_buffer.reset();
  m_size = 0;
}

namespace {

// The dependent-file list of a level-3 buffer as a range of UTF-16 units
// inside the buffer; false when there is none or it does not lie inside.
bool DependentFileList(CDriverInfo& info, const WCHAR** begin, const WCHAR** end) {
  LPBYTE buffer = info.GetInfo();
  if (buffer == nullptr || info.GetSize() < sizeof(DRIVER_INFO_3W)) return false;
  DRIVER_INFO_3W fixed;
  std::memcpy(&fixed, buffer, sizeof(fixed));
  const auto* list = reinterpret_cast<const BYTE*>(fixed.pDependentFiles);
  if (list == nullptr || list < buffer || list >= buffer + info.GetSize()) return false;
  size_t units = static_cast<size_t>(buffer + info.GetSize() - list) / sizeof(WCHAR);
  *begin = reinterpret_cast<const WCHAR*>(list);
  *end = *begin + units;
  return true;
}

WCHAR FoldAscii(WCHAR c) { return c >= WCH('A') && c <= WCH('Z') ? static_cast<WCHAR>(c - WCH('A') + WCH('a')) : c; }

}  // namespace

WString GetPrinterDriverName(HANDLE printer) {
  CDriverInfo1 info(printer);
  LPBYTE buffer = info.GetInfo();
  if (buffer == nullptr) return WString();
  const auto* level1 = reinterpret_cast<const DRIVER_INFO_1W*>(buffer);
  return level1->pName ? WString(level1->pName) : WString();
}

WString FindDependentFile(HANDLE printer, const WString& extension) {
  CDriverInfo3 info(printer);
  const WCHAR* p = nullptr;
  const WCHAR* end = nullptr;
  if (!DependentFileList(info, &p, &end)) return WString();
  // Entries end with a NUL each; an empty entry ends the list. The walk
  // never leaves the buffer.
  while (p < end && *p != 0) {
    const WCHAR* start = p;
    while (p < end && *p != 0) ++p;
    WString entry(start, p);
    if (HasFileExtension(entry, extension)) return entry;
    if (p < end) ++p;
  }
  return WString();
}

bool HasFileExtension(const WString& path, const WString& extension) {
  size_t dot = path.rfind(WCH('.'));
  if (dot == WString::npos) return false;
  if (path.size() - dot != extension.size()) return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    if (FoldAscii(path[dot + i]) != FoldAscii(extension[i])) return false;
  }
  return true;
}

}  // namespace Qvpf
