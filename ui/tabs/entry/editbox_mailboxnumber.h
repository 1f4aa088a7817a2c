// The mailbox number box ("EDT_D005_MailboxNumber"): digits only, a stored
// 0 shown as an empty box (and an empty box standing for 0), and a digit
// typed past the feature's maximum taken out again at once.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox_value.h"

namespace Qvpf {

class CEditBox_MailBoxNumber : public CEditBox_Value {
 public:
  using CEditBox_Value::CEditBox_Value;

  // "0" shows as an empty box.
  void SetText(const WString& text) override;
  // Empty: valid, read as "0". Any character but a digit: invalid. A
  // number outside the feature's range: invalid, and the text becomes the
  // number without its last digit.
  bool IsInvalidText(WString& text) override;
  // As it is typed: a text that is refused gives way to what remains
  // valid (the number without the digit too many, or the last valid text);
  // a number below the minimum waits for the check on leaving.
  LRESULT OnUpdate(CMsgInfo& message) override;
  void RefreshValue() override;

 private:
  WString m_lastValid;
};

}  // namespace Qvpf
