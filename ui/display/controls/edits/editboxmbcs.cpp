/*
 * Supplies the multi-byte character check and its message to the checked-text routines of the base
 * class. Activation, leaving and validation pass them the same m_lastAccepted, so they share one
 * text to fall back on.
 */
#include "ui/display/controls/edits/editboxmbcs.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/rules/settingsqueries.h"

namespace Qvpf {

bool CEditBoxMBCS::Validate() { return ValidateCheckedText(m_lastAccepted); }

LRESULT CEditBoxMBCS::OnPageActivate(CMsgInfo& message) { return ActivateCheckedText(message, m_lastAccepted); }

LRESULT CEditBoxMBCS::OnKillFocus(CMsgInfo& message) { return CommitCheckedText(message, m_lastAccepted); }

// Without a checker, any text passes here.
bool CEditBoxMBCS::IsValidInput(const WString& text) {
  return m_checker == nullptr || m_checker->CheckString(text, false);
}

void CEditBoxMBCS::ShowRangeError() {
  CCstMessage_24 message(m_dataMgr, MessageModule(), m_dialog, GetFeatureName());
  message.Show();
}

void CEditBoxMBCS::TruncateToLimit(WString& text) {
  if (m_adapter == nullptr) return;
  // A negative maximum counts as 0; cast directly to DWORD, -1 would become 4294967295 and lift
  // the limit.
  TruncateWideToByteLimit(text, GetFeatureSetCodePage(m_dataMgr->GetDeviceModelMgr()),
                          static_cast<DWORD>(std::max(m_adapter->GetMaxLength(), 0)));
}

}  // namespace Qvpf
