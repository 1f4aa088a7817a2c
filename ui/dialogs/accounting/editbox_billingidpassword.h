// The billing ID's password: when the box is in use, the stored value must
// have at least the minimum passcode length (message 55).
#pragma once

#include "ui/display/controls/edits/editboxsbcs.h"

namespace Qvpf {

class CEditBox_BillingIDPassword : public CEditBoxSBCS {
 public:
  using CEditBoxSBCS::CEditBoxSBCS;

  bool Validate() override;
};

}  // namespace Qvpf
