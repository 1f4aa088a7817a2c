// The poster and booklet dialog's sheets-per-subset box: a number past the
// fold-and-staple limit asks whether finishing and folding are to be
// turned off; No puts the former number back in the box and the settings.
#pragma once

#include "ui/display/controls/edits/spineditbox.h"

namespace Qvpf {

class CSpinEditBox_SheetsPerSubsets : public CSpinEditBox {
 public:
  using CSpinEditBox::CSpinEditBox;
  // The commit's answer.
  LRESULT OnKillFocus(CMsgInfo& message) override;
};

}  // namespace Qvpf
