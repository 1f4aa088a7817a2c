// The user-details pop-up's job owner name ("EDT_D030_JobOwnerName_Popup"):
// masked when the mode hides the job owner; while the pop-up requires the
// job owner and no account ID identifies the account, OK needs a name.
#pragma once

#include "ui/dialogs/accounting/editbox_jobownername.h"

namespace Qvpf {

class CEditBox_JobOwnerName_Popup : public CEditBox_JobOwnerName {
 public:
  using CEditBox_JobOwnerName::CEditBox_JobOwnerName;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnUpdate(CMsgInfo& message) override;
};

}  // namespace Qvpf
