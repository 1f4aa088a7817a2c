/*
 * Puts three push buttons along the bottom of a property page and answers the messages they send
 * to it. The constructor measures the page in dialog units, creates the windows and pairs each
 * with its control in m_buttons, where WindowProc looks them up by window handle. Messages of no
 * button go to the tab's shortcut menu or to CSubClassBase. The buttons exist as soon as the
 * object does, but their messages arrive here only once it has been installed on the page.
 */
#include "platform/wstring.h"
#include "ui/tabs/advanced/advancedtabsubclass.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/msginfo.h"
#include "ui/system/modulehandle.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

// The buttons' place and size, in dialog units.
constexpr int kButtonWidth = 83;
constexpr int kButtonHeight = 14;
// The height of 14 plus a gap of 7 to the bottom edge. CDspAdvanced keeps the same 21 units free
// below the tree, so the two must change together.
constexpr int kButtonsFromBottom = 21;
constexpr int kVersionsLeft = 7;
constexpr int kDefaultsFromRight = 177;
constexpr int kHelpFromRight = 90;

// The page's client size in its dialog units, rounded.
SIZE ClientDialogUnits(HWND page) {
  // MapDialogRect only turns units into pixels, so the way back is a ratio: if 1000 units map to
  // 1750 pixels, a client width of 441 pixels gives 252 units.
  RECT thousand{0, 0, 1000, 1000};
  MapDialogRect(page, &thousand);
  RECT client{};
  GetClientRect(page, &client);
  SIZE out{};
  if (thousand.right > 0) out.cx = static_cast<LONG>(client.right * 1000.0 / thousand.right + 0.5);
  if (thousand.bottom > 0) out.cy = static_cast<LONG>(client.bottom * 1000.0 / thousand.bottom + 0.5);
  return out;
}

RECT DialogRect(HWND page, int x, int y, int cx, int cy) {
  RECT r{x, y, x + cx, y + cy};
  MapDialogRect(page, &r);
  return r;
}

}  // namespace

CAdvancedTabSubClass::CAdvancedTabSubClass(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string layoutName,
                                           HWND page)
    : CTreeTabSubClass(owner, dataMgr, std::move(layoutName)), m_page(page) {
  AddButtons();
}

// Each control goes before its window, so none outlives the button it is attached to. IsWindow
// covers a page that was destroyed first and took its child windows with it.
CAdvancedTabSubClass::~CAdvancedTabSubClass() {
  for (auto& [window, control] : m_buttons) {
    control.reset();
    if (IsWindow(window)) DestroyWindow(window);
  }
  m_buttons.clear();
}

void CAdvancedTabSubClass::AddButtons() {
  if (m_page == nullptr || m_dataMgr == nullptr) return;
  const SIZE client = ClientDialogUnits(m_page);
  // New ids start above the highest child id in use, so they cannot collide with a control already
  // on the page.
  int largest = 0;
  for (HWND child = ::GetWindow(m_page, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    largest = std::max(largest, GetDlgCtrlID(child));
  const int top = static_cast<int>(client.cy) - kButtonsFromBottom;
  const RECT size = DialogRect(m_page, 0, 0, kButtonWidth, kButtonHeight);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_page, WM_GETFONT, 0, 0));
  struct Place {
    const char* name;
    int left;
  };
  const Place places[] = {{"BTN_T007_Versions", kVersionsLeft},
                          {"BTN_T007_Defaults", static_cast<int>(client.cx) - kDefaultsFromRight},
                          {"BTN_T007_Help", static_cast<int>(client.cx) - kHelpFromRight}};
  int id = largest;
  for (const Place& place : places) {
    ++id;
    auto control = std::make_unique<CButton_Advanced>(m_owner, m_dataMgr, m_page, place.name, m_layoutName);
    const RECT at = DialogRect(m_page, place.left, top, kButtonWidth, kButtonHeight);
    int width = size.right;
    if (std::string(place.name) == "BTN_T007_Versions") {
      // The caption is this button's text of the "OpenVersions" name list.
      WString names;
      if (!m_dataMgr->GetFeatureDisplayNameString("OpenVersions", names)) names.clear();
      const WString caption = control->FormatText(names);
      // A fresh DC carries the system font, so the page's font is selected for measuring and the
      // old one put back before release. DT_CALCRECT fills the rectangle and draws nothing.
      HDC dc = GetDC(m_page);
      HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
      RECT text{0, 0, 0, 0};
      DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_CALCRECT | DT_SINGLELINE);
      if (old != nullptr) SelectObject(dc, old);
      ReleaseDC(m_page, dc);
      width = std::max<int>(width, text.right - text.left);
      // On a page too narrow for three buttons of the full width the
      // Versions button ends before Defaults (never narrower than its text).
      const RECT defaults = DialogRect(m_page, static_cast<int>(client.cx) - kDefaultsFromRight - 4, 0, 0, 0);
      // On a page 252 units wide Defaults starts at 75, so Versions gets 75 - 4 - 7 = 64 units, or
      // more if its text needs it. The full 83 units fit from a width of 271.
      width = std::max<int>(text.right - text.left, std::min<int>(width, defaults.left - at.left));
    }
    HWND window = CreateWindowExW(0, WSTR("Button"), WSTR(""), WS_CHILD | WS_VISIBLE | WS_TABSTOP, at.left, at.top, width,
                                  size.bottom, m_page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  prnui::ModuleHandle(), nullptr);
    if (window == nullptr) continue;
    if (font != nullptr) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    control->Attach(window, id);
    m_buttons.emplace(window, std::move(control));
  }
  for (auto& [window, control] : m_buttons) {
    if (!control->Initialize(nullptr)) continue;
    CMsgInfo message(0, 0, 0, m_page);
    control->OnRefresh(message);
    if (control->GetName() == "BTN_T007_Defaults" && (m_owner == nullptr || !m_owner->MayChangeSettings()))
      EnableWindow(window, FALSE);
  }
}

HWND CAdvancedTabSubClass::ButtonOf(const std::string& name) const {
  for (const auto& [window, control] : m_buttons) {
    if (control->GetName() == name) return window;
  }
  return nullptr;
}

// WM_CONTEXTMENU names the clicked window in wParam, WM_COMMAND the control in lParam. A menu
// command has a null lParam, which matches no button because only created windows enter the map.
LRESULT CAdvancedTabSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONTEXTMENU) {
    auto own = m_buttons.find(reinterpret_cast<HWND>(wParam));
    if (own != m_buttons.end()) {
      CMsgInfo record(message, wParam, lParam, window);
      return own->second->OnContextMenu(record);
    }
    TrackContextMenu(window, "TAB_T007_Advanced", lParam);
    return 1;
  }
  if (message == WM_COMMAND) {
    auto own = m_buttons.find(reinterpret_cast<HWND>(lParam));
    if (own != m_buttons.end()) {
      CMsgInfo record(message, wParam, lParam, window);
      const LRESULT answer = own->second->OnCommand(record);
      if (own->second->GetFeatureName() != "Defaults" || HIWORD(wParam) != BN_CLICKED) return answer;
      // The page reads every item again as on its activation.
      PSHNOTIFY notify{};
      // Goes straight to CSubClassBase after OnCommand has returned, and the notification's answer
      // replaces the button's.
      notify.hdr.hwndFrom = window;
      notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
      notify.hdr.code = PSN_SETACTIVE;
      return CSubClassBase::WindowProc(window, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
    }
  }
  return CSubClassBase::WindowProc(window, message, wParam, lParam);
}

}  // namespace Qvpf
