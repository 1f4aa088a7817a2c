#include "ui/dialogs/mfnavi/statictext_guidancetext.h"

#include <string>

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/mfnavi/mfnavitext.h"

namespace Qvpf {

CStaticText_GuidanceText::~CStaticText_GuidanceText() {
  if (m_brush != nullptr) DeleteObject(m_brush);
}

void CStaticText_GuidanceText::Show(bool shown) {
  if (m_controlWindow == nullptr) return;
  ShowWindow(m_controlWindow, shown ? SW_SHOW : SW_HIDE);
  EnableWindow(m_controlWindow, shown ? TRUE : FALSE);
}

LRESULT CStaticText_GuidanceText::OnPageActivate(CMsgInfo&) {
  if (m_brush == nullptr) m_brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  if (ReadMFNaviStatus(m_dataMgr) == "page1") Show(false);
  return 1;
}

LRESULT CStaticText_GuidanceText::OnRefresh(CMsgInfo&) {
  if (ReadMFNaviStatus(m_dataMgr) != "page3") {
    Show(false);
    return 1;
  }
  if (m_itemId == kMFNaviGuidanceTextItem && m_controlWindow != nullptr) {
    std::string guidance;
    std::u16string name;
    if (FAILED(m_dataMgr->GetOptionString("MFNaviGuidance", guidance)) ||
        !m_dataMgr->GetOptionDisplayNameString("MFNaviGuidance", guidance, name))
      name.clear();
    SetWindowTextW(m_controlWindow, FitMFNaviText(std::move(name)).c_str());
  }
  Show(true);
  return 1;
}

LRESULT CStaticText_GuidanceText::OnCtlColorStatic(CMsgInfo& message) {
  auto dc = reinterpret_cast<HDC>(message.wParam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(m_brush);
}

}  // namespace Qvpf
