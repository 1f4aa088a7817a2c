/*
 * Validates before the base class sees Alt+D, so an invalid value keeps "IsDefultCancelBtnDown"
 * from being set.
 */
#include "ui/display/controls/edits/hotkeyevent_deleteaction.h"

#include "ui/display/controls/ctrlbase.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CHotKeyEvent_DeleteAction::Handle() {
  if (m_control != nullptr && m_message.message == WM_SYSKEYDOWN && m_message.wParam == 'D' &&
      !m_control->ValidateOnApply()) {
    SetFocus(m_window);
    return 1;
  }
  return CHotKeyEvent::Handle();
}

}  // namespace Qvpf
