/*
 * Starts a new watermark while the list has room and otherwise shows a message. The
 * "IsNewWatermark" flag is written before the base class runs the command, because the editor's
 * Defaults button reads it.
 */
#include "ui/watermark/choice/menuaction_newwm.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "ui/system/systemuiinfo.h"
#include "ui/watermark/watermarkcheck.h"
#include "ui/watermark/watermarklist.h"

namespace Qvpf {

CMenuAction_NewWM::CMenuAction_NewWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                     WORD firstCommandId)
    : CMenuAction(owner, dataMgr, dialog, name, firstCommandId), m_list(CWaterMarkList::GetInstance(dataMgr)) {}

bool CMenuAction_NewWM::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  if (m_list == nullptr) return true;
  // Strictly less, so one place is free for the new entry: with a capacity of 30, a count of 29
  // passes and 30 does not.
  if (m_list->GetCount() < m_list->GetCapacity(m_dataMgr)) {
    m_dataMgr->SetOptionString("IsNewWatermark", "True");
    return CMenuAction::HandleCommand(commandId);
  }
  CCstMessage_29 message(m_dataMgr, WatermarkMessageModule(m_dataMgr), m_dialog, "Watermark",
                         static_cast<int32_t>(m_list->GetUserCapacity(m_dataMgr)));
  message.Show();
  // A full list still means the command was handled.
  return true;
}

UINT CMenuAction_NewWM::GetMenuState() {
  // Without an owner there is no permission to ask for, and the entry keeps its own state.
  const bool mayChange = m_owner == nullptr || m_owner->MayChangeSettings();
  return StateToMenuState(mayChange ? GetDspState() : kDspDisabled);
}

}  // namespace Qvpf
