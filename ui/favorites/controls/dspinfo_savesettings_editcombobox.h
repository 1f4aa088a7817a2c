// The adapter of the save dialog's name box: the user favorites in their
// stored order as the list (empty keywords, the names as display names),
// and the typed name as the text.
#pragma once

#include <vector>

#include "ui/display/adapters/dspinfo_selecttext.h"

namespace Qvpf {

class CUICmd_Favorite;

class CDspInfo_SaveSettings_EditComboBox : public CDspInfo_SelectText {
 public:
  // `store` (not owned) outlives the adapter.
  CDspInfo_SaveSettings_EditComboBox(IDataMgr* dataMgr, CUICmd_Favorite* store);

  // Refills the list when the user favorites differ from it.
  bool UpdateOptionStates() override;
  bool CollectOptions(std::vector<OptionEntry>& options) override;
  virtual void FillOptions();

 private:
  CUICmd_Favorite* m_store;
};

}  // namespace Qvpf
