/*
 * Cuts the text after each update and switches the password controls by what is left of it.
 */
#include "ui/dialogs/accounting/editbox_billingid.h"

#include "ui/display/controls/blanktext.h"

namespace Qvpf {

LRESULT CEditBox_BillingID::OnUpdate(CMsgInfo& message) {
  CEditBox::OnUpdate(message);
  const WString text = FitToByteLimit();
  EnablePassword(!text.empty());
  return 1;
}

bool CEditBox_BillingID::IsInRange(const WString& text) {
  return IsValidInput(text) && !IsUnicodeBlankText(text);
}

void CEditBox_BillingID::EnablePassword(bool enable) {
  HWND box = FindLayoutItemWindow(m_dataMgr, m_dialog, PasswordEditName(), "Resource");
  HWND title = FindLayoutItemWindow(m_dataMgr, m_dialog, PasswordEditName(), "Title");
  // Both windows are found before either is changed, so box and title never differ because one is
  // missing.
  if (box == nullptr || title == nullptr) return;
  EnableWindow(box, enable ? TRUE : FALSE);
  EnableWindow(title, enable ? TRUE : FALSE);
}

}  // namespace Qvpf
