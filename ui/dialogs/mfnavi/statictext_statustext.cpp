#include "ui/dialogs/mfnavi/statictext_statustext.h"

#include "ui/dialogs/mfnavi/mfnavitext.h"

namespace Qvpf {

CStaticText_StatusText::~CStaticText_StatusText() {
  if (m_brush != nullptr) DeleteObject(m_brush);
}

std::u16string CStaticText_StatusText::TextFor(const std::string& status) {
  if (status == "page1") return LoadMFNaviString(m_dataMgr, 31114);
  if (status == "page2") return LoadMFNaviString(m_dataMgr, 31115);
  if (status == "page3") return LoadMFNaviString(m_dataMgr, 31116);
  return {};
}

LRESULT CStaticText_StatusText::OnPageActivate(CMsgInfo&) {
  if (m_brush == nullptr) m_brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  if (m_itemId == kMFNaviStatusTextItem && m_controlWindow != nullptr) {
    SetWindowTextW(m_controlWindow, TextFor("page1").c_str());
    CenterTextVertically(m_controlWindow);
  }
  return 1;
}

LRESULT CStaticText_StatusText::OnRefresh(CMsgInfo&) {
  if (m_itemId == kMFNaviStatusTextItem && m_controlWindow != nullptr)
    SetWindowTextW(m_controlWindow, TextFor(ReadMFNaviStatus(m_dataMgr)).c_str());
  return 1;
}

LRESULT CStaticText_StatusText::OnCtlColorStatic(CMsgInfo& message) {
  auto dc = reinterpret_cast<HDC>(message.wParam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(m_brush);
}

}  // namespace Qvpf
