// The Basic tab's job-type set-up button ("BTN_T013_JobTypeSetup"): opens
// the dialog of its feature's "*Action:" and never a property sheet. The
// secure and sample print dialogs run in the job-type command when the job
// type's customised or pre-configured default is current, so that a
// cancel without a user ID returns the job to normal printing.
#pragma once

#include "ui/display/controls/button_dot.h"

namespace Qvpf {

class CButton_JobType : public CButton_DOT {
 public:
  using CButton_DOT::CButton_DOT;

  void OpenActionDialog(const std::string& dialogName) override;
};

}  // namespace Qvpf
