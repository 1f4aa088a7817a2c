#include "platform/wstring.h"
#include "ui/dialogs/jobtype/editbox_secureprintpasscode.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "ui/display/commands/jobtypecheck.h"

namespace Qvpf {
namespace {

bool IsUserIdEmpty(IDataMgr* dataMgr) {
  WString user;
  return FAILED(dataMgr->GetOptionWide("SecurePrintUserID", user)) || user.empty();
}

}  // namespace

bool CEditBox_SecurePrintPasscode::Validate() {
  // Without a user ID the box is greyed and its passcode empty: nothing to
  // check.
  if (IsUserIdEmpty(m_dataMgr)) return true;
  if (!CEditBoxSBCS::Validate()) return false;
  if (m_adapter == nullptr || m_adapter->GetState() != kDspNormal) return true;
  const WString text = GetText();
  if (IsInRange(text) && static_cast<int64_t>(text.size()) >= MinimumLength()) return true;
  ShowRangeErrorGuarded();
  SetFocus(m_controlWindow);
  if (KeepsRefusedText(text, MinimumLength())) {
    KeepRefusedText(text);
  } else {
    SetText(GetLastAccepted());
  }
  return false;
}

void CEditBox_SecurePrintPasscode::UpdateState() {
  CEditBoxSBCS::UpdateState();
  // A refresh must not bring back a passcode box that the empty user ID
  // greyed.
  if (!IsUserIdEmpty(m_dataMgr)) return;
  if (m_controlWindow != nullptr) EnableWindow(m_controlWindow, FALSE);
  if (m_titleWindow != nullptr) EnableWindow(m_titleWindow, FALSE);
}

LRESULT CEditBox_SecurePrintPasscode::OnUpdate(CMsgInfo& message) {
  FitToByteLimit();
  return CEditBox::OnUpdate(message);
}

int CEditBox_SecurePrintPasscode::MinimumLength() {
  const int digits = GetMinPasscodeDigits(m_dataMgr);
  const int length = m_adapter != nullptr ? static_cast<int>(m_adapter->GetMinLength()) : 0;
  return std::max(digits, length);
}

void CEditBox_SecurePrintPasscode::ShowRangeError() {
  // The message names the limit that refused the text: the feature's own
  // "*MinLength:" as well as the printer's minimum number of digits.
  CCstMessage_55(m_dataMgr, MessageModule(), m_dialog).ShowWithArgs(GetFeatureName(), MinimumLength());
}

}  // namespace Qvpf
