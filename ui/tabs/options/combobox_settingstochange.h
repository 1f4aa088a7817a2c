// The installable-options dialog's choice of what to change: another
// choice may name other equipment, so the printer's network address is
// forgotten at every change and looked up again.
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_SettingsToChange : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_SettingsToChange() override = default;

  // CBN_SELCHANGE empties "NetworkAddress" before the combo box acts.
  LRESULT OnCommand(CMsgInfo& message) override;
  // The combo box's update, then its content afresh.
  void Update(uint32_t flags, bool valueChanged) override;
};

}  // namespace Qvpf
