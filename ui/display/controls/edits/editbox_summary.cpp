/*
 * Makes a read-only box work as a button for a menu, with the arrival of the focus as the trigger.
 * Activation subclasses the window, so right clicks are swallowed before the edit control sees
 * them, and then refreshes the box. EN_SETFOCUS passes the focus on and opens the menu that
 * GetMenuName supplies; a refresh is posted only when OpenMenu answers true.
 */
#include "ui/display/controls/edits/editbox_summary.h"

#include <memory>

#include "platform/wingdi.h"
#include "ui/display/controls/menus/menu.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/layout/layouttypetable.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

// Expects bare "\n" breaks: "a\nb" grows from 3 to 4 characters, while a text that already holds
// "\r\n" would come out with "\r\r\n".
WString ToEditLineBreaks(const WString& text) {
  WString out;
  out.reserve(text.size());
  for (const WCHAR c : text) {
    if (c == WCH('\n')) out += WCH('\r');
    out += c;
  }
  return out;
}

LRESULT CEditBox_Summary::CSubClass_Summary::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return 1;
    default: return CSubClassBase::WindowProc(window, message, wParam, lParam);
  }
}

LRESULT CEditBox_Summary::OnPageActivate(CMsgInfo& message) {
  m_summaryClass.Install(m_controlWindow);
  m_pageLeft = false;
  return OnRefresh(message);
}

LRESULT CEditBox_Summary::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != EN_SETFOCUS) return CEditBox::OnCommand(message);
  // The box never keeps the caret.
  HWND next = GetNextDlgTabItem(m_dialog, m_controlWindow, FALSE);
  // In a dialog with no other tab stop GetNextDlgTabItem answers this box itself; the focus is
  // then dropped altogether.
  SetFocus(next != nullptr && next != m_controlWindow ? next : nullptr);
  if (OpenMenu(GetMenuName())) message.PostRefresh();
  return 1;
}

LRESULT CEditBox_Summary::OnCtlColorStatic(CMsgInfo& message) {
  auto dc = reinterpret_cast<HDC>(message.wParam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // The text background must match the returned brush, or the characters would stand on patches of
  // another colour.
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

void CEditBox_Summary::TrackMenuBelow(const std::string& menuName) {
  CCtrCreator creator(m_owner, m_dataMgr);
  const std::unique_ptr<CMenuEntry> entry(creator.CreateMenu(m_dialog, kLayoutMenu, menuName, 1));
  // The entry dies at the end of this method, so the menu lives only as long as TrackBelow runs.
  if (auto* menu = dynamic_cast<CMenu*>(entry.get())) menu->TrackBelow(m_controlWindow);
}

std::string CEditBox_Summary::GetMenuName() { return {}; }

bool CEditBox_Summary::OpenMenu(const std::string& menuName) {
  if (menuName.empty()) return false;
  TrackMenuBelow(menuName);
  return true;
}

}  // namespace Qvpf
