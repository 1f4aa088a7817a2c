// The name under which a stored or mailbox document is kept
// ("RetrieveDocName" and its kin): cut at the byte limit while typing; a
// refused name brings the name message of the ID boxes.
#pragma once

#include "ui/display/controls/edits/editboxmbcs_userid.h"

namespace Qvpf {

class CEditBoxMBCS_DocName : public CEditBoxMBCS_UserID {
 public:
  using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;

  LRESULT OnUpdate(CMsgInfo& message) override;
};

}  // namespace Qvpf
