// The job owner's password: single-byte characters within the feature's
// limits; an empty password is always accepted.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editboxsbcs.h"

namespace Qvpf {

class CEditBox_JobOwnerNamePassword : public CEditBoxSBCS {
 public:
  using CEditBoxSBCS::CEditBoxSBCS;

  bool IsInRange(const WString& text) override;
};

}  // namespace Qvpf
