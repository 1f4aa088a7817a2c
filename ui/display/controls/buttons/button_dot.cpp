/*
 * Sets the suffix id unconditionally and skips CButton's version, which would reset it.
 */
#include "ui/display/controls/buttons/button_dot.h"

namespace Qvpf {

WString CButton_DOT::GetTitleText() {
  SetTitleStringId(kOpeningSuffixString);
  return CCtrlBase::GetTitleText();
}

}  // namespace Qvpf
