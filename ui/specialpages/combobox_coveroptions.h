// The covers combo of the add-covers dialog: an ordinary combo box whose
// choice runs through CCstHandler_CoverOptions, which the combo owns.
#pragma once

#include <memory>

#include "ui/display/controls/combobox.h"
#include "ui/specialpages/csthandler_coveroptions.h"

namespace Qvpf {

class CComboBox_CoverOptions : public CComboBox {
 public:
  using CComboBox::CComboBox;
  // The adapter goes first, since it points at the handler.
  ~CComboBox_CoverOptions() override;

  bool Initialize(CToolTip* toolTip) override;

 private:
  std::unique_ptr<CCstHandler_CoverOptions> m_handler;
};

}  // namespace Qvpf
