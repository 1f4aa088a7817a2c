// A text box whose text must pass the device's character check
// (multi-byte characters allowed) and the feature's length limits. A refused text
// brings message 24 and then the last accepted text back: the feature's
// value when the page was activated, or the last text that passed.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox.h"

namespace Qvpf {

class CEditBoxMBCS : public CEditBox {
 public:
  using CEditBox::CEditBox;

  bool Validate() override;
  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnKillFocus(CMsgInfo& message) override;
  bool IsValidInput(const WString& text) override;
  void ShowRangeError() override;

  // Drops trailing characters until the text fits the feature's maximum
  // length in bytes of the feature set's code page.
  void TruncateToLimit(WString& text);

  const WString& GetLastAccepted() const { return m_lastAccepted; }

 private:
  WString m_lastAccepted;
};

}  // namespace Qvpf
