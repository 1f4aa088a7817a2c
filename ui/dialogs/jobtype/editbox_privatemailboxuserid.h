// The user ID of the private mailbox: the secure-print user ID, followed
// by the private mailbox's passcode box.
#pragma once

#include "ui/dialogs/jobtype/editbox_secureprintuserid.h"

namespace Qvpf {

class CEditBox_PrivateMailboxUserID : public CEditBox_SecurePrintUserID {
 public:
  using CEditBox_SecurePrintUserID::CEditBox_SecurePrintUserID;

 protected:
  const char* PasscodeEditName() const override { return "EDT_D092_SecurePrintPasscode"; }
};

}  // namespace Qvpf
