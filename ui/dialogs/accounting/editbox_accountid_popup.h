// The user-details pop-up's account ID ("EDT_D030_AccountID_Popup"):
// masked when the mode hides the account ID.
#pragma once

#include "ui/display/controls/edits/editboxsbcs.h"

namespace Qvpf {

class CEditBox_AccountID_Popup : public CEditBoxSBCS {
 public:
  using CEditBoxSBCS::CEditBoxSBCS;

  LRESULT OnPageActivate(CMsgInfo& message) override;
};

}  // namespace Qvpf
