/*
 * Binds the radio group, then installs an adapter working through a handler the group owns; once
 * an adapter is present, later calls change nothing.
 */
#include "ui/tabs/profile/radiobuttons_profilesettings.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

bool CRadioButtons_ProFileSettings::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  if (!CRadioButtons::Initialize(toolTip)) return false;
  m_handler = std::make_unique<CCstHandler_ProFile_RadioButtons>(m_dataMgr->GetCstHandler(), m_dataMgr, m_dialog);
  InstallProfileAdapter(*this, m_handler.get());
  return true;
}

}  // namespace Qvpf
