#include "ui/display/dspbasic.h"

#include <list>

#include "framework/datamgr/idatamgr.h"
#include "platform/htmlhelp.h"
#include "ui/display/htmlhelp.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspmessages.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr int kMaxTipWidth = 256;

}  // namespace

CDspBasic::CDspBasic(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspBase(owner, dataMgr, std::move(name), permission) {
  if (m_dataMgr == nullptr) return;
  WString module;
  UINT id = 0;
  if (m_dataMgr->GetResource(m_name, "Resource", module, id)) m_templateId = id;
  m_helpTopic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_name);
  module.clear();
  id = 0;
  // A missing "Name" string leaves the title empty; the display still opens.
  if (m_dataMgr->GetResource(m_name, "Name", module, id) && !m_dataMgr->LoadResourceString(module, id, m_title))
    m_title.clear();
}

CDspBasic::~CDspBasic() {
  for (auto& control : m_controls) control.reset();
  m_controls.clear();
  m_dormant.clear();
}

void CDspBasic::AddControl(CCtrlBase* control) {
  if (control == nullptr) return;
  std::unique_ptr<CCtrlBase> owned(control);
  // A control that cannot be filled now stays, hidden (its Initialize hid
  // it): dropping it lost it for good, also once the dialog's state gave it
  // a feature (the margins dialog's paper list, opened on its last entry).
  if (!owned->Initialize(ToolTipFor(*owned))) {
    m_dormant.push_back(std::move(owned));
    return;
  }
  m_controls.push_back(std::move(owned));
}

void CDspBasic::WakeDormantControls() {
  for (auto it = m_dormant.begin(); it != m_dormant.end();) {
    CCtrlBase& control = **it;
    std::string feature;
    if (m_dataMgr == nullptr || !m_dataMgr->GetFeature(control.GetName(), feature) || feature.empty()) {
      ++it;
      continue;
    }
    // The adapter of the failed attempt was made for no feature.
    control.SetDspInfo(nullptr);
    if (!control.Initialize(ToolTipFor(control))) {
      ++it;
      continue;
    }
    m_controls.push_back(std::move(*it));
    it = m_dormant.erase(it);
  }
}

CToolTip* CDspBasic::ToolTipFor(CCtrlBase& control) {
  if (control.UseToolTip()) return &m_toolTip;
  // The device switch says no tips; a display that answers otherwise than
  // the switch keeps them for all its controls.
  return UseToolTips() && !CDspBase::UseToolTips() ? &m_toolTip : nullptr;
}

void CDspBasic::AttachWindow(HWND window) {
  m_window = window;
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
  m_toolTip.Create(window, kMaxTipWidth);
}

INT_PTR CDspBasic::Route(CDspBasic* display, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (display == nullptr) return 0;
  if (message == WM_NOTIFY) SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
  CMsgInfo record(message, wParam, lParam, window);
  return static_cast<INT_PTR>(display->OnMessage(record));
}

LRESULT CDspBasic::OnMessage(CMsgInfo& message) {
  switch (message.message) {
    case WM_DESTROY:
      return OnDestroy(message);
    case WM_DRAWITEM:
      return OnDrawItem(message);
    case WM_HELP:
      return OnHelp(message);
    case WM_CONTEXTMENU:
      return OnContextMenu(message);
    case WM_COMMAND:
      OnCommand(message);
      return 0;
    case WM_HSCROLL:
      OnHScroll(message);
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnCtlColorStatic(message);
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case WM_DSP_REFRESH:
      return OnRefreshAll(message);
    case WM_DSP_HOTKEYS:
      UpdateHotKeyTable();
      return 0;
    case WM_NOTIFY:
      return OnNotify(message);
    default:
      return 0;
  }
}

LRESULT CDspBasic::OnRefreshAll(CMsgInfo& message) {
  if (m_dataMgr != nullptr) m_dataMgr->RefreshConstrainedFeatures();
  WakeDormantControls();
  LRESULT result = 0;
  {
    const CSwitchPass pass(m_dataMgr);
    for (const auto& control : m_controls) result |= control->OnRefresh(message);
  }
  MoveFocusOffDisabledControl();
  return result;
}

// A control that the refresh disabled while it had the keyboard would keep
// it, and a person's keys would reach nothing: the focus goes on to the
// display's first enabled tab stop, through the dialog manager so that
// the default push button follows.
void CDspBasic::MoveFocusOffDisabledControl() {
  HWND focus = GetFocus();
  if (m_window == nullptr || focus == nullptr || !IsChild(m_window, focus) || IsWindowEnabled(focus)) return;
  HWND next = GetNextDlgTabItem(m_window, nullptr, FALSE);
  if (next == nullptr || !IsWindowEnabled(next)) return;
  HWND dialog = GetAncestor(m_window, GA_ROOT);
  SendMessageW(dialog != nullptr ? dialog : m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
}

bool CDspBasic::UpdateHotKeyTable() {
  std::string table;
  for (const auto& control : m_controls) table += control->GetHotKeys();
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString("HotKeyTable", table);
  return true;
}

LRESULT CDspBasic::OnInitDialog(CMsgInfo&) { return 0; }

LRESULT CDspBasic::OnNotify(CMsgInfo& message) {
  const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
  if (header == nullptr) return 0;
  switch (header->code) {
    case NM_CLICK:
      return OnClick(message);
    case NM_DBLCLK:
      return OnDblClk(message);
    case LVN_ITEMCHANGED:
      return OnItemChanged(message);
    case LVN_KEYDOWN:
      return OnListKeyDown(message);
    case TTN_GETDISPINFOW:
      return OnToolTipText(message);
    case UDN_DELTAPOS:
      return OnDeltaPos(message);
    case DTN_DATETIMECHANGE:
      return OnDateTimeChange(message);
    default:
      return 0;
  }
}

UINT CDspBasic::MessageItemId(const CMsgInfo& message) {
  switch (message.message) {
    case WM_DRAWITEM:
      return static_cast<UINT>(message.wParam);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
      return header != nullptr ? static_cast<UINT>(header->idFrom) : 0;
    }
    case WM_COMMAND:
      return LOWORD(message.wParam);
    default:
      return 0;
  }
}

