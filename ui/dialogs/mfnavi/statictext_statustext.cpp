/*
 * Turns the wizard's status into its explanation and puts that on the text item; activation uses
 * the first step's text without reading the status.
 */
#include "ui/dialogs/mfnavi/statictext_statustext.h"

#include "ui/dialogs/mfnavi/mfnavitext.h"

namespace Qvpf {

WString CStaticText_StatusText::TextFor(const std::string& status) {
  if (status == "page1") return LoadMFNaviString(m_dataMgr, 31114);
  if (status == "page2") return LoadMFNaviString(m_dataMgr, 31115);
  if (status == "page3") return LoadMFNaviString(m_dataMgr, 31116);
  return {};
}

LRESULT CStaticText_StatusText::OnPageActivate(CMsgInfo&) {
  MakeBrush();
  if (m_itemId == kMFNaviStatusTextItem && m_controlWindow != nullptr) {
    SetWindowTextW(m_controlWindow, TextFor("page1").c_str());
    // The height is measured on the first step's text only; OnRefresh replaces the text within
    // that same rectangle.
    CenterTextVertically(m_controlWindow);
  }
  return 1;
}

LRESULT CStaticText_StatusText::OnRefresh(CMsgInfo&) {
  if (m_itemId == kMFNaviStatusTextItem && m_controlWindow != nullptr)
    SetWindowTextW(m_controlWindow, TextFor(ReadMFNaviStatus(m_dataMgr)).c_str());
  return 1;
}

}  // namespace Qvpf
