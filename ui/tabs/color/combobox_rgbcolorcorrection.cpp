/*
 * Puts a fixed state in place of the computed one in one graphics mode; GetState is not consulted
 * then.
 */
#include "ui/tabs/color/combobox_rgbcolorcorrection.h"

namespace Qvpf {

void CComboBox_RGBColorCorrection::UpdateState() {
  if (HasCurrentOption(m_dataMgr, "GraphicsMode", "General")) {
    ApplyState(kDspDisabled, nullptr);
    return;
  }
  ApplyState(GetState(), nullptr);
}

}  // namespace Qvpf
