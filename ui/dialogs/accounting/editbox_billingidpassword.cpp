/*
 * Checks the stored password, not the text on screen, and on failure shows the message, returns
 * the focus and puts back the last accepted text.
 */
#include "platform/wstring.h"
#include "ui/dialogs/accounting/editbox_billingidpassword.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "ui/dialogs/accounting/popupfields.h"
#include "ui/display/commands/jobtypecheck.h"

namespace Qvpf {

bool CEditBox_BillingIDPassword::Validate() {
  if (m_adapter == nullptr || m_adapter->GetState() != kDspNormal) return true;
  WString stored;
  if (!ReadAccountingText(m_dataMgr, GetFeatureName(), stored)) stored.clear();
  const int minimum = GetMinPasscodeDigits(m_dataMgr);
  // An unreadable value counts as length 0: a minimum of 4 refuses it, a minimum of 0 lets it
  // pass.
  if (static_cast<int64_t>(stored.size()) >= minimum) return true;
  CCstMessage_55(m_dataMgr, MessageModule(), m_dialog).ShowWithArgs(GetFeatureName(), minimum);
  SetFocus(m_controlWindow);
  SetText(GetLastAccepted());
  return false;
}

}  // namespace Qvpf
