// The passcode of secure print and the private mailbox
// ("SecurePrintPasscode"): single-byte characters, cut at the byte limit
// while typing, and at least the minimum passcode length when the box is
// in use. A greyed box (no user ID) is not checked.
#pragma once

#include <string>

#include "ui/display/controls/edits/editboxsbcs.h"

namespace Qvpf {

class CEditBox_SecurePrintPasscode : public CEditBoxSBCS {
 public:
  using CEditBoxSBCS::CEditBoxSBCS;

  bool Validate() override;
  LRESULT OnUpdate(CMsgInfo& message) override;
  // Greyed, with its title, while "SecurePrintUserID" is empty.
  void UpdateState() override;
  // Message 55 with the minimum passcode length.
  void ShowRangeError() override;

 private:
  // The fewest characters the box takes: the larger of the feature's
  // "*MinLength:" and the printer's minimum passcode digits.
  int MinimumLength();
};

}  // namespace Qvpf
