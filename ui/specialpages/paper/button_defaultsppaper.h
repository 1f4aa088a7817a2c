// The Defaults button of a special-page dialog: the dialog's defaults
// (CUICmd_Default_SP); in a multiple edit the defaults mean "no change";
// while the covers are alike the advanced paper dialog's buttons give the
// other side the same paper.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_DefaultSPPaper : public CButton {
 public:
  using CButton::CButton;

  void RunDefaults() override;
  virtual bool UsesNoChange();
};

}  // namespace Qvpf
