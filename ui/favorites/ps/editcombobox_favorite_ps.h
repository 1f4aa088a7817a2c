// The name box of the PostScript save setting dialog
// ("CMB_D018_SaveSettingName"): the list holds the stored setting names
// (at most as many as the dialog may store) and ends with the display name
// of the box's first option, which stands for no stored name; the edit
// part takes a new name. The chosen or typed name is "SettingName", which
// the dialog's save and load use.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/combos/editcombobox_favorite.h"
#include "ui/display/controls/keptobject.h"

namespace Qvpf {

class CFavoriteRegInfo;
class CFavoriteUIInfo;

class CEditComboBox_Favorite_PS : public CEditComboBox_Favorite, public CKeptObject {
 public:
  const void* GetKeptObject() const override { return m_names; }
  // `names` and `limits` belong to the dialog's creator context.
  CEditComboBox_Favorite_PS(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                            CFavoriteRegInfo* names, CFavoriteUIInfo* limits);

  // A good name becomes "SettingName"; a bad one is refused (message 24).
  bool Validate() override;
  // Validate when the box holds a text.
  bool ValidateOnApply() override;
  // The list is rebuilt while the dialog's refill flag is set.
  uint32_t GetChangeFlags() override;
  void Update(uint32_t flags, bool valueChanged) override;
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  void RefreshValue() override {}
  void DrawItemText(DRAWITEMSTRUCT& item) override;
  LRESULT OnSelEndOk(CMsgInfo& message) override;
  LRESULT OnEditUpdate(CMsgInfo& message) override;
  LRESULT OnEditKillFocus(CMsgInfo& message) override;
  // The save box starts without a name.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // Alt+D stays in the box while its name is refused.
  LRESULT EditSubclassProc(CMsgInfo& message) override;
  DWORD GetNameByteLimit() override;
  DWORD GetNameMinLength() override;

  // The list entry of a name: its place among the stored names, else the
  // last entry.
  LRESULT EntryOf(const WString& name);

 protected:
  // Selects an entry and makes its name "SettingName" (empty for the last).
  void SelectEntry(LRESULT entry);
  WString SettingName();
  // The text that stands for no stored name.
  WString NoNameText();
  // The message of a refused name: a blank one, or one of the wrong length.
  void ShowNameRefusal(const WString& text);

  CFavoriteRegInfo* m_names;
  CFavoriteUIInfo* m_limits;
  WString m_resourceModule;
  size_t m_listedNames = 0;
};

}  // namespace Qvpf
