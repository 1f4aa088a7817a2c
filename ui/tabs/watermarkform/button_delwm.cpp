#include "platform/wstring.h"
#include "ui/tabs/watermarkform/button_delwm.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "ui/display/msginfo.h"
#include "ui/watermark/watermarkcheck.h"
#include "ui/watermark/watermarklist.h"
#include "ui/watermark/wmsettings.h"

namespace Qvpf {

CButton_DelWM::CButton_DelWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& displayName)
    : CButton(owner, dataMgr, dialog, name, displayName), m_list(CWaterMarkList::GetInstance(dataMgr)) {}

void CButton_DelWM::ApplyState(DisplayState state, HWND window) {
  if (state != kDspDisabled && state != kDspHidden && m_list != nullptr) {
    WString name;
    // "None" (no name) has nothing to delete: the question would name no
    // watermark and the list refuse it.
    if (!ReadWideSetting(m_dataMgr, "wmName", name) || name.empty() || m_list->IsPredefined(name))
      state = kDspDisabled;
  }
  CButton::ApplyState(state, window);
}

LRESULT CButton_DelWM::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  LRESULT result = 1;
  CCstMessage_36 question(m_dataMgr, WatermarkMessageModule(m_dataMgr), m_dialog, "wmName");
  if (question.Show() == IDOK) {
    WString name;
    if (!ReadWideSetting(m_dataMgr, "wmName", name)) name.clear();
    // The list deletes only a user watermark of that name; anything else
    // (a predefined or unknown name from a damaged store) it refuses.
    if (m_list == nullptr || FAILED(m_list->DeleteWatermark(m_dataMgr, name))) result = 0;
    if (HWND list = FindLayoutItemWindow(m_dataMgr, m_dialog, "LST_T014_Watermark", "Resource")) SetFocus(list);
  }
  message.PostRefresh();
  return result;
}

}  // namespace Qvpf
