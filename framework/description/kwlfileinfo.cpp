#include "framework/description/kwlfileinfo.h"

#include <stdexcept>

#include "framework/description/driverfiles.h"
#include "framework/util/driverinfo.h"

namespace Qvpf {

namespace {

constexpr DWORD kTempPathBuffer = 8192;
const char16_t kFallbackFolder[] = u"C:\\temp\\";

}  // namespace

CKwlFileInfo::CKwlFileInfo(HANDLE printer) : m_printer(printer) {
  try {
    ReadDriverDependentFiles(printer, m_dependent);
    Classify();
  } catch (...) {
    throw std::invalid_argument("CKwlFileInfo");
  }
}

CKwlFileInfo::CKwlFileInfo(const std::vector<std::u16string>& dependentFiles, const std::u16string& driverName,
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
    const char16_t* first;
    const char16_t* second;
  };
  static const Pass kPasses[] = {{u".kwl", u".kwlb"}, {u".kwlt", nullptr}, {u".kwls", nullptr}};
  for (const Pass& pass : kPasses) {
    for (const auto& file : m_dependent) {
      if (HasFileExtension(file, pass.first) || (pass.second != nullptr && HasFileExtension(file, pass.second)))
        m_files.push_back(file);
    }
  }
  if (!m_files.empty()) {
    const size_t slash = m_files[0].rfind(u'\\');
    if (slash != std::u16string::npos) m_folder = m_files[0].substr(0, slash + 1);
  }
  m_configFile = FirstPathWithExtension(m_dependent, u".cfg");
}

std::u16string CKwlFileInfo::GetFileName(int index) const {
  if (index < 0 || index >= static_cast<int>(m_files.size())) return std::u16string();
  return m_files[index];
}

const std::u16string& CKwlFileInfo::GetDriverName() const {
  if (!m_driverNameRead) {
    m_driverName = GetPrinterDriverName(m_printer);
    m_driverNameRead = true;
  }
  return m_driverName;
}

std::u16string CKwlFileInfo::GetCacheFileBaseName() const {
  try {
    for (const auto& file : m_dependent) {
      if (!HasFileExtension(file, u".kwlc")) continue;
      const size_t slash = file.rfind(u'\\');
      if (slash == std::u16string::npos) continue;
      return file.substr(slash + 1);
    }
    return GetDriverName() + u".kwlc";
  } catch (...) {
    throw std::invalid_argument("getCacheFileName");
  }
}

std::u16string CKwlFileInfo::GetCacheFileName(int location) const {
  const std::u16string base = GetCacheFileBaseName();
  if (location == 0) return m_folder + base;
  if (location == 1) {
    std::u16string folder(kTempPathBuffer, u'\0');
    const DWORD n = GetTempPathW(kTempPathBuffer, folder.data());
    if (n < kTempPathBuffer) {
      folder.resize(n);
      return folder + base;
    }
  }
  return kFallbackFolder + base;
}

}  // namespace Qvpf
