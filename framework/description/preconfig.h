// Pre-configuration from the driver's configuration file (".cfg", an INI
// file): an administrator fixes an option ("enforced"), changes a default
// ("default"), or hides, dims or shows a feature ("display"). CPreConfigInfo
// reads these settings into three maps and turns them into a short
// description text of "*Feature:" blocks with a new "*DefaultOption:" and
// "PreConfig_" constraint arrays, which the loader parses as the last
// description file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class CPreConfigInfo {
 public:
  // Reads the configuration at once. A null path stands for the driver's
  // dependent file with the extension ".cfg"; the section is named after
  // the printer's driver.
  CPreConfigInfo(HANDLE printer, const WCHAR* configPath);
  // The same with the configuration file and the driver name given (an
  // empty path: no configuration file).
  CPreConfigInfo(HANDLE printer, const WString& configPath, const WString& driverName);
  virtual ~CPreConfigInfo() = default;

  // Writes the generated text into a new file of the temporary folder
  // (prefix "KWL") and gives its path; false when there is nothing to write
  // or the file could not be written completely.
  virtual bool WriteGeneratedDescription(WString& path);
  // The option kept for a feature (exact name); false when there is none.
  virtual bool GetEnforcedOption(const std::string& feature, std::string& option);
  virtual bool GetDefaultOption(const std::string& feature, std::string& option);

  // True when the display state of the feature is exactly "SHOW".
  bool IsDisplayed(const std::string& feature) const;
  // True when the data manager's current option of the feature, the given
  // option and the pre-configured default (enforced) option are all equal.
  // TDataMgr is the data-manager facade (GetOptionString(feature, out
  // option) -> HRESULT).
  template <class TDataMgr>
  bool IsDefaultCurrent(const std::string& feature, const std::string& option, TDataMgr* dataMgr) const {
    return IsCurrent(m_default, feature, option, dataMgr);
  }
  template <class TDataMgr>
  bool IsEnforcedCurrent(const std::string& feature, const std::string& option, TDataMgr* dataMgr) const {
    return IsCurrent(m_enforced, feature, option, dataMgr);
  }

  // The generated description text (empty when there is nothing to write).
  std::string BuildGeneratedText() const;

  const std::map<std::string, std::string>& DisplayMap() const { return m_display; }
  const std::map<std::string, std::string>& DefaultMap() const { return m_default; }
  const std::map<std::string, std::string>& EnforcedMap() const { return m_enforced; }
  // Configuration lines refused because their option text would break the
  // generated description, one message each.
  const std::vector<std::string>& Refused() const { return m_refused; }

  // The section name for a driver name: UTF-8, with ' ', '/' and '-' as '_'.
  static std::string SectionName(const WString& driverName);

 private:
  void Read(const WString& configPath, const WString& driverName);
  void AcceptLine(const std::string& line);

  template <class TDataMgr>
  static bool IsCurrent(const std::map<std::string, std::string>& map, const std::string& feature,
                        const std::string& option, TDataMgr* dataMgr) {
    if (dataMgr == nullptr) return false;
    std::string current;
    if (dataMgr->GetOptionString(feature, current) != S_OK) return false;
    auto it = map.find(feature);
    return it != map.end() && option == it->second && option == current;
  }

  std::map<std::string, std::string> m_display;
  std::map<std::string, std::string> m_default;
  std::map<std::string, std::string> m_enforced;
  std::vector<std::string> m_refused;
};

}  // namespace Qvpf
