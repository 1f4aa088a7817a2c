/*
 * Supplies the list entries from the store's user favorites; without a store, collecting fails and
 * adds nothing.
 */
#include "platform/wstring.h"
#include "ui/favorites/controls/dspinfo_savesettings_editcombobox.h"

#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

CDspInfo_SaveSettings_EditComboBox::CDspInfo_SaveSettings_EditComboBox(IDataMgr* dataMgr, CUICmd_Favorite* store)
    : CDspInfo_SelectText(dataMgr, nullptr), m_store(store) {}

bool CDspInfo_SaveSettings_EditComboBox::CollectOptions(std::vector<OptionEntry>& options) {
  if (m_store == nullptr) return false;
  // The keyword stays empty, so an entry is identified by its display name alone.
  for (WString& name : m_store->GetUserNames()) options.push_back({std::string(), std::move(name), kDspNormal});
  return true;
}

bool CDspInfo_SaveSettings_EditComboBox::UpdateOptionStates() { return RebuildOptions(); }

// Clearing first makes the rebuild start from an empty list, unlike UpdateOptionStates, which
// keeps the existing entries for it.
void CDspInfo_SaveSettings_EditComboBox::FillOptions() {
  ClearOptions();
  RebuildOptions();
}

}  // namespace Qvpf
