/*
 * Sorts a driver's dependent files into description files, their folder and a configuration file,
 * and builds the cache file paths from the result. Both constructors fill the dependent list
 * before Classify derives the rest from it, once. The driver name is fetched later, on first need,
 * and kept.
 */
#include "framework/description/kwlfileinfo.h"

#include <stdexcept>

#include "framework/description/driverfiles.h"
#include "framework/util/driverinfo.h"

namespace Qvpf {

namespace {

constexpr DWORD kTempPathBuffer = 8192;
const WCHAR kFallbackFolder[] = WSTR("C:\\temp\\");

}  // namespace

CKwlFileInfo::CKwlFileInfo(HANDLE printer) : m_printer(printer) {
  try {
    ReadDriverDependentFiles(printer, m_dependent);
    Classify();
  } catch (...) {
    throw std::invalid_argument("CKwlFileInfo");
  }
}

// Marks the name as read, so the printer is not asked for it even when the given name is empty.
CKwlFileInfo::CKwlFileInfo(const std::vector<WString>& dependentFiles, const WString& driverName,
                           HANDLE printer)
    : m_printer(printer), m_dependent(dependentFiles), m_driverName(driverName), m_driverNameRead(true) {
  try {
    Classify();
  } catch (...) {
    throw std::invalid_argument("CKwlFileInfo");
  }
}

void CKwlFileInfo::Classify() {
  // Three passes over the list: text and binary files together, then the
  // ".kwlt" files, then the ".kwls" files.
  struct Pass {
    const WCHAR* first;
    const WCHAR* second;
  };
  static const Pass kPasses[] = {{WSTR(".kwl"), WSTR(".kwlb")}, {WSTR(".kwlt"), nullptr}, {WSTR(".kwls"), nullptr}};
  // The pass order decides which file gets index 0 and so supplies the folder: a list of b.kwls,
  // a.kwl is stored as a.kwl, b.kwls.
  for (const Pass& pass : kPasses) {
    for (const auto& file : m_dependent) {
      if (HasFileExtension(file, pass.first) || (pass.second != nullptr && HasFileExtension(file, pass.second)))
        m_files.push_back(file);
    }
  }
  if (!m_files.empty()) {
    const size_t slash = m_files[0].rfind(WCH('\\'));
    // Keeps the backslash because cache names are appended directly: C:\d\x.kwl gives C:\d\.
    if (slash != WString::npos) m_folder = m_files[0].substr(0, slash + 1);
  }
  m_configFile = FirstPathWithExtension(m_dependent, WSTR(".cfg"));
}

WString CKwlFileInfo::GetFileName(int index) const {
  if (index < 0 || index >= static_cast<int>(m_files.size())) return WString();
  return m_files[index];
}

const WString& CKwlFileInfo::GetDriverName() const {
  if (!m_driverNameRead) {
    m_driverName = GetPrinterDriverName(m_printer);
    // Set after the read, so a read that throws is tried again on the next call.
    m_driverNameRead = true;
  }
  return m_driverName;
}

WString CKwlFileInfo::GetCacheFileBaseName() const {
  try {
    for (const auto& file : m_dependent) {
      if (!HasFileExtension(file, WSTR(".kwlc"))) continue;
      const size_t slash = file.rfind(WCH('\\'));
      if (slash == WString::npos) continue;
      return file.substr(slash + 1);
    }
    return GetDriverName() + WSTR(".kwlc");
  } catch (...) {
    throw std::invalid_argument("getCacheFileName");
  }
}

WString CKwlFileInfo::GetCacheFileName(int location) const {
  const WString base = GetCacheFileBaseName();
  if (location == 0) return m_folder + base;
  if (location == 1) {
    WString folder(kTempPathBuffer, WCH('\0'));
    const DWORD n = GetTempPathW(kTempPathBuffer, folder.data());
    // When the buffer is too small, GetTempPathW returns the size it needs, and the fallback
    // folder is used. Otherwise n is the text's length, and the resize drops the remaining nulls,
    // which would end the path before the file name.
    if (n < kTempPathBuffer) {
      folder.resize(n);
      return folder + base;
    }
  }
  return kFallbackFolder + base;
}

}  // namespace Qvpf
