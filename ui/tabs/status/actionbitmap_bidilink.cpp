#include "platform/wstring.h"
#include "ui/tabs/status/actionbitmap_bidilink.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/storage/userregistry.h"
#include "ui/display/dspmessages.h"
#include "ui/display/msginfo.h"
#include "ui/tabs/status/button_printerstatus.h"

namespace Qvpf {

CActionBitmap_BidiLink::~CActionBitmap_BidiLink() {
  if (m_linkKey != nullptr && m_controlWindow != nullptr) KillTimer(m_controlWindow, kPollTimer);
}

bool CActionBitmap_BidiLink::Initialize(CToolTip* toolTip) {
  // The feature is read by its name here; the poll is not stopped when the
  // option is switched off later.
  if (m_linkKey == nullptr && HasCurrentOption(m_dataMgr, "BiDirectionalCommunication", "On")) {
    m_linkKey = std::make_unique<PrinterUserSubKey>(PrinterUserSubKey{m_dataMgr->GetPrinterHandle(), kPrinterBidiKey});
    if (m_controlWindow != nullptr) SetTimer(m_controlWindow, kPollTimer, kPollMilliseconds, nullptr);
  }
  return CCtrlBase::Initialize(toolTip);
}

LRESULT CActionBitmap_BidiLink::WindowProc(CMsgInfo& message) {
  if (m_linkKey != nullptr && message.message == WM_TIMER) {
    DWORD value = 0;
    m_linkValue = ReadLinkValue(value) ? value : 0;
    // The item id tells the tab that this refresh follows no change of a
    // setting, so it does not mark the sheet changed.
    PostMessageW(m_dialog, WM_DSP_REFRESH, static_cast<WPARAM>(m_itemId), 0);
  }
  return CClickBitmap::WindowProc(message);
}

bool CActionBitmap_BidiLink::ReadLinkValue(DWORD& value) {
  return ReadPrinterUserDword(m_linkKey->printer, m_linkKey->subKey, WSTR("BidiLink"), value);
}

LRESULT CActionBitmap_BidiLink::OnRefresh(CMsgInfo& message) {
  CBitmapCtrl::OnRefresh(message);
  if (m_controlWindow != nullptr) {
    const bool linked = m_linkValue == 1;
    ShowWindow(m_controlWindow, linked ? SW_SHOW : SW_HIDE);
    EnableWindow(m_controlWindow, linked ? TRUE : FALSE);
  }
  return 1;
}

LRESULT CActionBitmap_BidiLink::OnClicked(CMsgInfo&) {
  StartBidiStatusProgram(m_dataMgr, true);
  return 1;
}

}  // namespace Qvpf
