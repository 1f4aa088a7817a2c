// The paper of the selected margins entry. An entry that already has a
// paper takes the new one with its margins reset to the defaults, set
// directly and without a question, before the ordinary choice runs.
#pragma once

#include "ui/dialogs/margins/csthandler_printmarginspapersize.h"
#include "ui/display/controls/combos/combobox_withhandler.h"

namespace Qvpf {

class CComboBox_MarginsPaperSize : public CComboBox_WithHandler<CCstHandler_PrintMarginsPaperSize> {
 public:
  using CComboBox_WithHandler::CComboBox_WithHandler;

  LRESULT OnSelEndOk(CMsgInfo& message) override;
};

}  // namespace Qvpf
