// The insert options combo of the add-inserts dialog ("Before" the first
// page or "After" the listed pages), dimmed through its own
// CCstHandler_InsertOptions while several entries are edited.
#pragma once

#include "ui/display/controls/combos/combobox_withhandler.h"
#include "ui/specialpages/csthandler_insertoptions.h"

namespace Qvpf {

class CComboBox_InsertOptions : public CComboBox_WithHandler<CCstHandler_InsertOptions> {
 public:
  using CComboBox_WithHandler::CComboBox_WithHandler;
};

}  // namespace Qvpf
