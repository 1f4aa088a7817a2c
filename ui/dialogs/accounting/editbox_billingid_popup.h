// The user-details pop-up's billing ID ("EDT_D030_BillingID_Popup"): masked
// with the job owner's flag; while the pop-up requires the billing ID, OK
// and the billing password need one.
#pragma once

#include "ui/dialogs/accounting/editbox_billingid.h"

namespace Qvpf {

class CEditBox_BillingID_Popup : public CEditBox_BillingID {
 public:
  using CEditBox_BillingID::CEditBox_BillingID;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnUpdate(CMsgInfo& message) override;

 protected:
  const char* PasswordEditName() const override { return "EDT_D030_BillingIDPassword_Popup"; }
};

}  // namespace Qvpf
