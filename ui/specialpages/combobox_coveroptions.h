// The covers combo of the add-covers dialog: an ordinary combo box whose
// choice runs through CCstHandler_CoverOptions, which the combo owns.
#pragma once

#include "ui/display/controls/combos/combobox_withhandler.h"
#include "ui/specialpages/csthandler_coveroptions.h"

namespace Qvpf {

class CComboBox_CoverOptions : public CComboBox_WithHandler<CCstHandler_CoverOptions> {
 public:
  using CComboBox_WithHandler::CComboBox_WithHandler;
};

}  // namespace Qvpf
