/*
 * Lets the base take each update first, then cuts the text; the range check works on the text it
 * is given.
 */
#include "ui/dialogs/accounting/editbox_jobownername.h"

#include "ui/display/controls/blanktext.h"

namespace Qvpf {

LRESULT CEditBox_JobOwnerName::OnUpdate(CMsgInfo& message) {
  CEditBox::OnUpdate(message);
  FitToByteLimit();
  return 1;
}

bool CEditBox_JobOwnerName::IsInRange(const WString& text) {
  return IsValidInput(text) && !IsUnicodeBlankText(text);
}

}  // namespace Qvpf
