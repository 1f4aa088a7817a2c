// A multi-byte text box for an ID or a name that the device shows (user
// ID, billing ID, document name): a refused text brings the name message
// (05, with the feature's display name), or the length message (24) on the
// multifunction devices ("pfsst_DeviceType" "MF").
#pragma once

#include "ui/display/controls/edits/editboxmbcs.h"

namespace Qvpf {

class CEditBoxMBCS_UserID : public CEditBoxMBCS {
 public:
  using CEditBoxMBCS::CEditBoxMBCS;

  void ShowRangeError() override;
};

}  // namespace Qvpf
