/*
 * Binds an entry dialog's OK button to an adapter that works with the button's own handler.
 */
#include "ui/display/controls/buttons/button_entryok.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/texts/tooltip.h"

namespace Qvpf {

bool CButton_EntryOk::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  // The handler comes first because the adapter gets only a raw pointer to it; m_handler keeps it
  // alive.
  m_handler = MakeHandler(feature);
  m_adapter = CreateDspInfo(m_dataMgr, feature, m_handler.get());
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  if (!IsAvailable()) {
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  return true;
}

}  // namespace Qvpf
