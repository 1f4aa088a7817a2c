// The Basic tab's job-type set-up button ("BTN_T013_JobTypeSetup"): opens
// the dialog of the current job type (the "*Action:" of its "JobType"
// option) and never a property sheet; it is disabled while the job type
// asks for nothing. The secure and sample print dialogs run in the
// job-type command when the job type's customised or pre-configured default
// is current, so that a cancel without a user ID returns the job to normal
// printing.
#pragma once

#include <string>

#include "ui/display/controls/buttons/button_dot.h"

namespace Qvpf {

class CButton_JobType : public CButton_DOT {
 public:
  using CButton_DOT::CButton_DOT;

  void OpenActionDialog(const std::string& dialogName) override;
  DisplayState GetState() override;

 private:
  // The dialog that the current job type's option opens; empty for none.
  std::string CurrentJobTypeDialog();
};

}  // namespace Qvpf
