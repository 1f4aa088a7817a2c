/*
 * Lets the base initialize the combo, then replaces its adapter with one over the combo's own
 * handler.
 */
#include "ui/dialogs/accounting/combobox_specifyjobownername.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/createdspinfo.h"

namespace Qvpf {

// Members are destroyed after this body, so the adapter made with m_handler's raw pointer has to
// go first.
CComboBox_SpecifyJobOwnerName::~CComboBox_SpecifyJobOwnerName() { SetDspInfo(nullptr); }

bool CComboBox_SpecifyJobOwnerName::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  if (!CComboBox::Initialize(toolTip)) return false;
  // With no handler to wrap, the base's adapter stays.
  if (m_dataMgr->GetCstHandler() == nullptr) return true;
  m_handler = std::make_unique<CCstHandler_SpecifyJobOwnerName_ComboBox>(m_dataMgr);
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  SetDspInfo(CreateDspInfo(m_dataMgr, feature, m_handler.get()));
  return true;
}

}  // namespace Qvpf
