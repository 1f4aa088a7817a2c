/*
 * Runs the same checked-text flow as the multi-byte box around its own m_lastAccepted, but passes
 * true to the character checker and answers a refusal with message 54.
 */
#include "ui/display/controls/edits/editboxsbcs.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"

namespace Qvpf {

bool CEditBoxSBCS::Validate() { return ValidateCheckedText(m_lastAccepted); }

LRESULT CEditBoxSBCS::OnPageActivate(CMsgInfo& message) { return ActivateCheckedText(message, m_lastAccepted); }

LRESULT CEditBoxSBCS::OnKillFocus(CMsgInfo& message) { return CommitCheckedText(message, m_lastAccepted); }

// A box without a checker accepts any text here.
bool CEditBoxSBCS::IsValidInput(const WString& text) {
  return m_checker == nullptr || m_checker->CheckString(text, true);
}

void CEditBoxSBCS::ShowRangeError() {
  CCstMessage_54 message(m_dataMgr, MessageModule(), m_dialog, GetFeatureName());
  message.Show();
}

}  // namespace Qvpf
