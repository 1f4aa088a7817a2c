#include "ui/tabs/entry/editbox_mailboxnumber.h"

#include "framework/util/strutil.h"

namespace Qvpf {

void CEditBox_MailBoxNumber::SetText(const WString& text) {
  CEditBox_Value::SetText(text == WSTR("0") ? WString() : text);
}

bool CEditBox_MailBoxNumber::IsInvalidText(WString& text) {
  if (text.empty()) {
    text = WSTR("0");
    return false;
  }
  if (text.find_first_not_of(WSTR("0123456789")) != WString::npos) return true;
  int32_t number = 0;
  if (!ParseEditInteger(text, number)) {
    // More digits than 32 bits hold: above any maximum.
    text.pop_back();
    return true;
  }
  const int32_t stored = FromDisplay(number);
  if (m_adapter != nullptr && stored >= m_adapter->GetMinValue() && stored <= m_adapter->GetMaxValue()) return false;
  text = Utf8ToWide(std::to_string(number / 10));
  return true;
}

LRESULT CEditBox_MailBoxNumber::OnUpdate(CMsgInfo&) {
  const WString typed = GetText();
  WString text = typed;
  // A number still below the minimum may be the start of a valid one: it is
  // left to the check on leaving.
  int32_t number = 0;
  const bool belowMinimum = ParseEditInteger(typed, number) && m_adapter != nullptr &&
                            FromDisplay(number) < m_adapter->GetMinValue();
  if (belowMinimum || !IsInvalidText(text)) {
    m_lastValid = typed;
    return 1;
  }
  // Setting the text sends EN_UPDATE again, with a valid text then.
  SetText(text != typed ? text : m_lastValid);
  return 1;
}

void CEditBox_MailBoxNumber::RefreshValue() {
  CEditBox_Value::RefreshValue();
  m_lastValid = GetText();
}

}  // namespace Qvpf
