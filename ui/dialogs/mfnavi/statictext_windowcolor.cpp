/*
 * Owns one window-colour brush and returns it for painting the text; derived classes create it
 * through MakeBrush.
 */
#include "ui/dialogs/mfnavi/statictext_windowcolor.h"

#include "ui/display/msginfo.h"

namespace Qvpf {

CStaticText_WindowColor::~CStaticText_WindowColor() {
  if (m_brush != nullptr) DeleteObject(m_brush);
}

void CStaticText_WindowColor::MakeBrush() {
  // Repeated activation keeps the first brush, so no handle is lost.
  if (m_brush == nullptr) m_brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
}

void CStaticText_WindowColor::Show(bool shown) {
  if (m_controlWindow == nullptr) return;
  ShowWindow(m_controlWindow, shown ? SW_SHOW : SW_HIDE);
  EnableWindow(m_controlWindow, shown ? TRUE : FALSE);
}

LRESULT CStaticText_WindowColor::OnCtlColorStatic(CMsgInfo& message) {
  auto dc = reinterpret_cast<HDC>(message.wParam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  // Windows paints with the returned brush but does not delete it; the destructor does.
  return reinterpret_cast<LRESULT>(m_brush);
}

}  // namespace Qvpf
