// The billing ID: a multi-byte ID cut at its byte limit while typing; its
// password box and title are usable only while there is a billing ID. The
// stored billing password stays when the ID is emptied: it is the user's
// value, and comes back into use with an ID.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editboxmbcs_userid.h"

namespace Qvpf {

class CEditBox_BillingID : public CEditBoxMBCS_UserID {
 public:
  using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;

  LRESULT OnUpdate(CMsgInfo& message) override;
  // As the job owner's: the character check and not blank.
  bool IsInRange(const WString& text) override;

 protected:
  // The layout name of the password box that follows the billing ID.
  virtual const char* PasswordEditName() const { return "EDT_D001_BillingIDPassword"; }
  // Enables the password box and its title when both exist.
  void EnablePassword(bool enable);
};

}  // namespace Qvpf
