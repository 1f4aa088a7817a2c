/*
 * Carries a time of day between a date-time picker and the adapter's integer, packing on a user
 * change and unpacking on a refresh. RefreshValue also looks up the up-down child, so IsMyWindow
 * knows only the picker until that has run.
 */
#include "ui/display/controls/edits/timectrl.h"

#include "platform/commctrl.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
CTimeCtrl::CTimeCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     int32_t titleStringId)
    : CCtrlBase(owner, dataMgr, dialog, name, titleStringId) {}

CTimeCtrl::~CTimeCtrl() { m_upDown = nullptr; }

bool CTimeCtrl::IsMyWindow(HWND window) {
  return window != nullptr && (window == m_controlWindow || window == m_upDown);
}

LRESULT CTimeCtrl::OnPageActivate(CMsgInfo& message) { return OnRefresh(message); }

LRESULT CTimeCtrl::OnDateTimeChange(CMsgInfo&) {
  if (m_adapter == nullptr) return 0;
  SYSTEMTIME time{};
  if (SendMessageW(m_controlWindow, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID) return 0;
  // 14:30 is stored as 14 * 256 + 30 = 3614; RefreshValue gets 14 back from the high byte and 30
  // from the low one.
  m_adapter->SetValue(PackTime(time.wHour, time.wMinute));
  m_adapter->WriteValue();
  return 1;
}

void CTimeCtrl::RefreshContent(uint32_t, bool) {
  SetTitleText();
  SendMessageW(m_controlWindow, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(kTimeFormat));
}

void CTimeCtrl::RefreshValue() {
  if (m_adapter == nullptr || m_controlWindow == nullptr) return;
  const int32_t value = m_adapter->GetValue();
  SYSTEMTIME time{};
  // The picker's present date is read first and kept, since a zeroed SYSTEMTIME has month 0 and
  // day 0, which is no valid date.
  SendMessageW(m_controlWindow, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
  time.wHour = static_cast<WORD>((value >> 8) & 0xFF);
  time.wMinute = static_cast<WORD>(value & 0xFF);
  SendMessageW(m_controlWindow, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
  m_upDown = LastChildWindow(m_controlWindow);
  // A hidden or disabled time feature stays so after a refresh, as every
  // other control.
  UpdateState();
}

}  // namespace Qvpf
