// The Basic tab's job-type combo box ("CMB_T013_JobType"): sample print
// makes one set to check before the rest are printed, so it is refused
// while "Copies" is 1, with message 106; "JobType" keeps its option.
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_JobType : public CComboBox {
 public:
  using CComboBox::CComboBox;

  LRESULT OnSelEndOk(CMsgInfo& message) override;
};

}  // namespace Qvpf
