// The Defaults button of the colour tab ("BTN_T011_Defaults"): as the
// profile page's, the picked profile files are forgotten before the tab's
// features go back to their defaults.
#pragma once

#include "ui/tabs/profile/button_defaultprofile.h"

namespace Qvpf {

class CButton_DefaultColor : public CButton_DefaultProFile {
 public:
  using CButton_DefaultProFile::CButton_DefaultProFile;
};

}  // namespace Qvpf
