// The accounting dialog's accounting-system combo
// ("CMB_D001_AccountingSystem"): "UseTool" is offered only with feature
// set "QV" and the accounting component installed; a stored "UseTool"
// that cannot be used becomes "None" as soon as the combo starts.
#pragma once

#include <memory>

#include "ui/dialogs/accounting/csthandler_accountingsystem.h"
#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_AccountingSystem : public CComboBox {
 public:
  using CComboBox::CComboBox;
  // The adapter goes first: it holds the handler.
  ~CComboBox_AccountingSystem() override;

  bool Initialize(CToolTip* toolTip) override;

 private:
  std::unique_ptr<CCstHandler_AccountingSystem> m_handler;
};

}  // namespace Qvpf
