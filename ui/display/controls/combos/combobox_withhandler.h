// A combo box whose choices run through a constraint handler of its own,
// made in its initialisation over the sheet's handler and owned by the
// combo: the base of the special pages' covers and insert options combos
// and of the print margins' paper-size combo.
#pragma once

#include <memory>
#include <string>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

template <class Handler>
class CComboBox_WithHandler : public CComboBox {
 public:
  using CComboBox::CComboBox;
  // The adapter goes first, since it points at the handler.
  ~CComboBox_WithHandler() override { SetDspInfo(nullptr); }

  bool Initialize(CToolTip* toolTip) override {
    if (m_adapter != nullptr) return true;
    if (!CComboBox::Initialize(toolTip)) return false;
    m_handler.reset();
    // Without the sheet's constraint handler there is nothing to wrap.
    if (m_dataMgr->GetCstHandler() != nullptr) m_handler = std::make_unique<Handler>(m_dataMgr);
    std::string feature;
    if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
    SetDspInfo(CreateDspInfo(m_dataMgr, feature, m_handler.get()));
    return true;
  }

 private:
  std::unique_ptr<Handler> m_handler;
};

}  // namespace Qvpf
