// The job owner name of the accounting dialog and of the user-details
// pop-up: a multi-byte name cut at its byte limit while typing, refused
// only for characters the device cannot take and for a name of blanks.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editboxmbcs.h"

namespace Qvpf {

class CEditBox_JobOwnerName : public CEditBoxMBCS {
 public:
  using CEditBoxMBCS::CEditBoxMBCS;

  LRESULT OnUpdate(CMsgInfo& message) override;
  bool IsInRange(const WString& text) override;
};

}  // namespace Qvpf
