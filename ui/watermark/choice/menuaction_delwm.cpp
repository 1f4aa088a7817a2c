/*
 * Deletes the watermark named by "wmName" after a confirmation, and works out when the menu entry
 * may be chosen. Both parts read the name afresh, so they follow the current setting.
 */
#include "platform/wstring.h"
#include "ui/watermark/choice/menuaction_delwm.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "ui/system/systemuiinfo.h"
#include "ui/watermark/watermarkcheck.h"
#include "ui/watermark/watermarklist.h"

namespace Qvpf {

CMenuAction_DelWM::CMenuAction_DelWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                     WORD firstCommandId)
    : CMenuAction(owner, dataMgr, dialog, name, firstCommandId), m_list(CWaterMarkList::GetInstance(dataMgr)) {}

bool CMenuAction_DelWM::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  CCstMessage_36 message(m_dataMgr, WatermarkMessageModule(m_dataMgr), m_dialog, "wmName");
  // Declining still counts as handling the command, hence true with nothing deleted.
  if (message.Show() != IDOK) return true;
  WString name;
  if (FAILED(m_dataMgr->GetOptionWide("wmName", name))) name.clear();
  return m_list != nullptr && SUCCEEDED(m_list->DeleteWatermark(m_dataMgr, name));
}

UINT CMenuAction_DelWM::GetMenuState() {
  DisplayState state = GetDspState();
  WString name;
  if (FAILED(m_dataMgr->GetOptionWide("wmName", name))) name.clear();
  // A hidden entry is left out of this test, so a predefined watermark does not turn it into a
  // visible disabled one.
  if (state != kDspDisabled && state != kDspHidden && m_list != nullptr && m_list->IsPredefined(name))
    state = kDspDisabled;
  // Comes last and overrides every earlier state, hidden included. Without an owner the state
  // stands.
  if (m_owner != nullptr && !m_owner->MayChangeSettings()) state = kDspDisabled;
  return StateToMenuState(state);
}

}  // namespace Qvpf
