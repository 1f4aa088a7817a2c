/*
 * Accepts an empty name before the base range check can refuse it, and reports range errors with
 * the feature's own message.
 */
#include "ui/tabs/entry/editbox_formname.h"

#include "framework/message/cstmessages_limits.h"

namespace Qvpf {

bool CEditBox_FormName::IsInRange(const WString& text) {
  return text.empty() || CEditBoxSBCS::IsInRange(text);
}

void CEditBox_FormName::ShowRangeError() {
  CCstMessage_41(m_dataMgr, MessageModule(), m_dialog, GetFeatureName()).Show();
}

}  // namespace Qvpf
