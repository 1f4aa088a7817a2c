/*
 * Empties the result option and the edit control's modified flag when the page activates, then
 * refreshes the control.
 */
#include "ui/tabs/options/edit_adcresult.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

LRESULT CEdit_ADCResult::OnPageActivate(CMsgInfo& message) {
  m_dataMgr->SetOptionString("ADCResult", "");
  if (m_controlWindow != nullptr) SendMessageW(m_controlWindow, EM_SETMODIFY, FALSE, 0);
  return OnRefresh(message);
}

}  // namespace Qvpf
