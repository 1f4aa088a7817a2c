// The Basic tab's copies box ("SPN_T013_Copies"): a spin box of its own
// class that behaves exactly as the framework's spin box, step, text test
// and range message included.
#pragma once

#include "platform/wstring.h"
#include "ui/display/controls/edits/spineditbox.h"

namespace Qvpf {

class CSpinEditBox_Copies : public CSpinEditBox {
 public:
  using CSpinEditBox::CSpinEditBox;

  LRESULT OnDeltaPos(CMsgInfo& message) override { return CSpinEditBox::OnDeltaPos(message); }
  bool IsInvalidText(WString& text) override { return CSpinEditBox::IsInvalidText(text); }
  void ShowRangeError() override { CSpinEditBox::ShowRangeError(); }
};

}  // namespace Qvpf
