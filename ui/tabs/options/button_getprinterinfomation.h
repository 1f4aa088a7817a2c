// The bidirectional-setup dialog's button that reads the installed options
// from the printer: automatic configuration, whose outcome the
// bidirectional setting and "ADCResult" then tell.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_GetprinterInfomation : public CButton {
 public:
  using CButton::CButton;
  ~CButton_GetprinterInfomation() override = default;

  // A click runs the configuration, then the button's own command.
  LRESULT OnCommand(CMsgInfo& message) override;
  // Reading the printer is allowed without permission.
  DisplayState ApplyPermissionState(DisplayState state) override { return state; }
};

// One run of automatic configuration that reports its outcome, for the
// dialog window of `control`.
void RunReportedConfiguration(HWND dialog, IDataMgr* dataMgr);

}  // namespace Qvpf
