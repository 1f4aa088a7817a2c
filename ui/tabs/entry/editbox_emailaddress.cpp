/*
 * Moves the focus to one dialog item on apply and treats that item as a Cancel button while it has
 * the focus.
 */
#include "ui/tabs/entry/editbox_emailaddress.h"

namespace Qvpf {

bool CEditBox_EmailAddress::ValidateOnApply() {
  SetFocus(GetDlgItem(m_dialog, kEmailApplyFocusItem));
  return true;
}

bool CEditBox_EmailAddress::IsCancelButtonFocused() {
  HWND focus = GetFocus();
  // The null test matters: with no focus and no such item, both handles would be null and compare
  // equal.
  if (focus != nullptr && focus == GetDlgItem(m_dialog, kEmailApplyFocusItem)) return true;
  return CEditBox_EntryWithOk::IsCancelButtonFocused();
}

}  // namespace Qvpf
