/*
 * Sets "IsNewWatermark" before the base class runs the command, because the editor's Defaults
 * button reads it.
 */
#include "ui/watermark/choice/menuaction_editwm.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

bool CMenuAction_EditWM::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  m_dataMgr->SetOptionString("IsNewWatermark", "False");
  return CMenuAction::HandleCommand(commandId);
}

}  // namespace Qvpf
