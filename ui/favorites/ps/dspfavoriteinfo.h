// What the PostScript save and load setting dialogs hand their controls as
// the creator context: the names stored in the printer's "Favorite" key
// (CFavoriteRegInfo) and the limits of the name box (CFavoriteUIInfo).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/datamgr/idatamgr.h"
#include "framework/storage/userregistry.h"
#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

class CFavoriteUIInfo {
 public:
  // The limits from "SettingName" ("*MaxLength:", "*MinLength:", 0 when
  // missing) and the number of "SettingNameSelect" options less one (the
  // last entry of the name list stands for no stored name).
  CFavoriteUIInfo(IDataMgr* dataMgr, int32_t nameItemId);
  virtual ~CFavoriteUIInfo() = default;

  virtual int32_t GetNameItemId() { return m_nameItemId; }
  virtual int32_t GetMaxLength() { return m_maxLength; }
  virtual int32_t GetMinLength() { return m_minLength; }
  virtual size_t GetMaxCount() { return m_maxCount; }
  virtual bool NeedsRefill() { return m_refill; }
  virtual void SetNeedsRefill(bool refill) { m_refill = refill; }

 private:
  int32_t m_nameItemId;
  int32_t m_maxLength = 0;
  int32_t m_minLength = 0;
  size_t m_maxCount = 0;
  bool m_refill = true;
};

class CDspFavoriteInfo {
 public:
  CDspFavoriteInfo(IDataMgr* dataMgr, HANDLE printer, int32_t nameItemId)
      : m_reg(std::make_unique<CFavoriteRegInfo>(printer)),
        m_ui(std::make_unique<CFavoriteUIInfo>(dataMgr, nameItemId)) {}
  virtual ~CDspFavoriteInfo() = default;

  CFavoriteRegInfo* Reg() { return m_reg.get(); }
  CFavoriteUIInfo* UI() { return m_ui.get(); }

 private:
  std::unique_ptr<CFavoriteRegInfo> m_reg;
  std::unique_ptr<CFavoriteUIInfo> m_ui;
};

// The names of the dialogs' data keys and features.
inline constexpr char kSettingNameKey[] = "SettingName";
inline constexpr char kSettingNameSelect[] = "SettingNameSelect";
// The settings occasion of a named setting: the stores under "SettingName".
inline constexpr int32_t kFavoriteOccasion = 5;

// Sets "SettingName"; the empty name through the string setter, since the
// wide one refuses an empty text and would leave the old name in place.
inline HRESULT SetSettingName(IDataMgr* dataMgr, const WString& name) {
  return name.empty() ? dataMgr->SetOptionString(kSettingNameKey, "") : dataMgr->SetOptionWide(kSettingNameKey, name);
}

}  // namespace Qvpf
