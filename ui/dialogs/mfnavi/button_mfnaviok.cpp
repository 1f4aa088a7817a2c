/*
 * Ties the finishing button to the wizard's status, read afresh on each activation and refresh;
 * activation sets the caption and can only hide the button, while showing it is left to the
 * refresh.
 */
#include "ui/dialogs/mfnavi/button_mfnaviok.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/mfnavi/mfnavitext.h"

namespace Qvpf {

WString CButton_MFNaviOk::GetTitleText() {
  WString modules;
  WString caption;
  if (!m_dataMgr->QueryResourceOption("String", modules)) modules.clear();
  if (!m_dataMgr->LoadResourceString(modules, kMFNaviFinishString, caption)) caption.clear();
  m_caption = FitMFNaviText(std::move(caption));
  return m_caption;
}

void CButton_MFNaviOk::Show(bool shown) {
  if (m_controlWindow == nullptr) return;
  ShowWindow(m_controlWindow, shown ? SW_SHOW : SW_HIDE);
  // A hidden control that stays enabled still answers its keyboard mnemonic, so both states change
  // together.
  EnableWindow(m_controlWindow, shown ? TRUE : FALSE);
}

LRESULT CButton_MFNaviOk::OnPageActivate(CMsgInfo&) {
  GetTitleText();
  if (m_controlWindow != nullptr) SetWindowTextW(m_controlWindow, m_caption.c_str());
  if (ReadMFNaviStatus(m_dataMgr) == "page1") Show(false);
  return 0;
}

LRESULT CButton_MFNaviOk::OnRefresh(CMsgInfo&) {
  Show(ReadMFNaviStatus(m_dataMgr) == "page3");
  return 1;
}

}  // namespace Qvpf
