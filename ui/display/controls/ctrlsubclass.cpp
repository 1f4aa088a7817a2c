/*
 * Swaps a window's procedure for a control's own and later puts the old one back.
 */
#include "ui/display/controls/ctrlsubclass.h"

namespace Qvpf {

bool CCtrlSubclass::Install(HWND window, CCtrlBase* control, WNDPROC procedure) {
  if (window == nullptr || m_window != nullptr || procedure == nullptr) return false;
  m_window = window;
  m_procedure = procedure;
  // The control goes in before the procedure, which reads it from GWLP_USERDATA at its first
  // message.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  m_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
  return true;
}

void CCtrlSubclass::Restore() {
  if (m_window == nullptr) return;
  // Another subclass laid on top later would be cut out by the old procedure, so the window is
  // then left as it is.
  if (IsWindow(m_window) &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_window, GWLP_WNDPROC)) == m_procedure) {
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
  }
  m_window = nullptr;
}

LRESULT CCtrlSubclass::CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
  if (m_previous != nullptr) return CallWindowProcW(m_previous, window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace Qvpf
