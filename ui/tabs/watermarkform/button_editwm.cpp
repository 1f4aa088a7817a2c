/*
 * Offers editing only for a named watermark and marks the edit as not new.
 */
#include "platform/wstring.h"
#include "ui/tabs/watermarkform/button_editwm.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/watermark/wmsettings.h"

namespace Qvpf {

void CButton_EditWM::ApplyState(DisplayState state, HWND window) {
  WString name;
  if (state != kDspDisabled && state != kDspHidden && (!ReadWideSetting(m_dataMgr, "wmName", name) || name.empty()))
    state = kDspDisabled;
  CButton::ApplyState(state, window);
}

LRESULT CButton_EditWM::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  // Written before the base class handles the click, so that the editor does not open with "True"
  // left by the New button.
  m_dataMgr->SetOptionString("IsNewWatermark", "False");
  return CButton::OnCommand(message);
}

}  // namespace Qvpf