CCtrlBase* CDspBasic::FindControl(CMsgInfo& message) {
  const UINT id = MessageItemId(message);
  HWND window = message.GetControlWindow();
  for (const auto& control : m_controls) {
    if ((window != nullptr && control->IsMyWindow(window)) || (id != 0 && control->IsMyId(static_cast<int32_t>(id))))
      return control.get();
  }
  return nullptr;
}

CCtrlBase* CDspBasic::FindControlByTitle(CMsgInfo& message) {
  HWND window = message.GetControlWindow();
  for (const auto& control : m_controls) {
    if (control->IsMyTitleWindow(window)) return control.get();
  }
  return nullptr;
}

CCtrlBase* CDspBasic::FindControlOrTitle(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control : FindControlByTitle(message);
}

LRESULT CDspBasic::OnDrawItem(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnDrawItem(message) : 0;
}

LRESULT CDspBasic::OnCommand(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnCommand(message) : 0;
}

LRESULT CDspBasic::OnHScroll(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnHScroll(message) : 0;
}

LRESULT CDspBasic::OnDateTimeChange(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnDateTimeChange(message) : 0;
}

bool CDspBasic::IsDeltaPosActive() {
  std::string value;
  return m_dataMgr != nullptr && m_dataMgr->GetOptionString("IsDeltaPosActive", value) == S_OK && value == "True";
}

LRESULT CDspBasic::OnDeltaPos(CMsgInfo& message) {
  if (!IsDeltaPosActive()) {
    if (m_dataMgr != nullptr) m_dataMgr->SetOptionString("IsDeltaPosActive", "True");
    return 0;
  }
  CCtrlBase* control = FindControl(message);
  const LRESULT answer = control != nullptr ? control->OnDeltaPos(message) : 0;
  // A dialog answers a notification through DWLP_MSGRESULT: a nonzero answer
  // keeps the up-down from moving its own position, since the box has set
  // the value (within its range) itself.
  if (answer != 0) SetWindowLongPtrW(m_window, DWLP_MSGRESULT, answer);
  return answer;
}

LRESULT CDspBasic::OnClick(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnClick(message) : 0;
}

LRESULT CDspBasic::OnDblClk(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnDblClk(message) : 0;
}

LRESULT CDspBasic::OnItemChanged(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnItemChanged(message) : 0;
}

LRESULT CDspBasic::OnListKeyDown(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnListKeyDown(message) : 0;
}

LRESULT CDspBasic::OnToolTipText(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnToolTipText(message) : 0;
}

LRESULT CDspBasic::OnCtlColorStatic(CMsgInfo& message) {
  CCtrlBase* control = FindControl(message);
  return control != nullptr ? control->OnCtlColorStatic(message) : 0;
}

LRESULT CDspBasic::OnContextMenu(CMsgInfo& message) {
  CCtrlBase* control = FindControlOrTitle(message);
  return control != nullptr ? control->OnContextMenu(message) : 0;
}

LRESULT CDspBasic::OnHelp(CMsgInfo& message) {
  CCtrlBase* control = FindControlOrTitle(message);
  return control != nullptr ? control->OnHelp(message) : 0;
}

LRESULT CDspBasic::OnActivated(CMsgInfo& message) {
  {
    const CSwitchPass pass(m_dataMgr);
    for (const auto& control : m_controls) control->OnPageActivate(message);
  }
  MoveFocusOffDisabledControl();
  if (!m_focusControl.empty() && m_dataMgr != nullptr) {
    WString module;
    UINT id = 0;
    if (m_dataMgr->GetResource(m_focusControl, "Resource", module, id)) {
      SetFocus(GetDlgItem(m_window, static_cast<int>(id)));
      return 0;
    }
  }
  return 1;
}

LRESULT CDspBasic::OnDestroy(CMsgInfo&) {
  // Finding the help file asks the spooler for the driver's files, which
  // each display's ending paid for while no help had been opened at all.
  if (!HtmlHelpMayBeOpen()) return 0;
  WString helpFile;
  if (m_owner == nullptr || !m_owner->GetHelpFilePath(helpFile)) return 0;
  // The help opened from the sheet's pages goes with any of its displays:
  // while the help file's "main" window is open, every help window of the
  // process is closed.
  static const WCHAR kMainWindow[] = WSTR("main");
  if (CallHtmlHelp(GetDesktopWindow(), helpFile.c_str(), HH_GET_WIN_HANDLE,
                   reinterpret_cast<DWORD_PTR>(kMainWindow)) != nullptr)
    CallHtmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
  return 0;
}

bool CDspBasic::ValidateControls() {
  for (const auto& control : m_controls) {
    if (!control->Validate()) return false;
  }
  return true;
}

bool CDspBasic::DeactivateControls() {
  CMsgInfo message(0, 0, 0, m_window);
  for (const auto& control : m_controls) control->OnPageDeactivate(message);
  return true;
}

void CDspBasic::CreateControls() {
  if (m_dataMgr == nullptr) return;
  std::list<std::string> names;
  m_dataMgr->EnumLayout(m_name, names, false);
  CCtrCreator creator(m_owner, m_dataMgr);
  const CSwitchPass pass(m_dataMgr);
  for (const std::string& name : names) AddControl(creator.CreateControl(name, m_window, m_name, m_creatorContext));
}

}  // namespace Qvpf
