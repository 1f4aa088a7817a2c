// The description file set of one printer driver: the description files
// among the driver's dependent files, the configuration file and the two
// locations of the compiled cache file.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

// Description files are the dependent files whose extension (from the last
// '.', ASCII letters in any case) is ".kwl" or ".kwlb", then ".kwlt", then
// ".kwls", each group in list order. Whether a file is text or binary is
// decided by its content.
class CKwlFileInfo {
 public:
  // The dependent files of the printer's driver (DRIVER_INFO_3W). Throws
  // std::invalid_argument("CKwlFileInfo") when reading the list fails.
  explicit CKwlFileInfo(HANDLE printer);
  // A file set given directly: the driver's dependent files (full paths)
  // and its name (for the cache file name when no ".kwlc" file is listed).
  CKwlFileInfo(const std::vector<WString>& dependentFiles, const WString& driverName,
               HANDLE printer = nullptr);
  virtual ~CKwlFileInfo() = default;

  virtual int GetFileCount() const { return static_cast<int>(m_files.size()); }
  // Empty for an index out of range.
  virtual WString GetFileName(int index) const;
  virtual int GetCacheFileCount() const { return 2; }
  // Location 0: the description folder; 1: the user's temporary folder;
  // any other: "C:\temp\"; each followed by the cache base name.
  virtual WString GetCacheFileName(int location) const;

  // The name part of the first ".kwlc" dependent file whose path holds a
  // '\', else the driver name and ".kwlc". Throws
  // std::invalid_argument("getCacheFileName") when it cannot be made.
  WString GetCacheFileBaseName() const;

  // The part of the first description file's path up to its last '\'.
  const WString& GetFolder() const { return m_folder; }
  // The ".cfg" dependent file; empty when there is none.
  const WString& GetConfigurationFile() const { return m_configFile; }
  const WString& GetDriverName() const;
  HANDLE GetPrinter() const { return m_printer; }
  const std::vector<WString>& DependentFiles() const { return m_dependent; }

 private:
  void Classify();

  std::vector<WString> m_files;
  WString m_folder;
  HANDLE m_printer = nullptr;
  std::vector<WString> m_dependent;
  WString m_configFile;
  mutable WString m_driverName;
  mutable bool m_driverNameRead = false;
};

}  // namespace Qvpf
