// The user ID of secure print, sample print and the public mailbox
// ("SecurePrintUserID"). Its length is measured in bytes of the feature
// set's code page: a text over the limit is cut at once while typing, never
// refused. A user ID of blanks is refused. Without a user ID there is no
// passcode either: clearing the ID empties "SecurePrintPasscode" and greys
// the dialog's passcode box and its title.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editboxmbcs_userid.h"

namespace Qvpf {

class CEditBox_SecurePrintUserID : public CEditBoxMBCS_UserID {
 public:
  using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;

  // The character check, at most "*MaxLength:" bytes, empty or at least
  // "*MinLength:" characters, not blank.
  bool IsInRange(const WString& text) override;
  LRESULT OnUpdate(CMsgInfo& message) override;

 protected:
  // The layout name of the passcode box that follows this user ID.
  virtual const char* PasscodeEditName() const { return "EDT_D002_SecurePrintPasscode"; }
};

}  // namespace Qvpf
