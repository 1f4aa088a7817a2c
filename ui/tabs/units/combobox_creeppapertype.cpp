/*
 * Keeps "CreepSize" in line with the chosen paper type, after a selection and at each state
 * update.
 */
#include "ui/tabs/units/combobox_creeppapertype.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

bool CComboBox_CreepPaperType::Initialize(CToolTip* toolTip) {
  // The success flags tell a stored size of 0 from a failed read.
  m_normalRead = SUCCEEDED(m_dataMgr->GetOptionInt("NormalPaperCreepSize", m_normalSize));
  m_thickRead = SUCCEEDED(m_dataMgr->GetOptionInt("ThickPaperCreepSize", m_thickSize));
  return CComboBox::Initialize(toolTip);
}

void CComboBox_CreepPaperType::UpdateState() {
  SyncCreepSize();
  UpdateWindowState(nullptr);
}

LRESULT CComboBox_CreepPaperType::OnSelEndOk(CMsgInfo& message) {
  // The base class handles the selection first, so that the sync reads the option just chosen.
  const LRESULT result = CComboBox::OnSelEndOk(message);
  SyncCreepSize();
  return result;
}

void CComboBox_CreepPaperType::SyncCreepSize() {
  if (m_adapter == nullptr) return;
  const std::string current = m_adapter->GetOptionName(m_adapter->GetCurrentIndex());
  if (current == "Normal" && m_normalRead)
    m_dataMgr->SetOptionInt("CreepSize", m_normalSize);
  else if (current == "Thick" && m_thickRead)
    m_dataMgr->SetOptionInt("CreepSize", m_thickSize);
}

}  // namespace Qvpf
