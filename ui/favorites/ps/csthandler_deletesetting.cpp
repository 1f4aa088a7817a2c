/*
 * Both handlers ask the base rules first and keep their answer for every feature but their own
 * button's. For the button they replace it with the disabled kind when the store has nothing to
 * act on.
 */
#include "ui/favorites/ps/csthandler_deletesetting.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/storage/userregistry.h"
#include "ui/favorites/ps/dspfavoriteinfo.h"

namespace Qvpf {

int32_t CCstHandler_DeleteSetting::GetFeatureConstraintKind(const std::string& feature) {
  const int32_t kind = CCstHandler_Override::GetFeatureConstraintKind(feature);
  if (feature != m_button) return kind;
  WString name;
  if (m_dataMgr->GetOptionWide(kSettingNameKey, name) < 0) name.clear();
  size_t index = 0;
  return !name.empty() && m_names != nullptr && m_names->FindIndex(name, index) ? kind : kFavoriteButtonDisabledKind;
}

int32_t CCstHandler_OpenLoadSetting::GetFeatureConstraintKind(const std::string& feature) {
  const int32_t kind = CCstHandler_Override::GetFeatureConstraintKind(feature);
  if (feature != m_button) return kind;
  HANDLE printer = m_dataMgr->GetPrinterHandle();
  // Without a printer handle the store cannot be asked, so the base rules decide.
  if (printer == nullptr) return kind;
  CFavoriteRegInfo names(printer);
  return names.GetCount() == 0 ? kFavoriteButtonDisabledKind : kind;
}

}  // namespace Qvpf
