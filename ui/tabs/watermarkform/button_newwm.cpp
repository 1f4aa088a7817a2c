/*
 * Compares the list's count with its capacity at each click, then either passes the click to the
 * base class or shows the full-list message.
 */
#include "ui/tabs/watermarkform/button_newwm.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "ui/watermark/watermarkcheck.h"
#include "ui/watermark/watermarklist.h"

namespace Qvpf {

CButton_NewWM::CButton_NewWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& displayName)
    : CButton(owner, dataMgr, dialog, name, displayName), m_list(CWaterMarkList::GetInstance(dataMgr)) {}

// Naming CCtrlBase passes over the rule of CButton.
DisplayState CButton_NewWM::ApplyPermissionState(DisplayState state) { return CCtrlBase::ApplyPermissionState(state); }

LRESULT CButton_NewWM::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  if (m_list == nullptr) return 1;
  if (m_list->GetCount() < m_list->GetCapacity(m_dataMgr)) {
    // The flag must be set before the base class's handling opens the editor.
    m_dataMgr->SetOptionString("IsNewWatermark", "True");
    return CButton::OnCommand(message);
  }
  // The message gives the user capacity, not the capacity compared above.
  CCstMessage_29 full(m_dataMgr, WatermarkMessageModule(m_dataMgr), m_dialog, "Watermark",
                      static_cast<int32_t>(m_list->GetUserCapacity(m_dataMgr)));
  full.Show();
  return 1;
}

}  // namespace Qvpf
