/*
 * Refuses the sheet's OK through DWLP_MSGRESULT while the page's validation fails.
 */
#include "ui/display/dspproppage.h"

namespace Qvpf {

LRESULT CDspPropPage::OnApply() {
  if (!Validate()) {
    SetWindowLongPtrW(m_window, DWLP_MSGRESULT, PSNRET_INVALID);
    return 1;
  }
  SetWindowLongPtrW(m_window, DWLP_MSGRESULT, PSNRET_NOERROR);
  return 0;
}

}  // namespace Qvpf
