// The Defaults button of the Paper/Output, Basic and General tabs: for the
// PostScript, PCL and "KTVN" page description languages the defaults leave
// the settings kept outside the driver alone; for every other language
// they are the plain defaults. For "PCL", "QDN" and "KTVN" the settings no
// longer belong to the named favorite they were loaded from.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_DefaultPaperOutput : public CButton {
 public:
  using CButton::CButton;
  ~CButton_DefaultPaperOutput() override = default;

  void RunDefaults() override;
};

}  // namespace Qvpf
