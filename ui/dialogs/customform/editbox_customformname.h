// The name edit of the custom forms dialog: "CustomFormName" follows every
// keystroke, an edit made with the focus in the box marks the form as
// changed ("SaveCustomForm" "Enable"), and a name must not be empty nor
// begin with a blank or a backslash (message 96), besides the length and
// character rules of the multibyte edit.
#pragma once

#include "platform/wstring.h"
#include "ui/display/controls/edits/editboxmbcs.h"

namespace Qvpf {

// The custom-form name rule beyond length and characters.
bool IsAcceptableFormName(const WString& name);

class CEditBox_CustomFormName : public CEditBoxMBCS {
 public:
  using CEditBoxMBCS::CEditBoxMBCS;

  LRESULT OnCommand(CMsgInfo& message) override;
  // The delete-key handling first.
  LRESULT SubclassProc(CMsgInfo& message) override;
  LRESULT OnUpdate(CMsgInfo& message) override;
  bool IsInRange(const WString& text) override;
  void ShowRangeError() override;
};

}  // namespace Qvpf
