// The Defaults button of the Layout tab: its defaults follow the tab's
// rule (MakeLayoutDefaultsCommand), which leaves the settings kept outside
// the driver alone for the PostScript and PCL page description languages.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_DefaultLayoutWatermark : public CButton {
 public:
  using CButton::CButton;
  ~CButton_DefaultLayoutWatermark() override = default;

  void RunDefaults() override;
};

}  // namespace Qvpf
