/*
 * Checks a password's length against the adapter's limits; without an adapter no text passes, not
 * even an empty one.
 */
#include "ui/dialogs/accounting/editbox_jobownernamepassword.h"

namespace Qvpf {

bool CEditBox_JobOwnerNamePassword::IsInRange(const WString& text) {
  if (m_adapter == nullptr || !IsValidInput(text)) return false;
  const auto length = static_cast<int64_t>(text.size());
  return length <= m_adapter->GetMaxLength() && (text.empty() || length >= m_adapter->GetMinLength());
}

}  // namespace Qvpf
