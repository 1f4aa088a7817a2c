// The form-folder box of the form dialogs ("EDT_D047_Folder",
// "EDT_D053_Folder"): a path, so multi-byte characters are allowed within
// the feature's byte limit; nothing beyond the multi-byte text box.
#pragma once

#include "ui/display/controls/edits/editboxmbcs.h"

namespace Qvpf {

class CEditBox_FormFolder : public CEditBoxMBCS {
 public:
  using CEditBoxMBCS::CEditBoxMBCS;
};

}  // namespace Qvpf
