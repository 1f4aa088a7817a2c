// The name box of the favorite save dialog ("CMB_D058_SaveSettingName"): the
// list offers the user favorites, the edit part takes a new name. A typed
// name is cut to the name's byte limit as it is typed; leaving the box
// checks it against the character rules. The dialog's OK refuses a
// built-in name, a stored one and a new one when the store is full.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/combos/editcombobox_favorite.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

class CEditComboBox_Favoriate_PCLQDN : public CEditComboBox_Favorite {
 public:
  CEditComboBox_Favoriate_PCLQDN(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);

  bool Initialize(CToolTip* toolTip) override;
  // The name check, then the refusals of the save (messages 24, 57, 29);
  // true without permission or while the box is not in its normal state.
  bool Validate() override;
  // Proposes the shown favorite's name (none for a built-in one).
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // The title, the edit part's limit and the character rules.
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  LRESULT OnSelEndOk(CMsgInfo& message) override;
  // The typed text to the adapter, cut to the byte limit.
  LRESULT OnEditUpdate(CMsgInfo& message) override;
  // A good name is written; a bad one is refused (message 24) and undone.
  LRESULT OnEditKillFocus(CMsgInfo& message) override;
  DWORD GetNameByteLimit() override;
  DWORD GetNameMinLength() override;

  // The store's refusal of a name as the new favorite's, with its message
  // shown; true when the name may be saved.
  bool CheckNewName(const WString& text);

 private:
  // Cuts the name to the byte limit at a whole character; true when cut.
  bool CutName(WString& text);

  WString m_resourceModule;
  WString m_lastGood;
  CUICmd_Favorite m_store;
};

}  // namespace Qvpf
