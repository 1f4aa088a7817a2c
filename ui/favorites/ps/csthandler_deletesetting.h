// The rules of the favorites buttons of the PostScript driver: the delete
// button of the save and load dialogs is disabled (kind 8) while
// "SettingName" names no stored setting; the tab's load button while the
// printer has no stored setting. Other features keep the sheet's rules.
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"
#include "platform/win32.h"

namespace Qvpf {

class CFavoriteRegInfo;
class IDataMgr;

inline constexpr int32_t kFavoriteButtonDisabledKind = 8;

class CCstHandler_DeleteSetting : public CCstHandler_Override {
 public:
  CCstHandler_DeleteSetting(ICstHandler* base, IDataMgr* dataMgr, CFavoriteRegInfo* names, std::string button)
      : CCstHandler_Override(base), m_dataMgr(dataMgr), m_names(names), m_button(std::move(button)) {}

  int32_t GetFeatureConstraintKind(const std::string& feature) override;

 private:
  IDataMgr* m_dataMgr;
  CFavoriteRegInfo* m_names;
  std::string m_button;
};

class CCstHandler_OpenLoadSetting : public CCstHandler_Override {
 public:
  CCstHandler_OpenLoadSetting(ICstHandler* base, IDataMgr* dataMgr, std::string button)
      : CCstHandler_Override(base), m_dataMgr(dataMgr), m_button(std::move(button)) {}

  int32_t GetFeatureConstraintKind(const std::string& feature) override;

 private:
  IDataMgr* m_dataMgr;
  std::string m_button;
};

}  // namespace Qvpf
