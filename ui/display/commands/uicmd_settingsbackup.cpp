/*
 * Execute takes the snapshot and Restore applies it; both answer 1 even when there is no data
 * manager.
 */
#include "ui/display/commands/uicmd_settingsbackup.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

int32_t CUICmd_SettingsBackup::Execute() {
  m_saved = m_dataMgr != nullptr ? m_dataMgr->CreateSettingsMap() : nullptr;
  return 1;
}

int32_t CUICmd_SettingsBackup::Restore() {
  if (m_dataMgr != nullptr && m_saved != nullptr) m_dataMgr->ApplySettingsMap(*m_saved);
  return 1;
}

}  // namespace Qvpf
