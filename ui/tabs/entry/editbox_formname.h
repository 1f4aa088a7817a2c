// The form-name box of the background-form dialog ("EDT_D047_FormName"):
// an empty name is in range (the form may be chosen later with the browse
// button); a name too long brings the form-name message.
#pragma once

#include "platform/wstring.h"
#include "ui/display/controls/edits/editboxsbcs.h"

namespace Qvpf {

class CEditBox_FormName : public CEditBoxSBCS {
 public:
  using CEditBoxSBCS::CEditBoxSBCS;

  bool IsInRange(const WString& text) override;
  void ShowRangeError() override;
};

}  // namespace Qvpf
