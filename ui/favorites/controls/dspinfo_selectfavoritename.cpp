/*
 * Offers the store's favorite names as combo options and selects the one equal to the current
 * favorite's name. ReadValue searches m_options, so the list has to be filled before a name can be
 * found.
 */
#include "platform/wstring.h"
#include "ui/favorites/controls/dspinfo_selectfavoritename.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/favorites/controls/favoritecurrent.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

CDspInfo_SelectFavoriteName::CDspInfo_SelectFavoriteName(IDataMgr* dataMgr, CUICmd_Favorite* store)
    : CDspInfo_Select(dataMgr, nullptr), m_store(store) {}

bool CDspInfo_SelectFavoriteName::CollectOptions(std::vector<OptionEntry>& options) {
  if (m_store == nullptr) return false;
  for (WString& name : m_store->ReadNames()) options.push_back({std::string(), std::move(name), kDspNormal});
  return true;
}

bool CDspInfo_SelectFavoriteName::UpdateOptionStates() { return RebuildOptions(); }

void CDspInfo_SelectFavoriteName::FillOptions() {
  ClearOptions();
  RebuildOptions();
}

bool CDspInfo_SelectFavoriteName::ReadValue() {
  const WString name = ReadCurrentFavoriteName(m_dataMgr);
  // Index 0 is also the fallback: with A, B, C listed and C current the loop stops at 2, while an
  // unknown name or an empty list gives 0.
  unsigned index = 0;
  for (unsigned i = 0; i < m_options.size(); ++i) {
    if (m_options[i].displayName == name) {
      index = i;
      break;
    }
  }
  if (index == m_current) return false;
  m_current = index;
  return true;
}

}  // namespace Qvpf
