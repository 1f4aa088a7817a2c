// The subclassing of a control's own window (pictures, buttons): the
// control's window procedure is replaced once, the old one kept in the
// control, GWLP_USERDATA set to the control, and all put back when the
// control ends. The shared procedures (BitmapSubclassProc of the pictures,
// ButtonSubclassProc of the buttons) are ControlSubclassProc over the
// control's own window-procedure operation: they take the control from
// GWLP_USERDATA, build a message record for its dialog window, and answer
// what the operation answers.
#pragma once

#include "framework/util/edgeguard.h"
#include "platform/win32.h"
#include "platform/winwindow.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

class CCtrlSubclass {
 public:
  CCtrlSubclass() = default;
  CCtrlSubclass(const CCtrlSubclass&) = delete;
  CCtrlSubclass& operator=(const CCtrlSubclass&) = delete;
  ~CCtrlSubclass() { Restore(); }

  // Once per control: a second call, or a null window, changes nothing
  // and answers false.
  bool Install(HWND window, CCtrlBase* control, WNDPROC procedure);
  // Puts the old procedure back (while the window lives).
  void Restore();
  // The old procedure with the message, DefWindowProcW without one.
  LRESULT CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

  WNDPROC GetPrevious() const { return m_previous; }

 private:
  HWND m_window = nullptr;
  WNDPROC m_previous = nullptr;
  WNDPROC m_procedure = nullptr;
};

template <class Control, LRESULT (Control::*Operation)(CMsgInfo&)>
LRESULT ControlSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* base = reinterpret_cast<CCtrlBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (base == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return GuardEdge("a control's window procedure", static_cast<LRESULT>(0), [&] {
    CMsgInfo info(message, wParam, lParam, base->GetDialogWindow());
    return (static_cast<Control*>(base)->*Operation)(info);
  });
}

}  // namespace Qvpf
