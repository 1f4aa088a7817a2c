#include "ui/dialogs/jobtype/editbox_secureprintuserid.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/blanktext.h"

namespace Qvpf {

bool CEditBox_SecurePrintUserID::IsInRange(const WString& text) {
  if (m_adapter == nullptr || !IsValidInput(text)) return false;
  if (ByteLength(text) > m_adapter->GetMaxLength()) return false;
  if (!text.empty() && static_cast<int64_t>(text.size()) < m_adapter->GetMinLength()) return false;
  return !IsUnicodeBlankText(text);
}

LRESULT CEditBox_SecurePrintUserID::OnUpdate(CMsgInfo& message) {
  CEditBox::OnUpdate(message);
  const bool empty = FitToByteLimit().empty();
  if (empty) m_dataMgr->SetOptionString("SecurePrintPasscode", "");
  // Dialogs without a passcode (sample print, public mailbox) have neither
  // window; the passcode is cleared all the same.
  for (const char* attribute : {"Resource", "Title"}) {
    if (HWND window = FindLayoutItemWindow(m_dataMgr, m_dialog, PasscodeEditName(), attribute))
      EnableWindow(window, empty ? FALSE : TRUE);
  }
  return 1;
}

}  // namespace Qvpf
