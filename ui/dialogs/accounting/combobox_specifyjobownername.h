// The accounting dialog's job-owner choice ("CMB_D001_SpecifyJobOwnerName"):
// a change applies without asking and clears the current mode's job-owner
// password.
#pragma once

#include <memory>

#include "ui/dialogs/accounting/csthandler_specifyjobownername_combobox.h"
#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_SpecifyJobOwnerName : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_SpecifyJobOwnerName() override;

  bool Initialize(CToolTip* toolTip) override;

 private:
  std::unique_ptr<CCstHandler_SpecifyJobOwnerName_ComboBox> m_handler;
};

}  // namespace Qvpf
