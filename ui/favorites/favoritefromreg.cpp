/*
 * Forwards reads and deletions of one named favorite to a store object, either the caller's or one
 * built on demand.
 */
#include "ui/favorites/favoritefromreg.h"

#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

CFavoriteFromReg::CFavoriteFromReg(const WString& name, IDataMgr* dataMgr, CUICmd_Favorite* store)
    : m_name(name), m_dataMgr(dataMgr), m_store(store) {}

CFavoriteFromReg::~CFavoriteFromReg() = default;

CUICmd_Favorite& CFavoriteFromReg::Store() {
  if (m_store != nullptr) return *m_store;
  // Kept for later calls, so they share one store; a deletion can also be the call that builds it.
  if (!m_ownStore) m_ownStore = std::make_unique<CUICmd_Favorite>(m_dataMgr);
  return *m_ownStore;
}

bool CFavoriteFromReg::GetValue(const std::string& feature, WString& value) {
  bool fromDefault = true;
  if (Store().ReadValue(m_name, feature, value, fromDefault)) return true;
  value.clear();
  return false;
}

void CFavoriteFromReg::DeleteValue(const std::string& feature) { Store().DeleteStoredValue(m_name, feature); }

}  // namespace Qvpf
