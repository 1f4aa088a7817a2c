/*
 * Makes a bitmap control clickable: WindowProc answers WM_SETCURSOR itself, offers WM_LBUTTONDOWN
 * to OnClicked and passes what is left to CBitmapCtrl.
 */
#include "ui/display/controls/pictures/clickbitmap.h"

#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CClickBitmap::OnPageActivate(CMsgInfo& message) {
  if (m_controlWindow != nullptr) {
    // The style belongs to the window class, so clearing the bit affects every window of that
    // class in the process.
    const ULONG_PTR style = GetClassLongPtrW(m_controlWindow, GCL_STYLE);
    if (style & CS_DBLCLKS) SetClassLongPtrW(m_controlWindow, GCL_STYLE, static_cast<LONG_PTR>(style & ~CS_DBLCLKS));
  }
  OnLoaded(message);
  OnRefresh(message);
  return 0;
}

LRESULT CClickBitmap::WindowProc(CMsgInfo& message) {
  if (message.message == WM_SETCURSOR) {
    OnSetCursor(message);
    return 1;
  }
  // A derived OnClicked that returns 0 lets CBitmapCtrl see the button press as well.
  if (message.message == WM_LBUTTONDOWN && OnClicked(message)) return 1;
  return CBitmapCtrl::WindowProc(message);
}

LRESULT CClickBitmap::OnSetCursor(CMsgInfo&) {
  if (m_controlWindow != nullptr && IsWindowEnabled(m_controlWindow) && IsWindowVisible(m_controlWindow))
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return 1;
}

LRESULT CClickBitmap::OnClicked(CMsgInfo&) { return 1; }

}  // namespace Qvpf
