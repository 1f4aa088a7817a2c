// The e-mail address box of the job-notice dialog ("EDT_D027_EMailAddress"):
// OK only while an address is entered; leaving the dialog puts the focus on
// its item 3604, which counts as a Cancel-like button for the box's check.
#pragma once

#include "ui/tabs/entry/editbox_entrywithok.h"

namespace Qvpf {

// The dialog item that takes the focus when the dialog is applied.
inline constexpr int32_t kEmailApplyFocusItem = 3604;

class CEditBox_EmailAddress : public CEditBox_EntryWithOk {
 public:
  CEditBox_EmailAddress(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
      : CEditBox_EntryWithOk(owner, dataMgr, dialog, name, "BTN_D027_OK") {}

  // The focus to item 3604; true.
  bool ValidateOnApply() override;
  // The focus on item 3604, or the base rule.
  bool IsCancelButtonFocused() override;
};

}  // namespace Qvpf
