// The adapter of the favorites combo on the tabs: its options are the
// printer's favorites (built-in and the user's) in their stored order, each
// with an empty keyword and the favorite's name; the current one follows
// "FavoriteCurrentSelName".
#pragma once

#include <string>
#include <vector>

#include "ui/display/adapters/dspinfo_select.h"

namespace Qvpf {

class CUICmd_Favorite;

class CDspInfo_SelectFavoriteName : public CDspInfo_Select {
 public:
  // `store` (not owned) is the combo's own and outlives the adapter.
  CDspInfo_SelectFavoriteName(IDataMgr* dataMgr, CUICmd_Favorite* store);

  // Refills the list when the stored names differ from it.
  bool UpdateOptionStates() override;
  // The favorite "FavoriteCurrentSelName" names (the description's default
  // favorite when it is empty, which is then written there); the first
  // entry when it is not stored.
  bool ReadValue() override;
  // The stored names, in their order.
  bool CollectOptions(std::vector<OptionEntry>& options) override;
  // Replaces the list with the stored names.
  virtual void FillOptions();

 private:
  CUICmd_Favorite* m_store;
};

}  // namespace Qvpf
