/*
 * Builds the combo's display info around its own constraint handler, or around none when the sheet
 * has no handler.
 */
#include "ui/specialpages/combobox_coveroptions.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/createdspinfo.h"

namespace Qvpf {

// The display info was created with a raw pointer to m_handler, so it is dropped while the handler
// still exists.
CComboBox_CoverOptions::~CComboBox_CoverOptions() { SetDspInfo(nullptr); }

bool CComboBox_CoverOptions::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  if (!CComboBox::Initialize(toolTip)) return false;
  m_handler.reset();
  // Without the sheet's constraint handler there is nothing to wrap.
  if (m_dataMgr->GetCstHandler() != nullptr) m_handler = std::make_unique<CCstHandler_CoverOptions>(m_dataMgr);
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  SetDspInfo(CreateDspInfo(m_dataMgr, feature, m_handler.get()));
  return true;
}

}  // namespace Qvpf
