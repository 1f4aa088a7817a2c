#include "ui/watermark/editor/button_watermarkchooser.h"

#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CButton_WatermarkChooser::OnCommand(CMsgInfo& message) {
  // A focus notice of a BS_NOTIFY button opens nothing.
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  Choose();
  message.PostRefresh();
  return 1;
}

WString CButton_WatermarkChooser::GetTitleText() {
  SetTitleStringId(kOpeningSuffixString);
  return CCtrlBase::GetTitleText();
}

}  // namespace Qvpf
