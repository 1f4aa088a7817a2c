#include "ui/display/controls/buttons/button_dot.h"

namespace Qvpf {

std::u16string CButton_DOT::GetTitleText() {
  SetTitleStringId(kOpeningSuffixString);
  return CCtrlBase::GetTitleText();
}

}  // namespace Qvpf
