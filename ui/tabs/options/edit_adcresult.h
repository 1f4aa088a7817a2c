// The read-only outcome of automatic configuration on the bidirectional
// setup page: emptied at every visit, so that it only ever tells the
// outcome of a run made on this visit.
#pragma once

#include "ui/display/controls/edits/editbox.h"

namespace Qvpf {

class CEdit_ADCResult : public CEditBox {
 public:
  using CEditBox::CEditBox;
  ~CEdit_ADCResult() override = default;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  // A text the printer's answer fills keeps its state without permission.
  DisplayState ApplyPermissionState(DisplayState state) override { return state; }
};

}  // namespace Qvpf
