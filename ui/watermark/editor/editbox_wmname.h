// The name and text boxes of the watermark editor ("EDT_D026_wmName",
// "EDT_D026_wmText"): every character is taken over as it is typed, also
// one that the printer's code page cannot encode; only the feature's length
// limits and the rule that a text is not blanks alone are checked, on
// leaving the box and on OK.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editboxmbcs.h"

namespace Qvpf {

class CEditBox_WmName : public CEditBoxMBCS {
 public:
  using CEditBoxMBCS::CEditBoxMBCS;

  // The typed text written at once; the undo buffer emptied.
  LRESULT OnUpdate(CMsgInfo& message) override;
  // The length limits; a text that is not empty must not be white space
  // only.
  bool IsInRange(const WString& text) override;
  bool IsValidInput(const WString&) override { return true; }
  void ShowRangeError() override;
};

}  // namespace Qvpf
