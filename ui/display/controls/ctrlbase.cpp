/*
 * Ties a layout name to its windows and to a feature adapter, and answers the display's messages
 * from them. The constructor finds the windows, and Initialize binds the adapter and hides a
 * control whose feature is absent. On a refresh, GetChangeFlags rebinds and collects what changed,
 * and Update turns that into title and window-state calls. GetState combines adapter state,
 * permission and availability afresh at each call. Two things reach beyond one object: the title
 * font, kept while controls live, and the thread's chain of switch passes, which remembers device
 * switches while a pass lasts.
 */
#include "ui/display/controls/ctrlbase.h"

#include <exception>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "platform/htmlhelp.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/adapters/dspinfo_select.h"
#include "ui/display/controls/menus/contextmenu.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/display/htmlhelp.h"
#include "ui/display/layout/layouttypetable.h"
#include "ui/display/msginfo.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

// Every control shares one title font, made from the first title's font
// and deleted with the last control. Controls live on the sheet's thread;
// the count is atomic because sheets of several printers may run at once.
std::atomic<long> g_liveControls{0};

// The layout's help context menu of every control with a help topic.
constexpr char kContextMenuName[] = "MN_ContextMenu";
HFONT g_titleFont = nullptr;

// The innermost pass of this thread's displays (each sheet runs on its own
// thread).
thread_local CSwitchPass* t_switchPass = nullptr;

// A failed lookup and an empty list both give an empty string, so callers can compare the result
// without a separate error path.
std::string FirstValue(IDataMgr* dataMgr, const std::string& feature, const std::string& keyword) {
  std::vector<std::string> values;
  if (FAILED(dataMgr->GetFeatureAttributeList(feature, keyword, values)) || values.empty()) return {};
  return values.front();
}

bool InList(std::initializer_list<const char*> names, const std::string& feature) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return feature == n; });
}

// The character after the first ampersand, in UTF-8; empty when the text
// has no ampersand or ends with it. `found` tells whether one was there.
std::string HotKeyOf(const WString& text, bool& found) {
  const size_t amp = text.find(WCH('&'));
  found = amp != WString::npos;
  if (!found || amp + 1 >= text.size()) return {};
  size_t n = 1;
  const WCHAR c = text[amp + 1];
  if (c >= 0xD800 && c <= 0xDBFF && amp + 2 < text.size()) n = 2;  // keep a surrogate pair whole
  return WideToUtf8(text.substr(amp + 1, n));
}

}  // namespace

CCtrlBase::CCtrlBase(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     int32_t titleStringId)
    : m_owner(owner), m_dataMgr(dataMgr), m_dialog(dialog), m_name(name), m_titleStringId(titleStringId) {
  WString dll;
  UINT id = 0;
  // When the layout gives no item, the id stays 0 and the window null. Both are values that IsMyId
  // and IsMyWindow refuse to match.
  if (m_dataMgr->GetResource(m_name, "Resource", dll, id)) {
    m_itemId = static_cast<int32_t>(id);
    m_controlWindow = GetDlgItem(m_dialog, m_itemId);
  }
  id = 0;
  if (m_dataMgr->GetResource(m_name, "Title", dll, id)) {
    m_titleItemId = static_cast<int32_t>(id);
    m_titleWindow = GetDlgItem(m_dialog, m_titleItemId);
  }
  // Counted last: if a lookup above throws, the destructor does not run, and an earlier increment
  // would never be taken back.
  ++g_liveControls;
}

CCtrlBase::~CCtrlBase() {
  m_adapter.reset();
  // The test uses the value the atomic decrement returns. Reading the counter in a second step
  // could let two ending controls both see zero.
  if (--g_liveControls == 0 && g_titleFont != nullptr) {
    DeleteObject(g_titleFont);
    g_titleFont = nullptr;
  }
}

long CCtrlBase::LiveCount() { return g_liveControls.load(); }
HFONT CCtrlBase::SharedTitleFont() { return g_titleFont; }

bool CCtrlBase::Initialize(CToolTip* toolTip) {
  // A subclass that made its adapter itself is kept as it is.
  if (m_adapter != nullptr) return true;
  std::string feature;
  // A layout name without a feature still gets an adapter, bound to an empty name. IsAvailable
  // then answers false and the control is hidden below.
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  m_adapter = MakeDspInfo(feature);
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  if (!IsAvailable()) {
    // The null window makes ApplyState hide the title along with the control. The adapter stays
    // bound although the result is false.
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  return true;
}

std::unique_ptr<CDspInfo> CCtrlBase::MakeDspInfo(const std::string& feature) {
  return CreateDspInfo(m_dataMgr, feature, nullptr);
}

void CCtrlBase::ApplyState(DisplayState state, HWND window) {
  const BOOL enabled = state != kDspDisabled && state != kDspHidden;
  const int show = state == kDspHidden ? SW_HIDE : SW_SHOW;
  auto apply = [&](HWND w) {
    ShowWindow(w, show);
    EnableWindow(w, enabled);
  };
  if (window != nullptr) {
    apply(window);
    return;
  }
  if (m_controlWindow != nullptr) apply(m_controlWindow);
  if (m_titleWindow != nullptr) apply(m_titleWindow);
}

void CCtrlBase::UpdateState() { UpdateWindowState(nullptr); }
void CCtrlBase::UpdateWindowState(HWND window) { ApplyState(GetState(), window); }

// Id 0 has to be refused explicitly, because m_itemId is itself 0 for a control without a dialog
// item.
bool CCtrlBase::IsMyId(int32_t id) { return id != 0 && id == m_itemId; }
bool CCtrlBase::IsMyWindow(HWND window) { return window != nullptr && window == m_controlWindow; }
bool CCtrlBase::IsMyTitleWindow(HWND window) { return window != nullptr && window == m_titleWindow; }

bool CCtrlBase::Validate() { return true; }
bool CCtrlBase::ValidateOnApply() { return Validate(); }

LRESULT CCtrlBase::OnPageDeactivate(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnPageActivate(CMsgInfo&) { return 0; }

LRESULT CCtrlBase::OnRefresh(CMsgInfo&) {
  // The flags come first because GetChangeFlags may bind the adapter to another feature, and
  // ReadValue has to read the value of the new one.
  const uint32_t flags = GetChangeFlags();
  const bool valueChanged = m_adapter != nullptr && m_adapter->ReadValue();
  Update(flags, valueChanged);
  return 0;
}

LRESULT CCtrlBase::OnCommand(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnHScroll(CMsgInfo&) { return 0; }

LRESULT CCtrlBase::OnToolTipText(CMsgInfo& message) {
  auto* record = reinterpret_cast<NMTTDISPINFOW*>(message.lParam);
  if (record == nullptr) return 0;
  const std::string feature = GetFeatureName();
  const int32_t type = m_dataMgr->GetLayoutTypeID(m_name);
  WString raw;
  switch (type) {
    case kLayoutStaticText:
      // Of the static texts only the fold, staple and print-position
      // titles show a tip: the others are the title of a control that has
      // its own.
      if (InList({"BiFoldSingleTitle", "BiFoldMultipleTitle", "CTriFoldSingleTitle", "ZTriFoldSingleTitle",
                       "2StapleTitle", "4StapleTitle", "PrintPositionTitle"},
                 feature))
        raw = GetTitleText();
      break;
    case kLayoutComboBox:
    case kLayoutIconicComboBox:
    case kLayoutListBox:
    case kLayoutEditBox:
    case kLayoutEditComboBox:
    case kLayoutRadioButtons:
    case kLayoutCheckBox:
    case kLayoutSpinEditBox:
    case kLayoutDateTime:
    case kLayoutSlider:
      // The listed features show their plain display name. The others show the title text, which
      // may carry the title suffix.
      raw = InList({"BookletFinishing", "BookletLayout", "BindEdge", "Divide", "Units"}, feature)
                ? GetFeatureDisplayName()
                : GetTitleText();
      break;
    case kLayoutPushButton:
    case kLayoutMenuItem:
      raw = InList({"OK", "Cancel", "Defaults", "DefaultAll", "Help"}, feature) ? GetFeatureDisplayName()
                                                                                     : GetTitleText();
      break;
    default: raw = GetFeatureDisplayName(); break;
  }
  // Title text normally arrives already formatted, and FormatText returns a text without a CR
  // unchanged. The display names taken directly still hold their variants and need this pass.
  m_displayText = StripAccelerator(FormatText(raw));
  // The record receives a pointer, not a copy, so the text must sit in a member that outlives this
  // call.
  record->lpszText = m_displayText.data();
  return 0;
}

LRESULT CCtrlBase::OnDateTimeChange(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnDeltaPos(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnDrawItem(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnCtlColorStatic(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnClick(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnDblClk(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnItemChanged(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnListKeyDown(CMsgInfo&) { return 0; }

LRESULT CCtrlBase::OnContextMenu(CMsgInfo& message) {
  const std::string topic = GetHelpTopic(message);
  if (topic.empty() || !CCtrCreator::IsLayoutNodeOfType(m_dataMgr, kContextMenuName, kLayoutMenu)) return 0;
  CContextMenu menu(m_owner, m_dataMgr, m_dialog, kContextMenuName, topic);
  menu.BuildItems();
  // The casts through short keep the sign of the screen coordinates. On a monitor left of the
  // primary one, a low word of 0xFFF6 must become -10, not 65526.
  const POINT at{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
  return menu.TrackAt(at) ? 1 : 0;
}

LRESULT CCtrlBase::OnHelp(CMsgInfo& message) {
  std::string down;
  if (SUCCEEDED(m_dataMgr->GetOptionString("IsHelpHotKeyDown", down)) && down == "True") {
    // The help key was just pressed in a subclassed control, which showed
    // the help itself: this request only gives the focus back.
    m_dataMgr->SetOptionString("IsHelpHotKeyDown", "False");
    SetFocus(m_controlWindow);
    return 0;
  }
  WString path;
  if (m_owner == nullptr || !m_owner->GetHelpFilePath(path)) path.clear();
  const std::string topic = GetHelpTopic(message);
  if (!topic.empty()) {
    const WString target = path + WSTR("::") + Utf8ToWide(topic);
    CallHtmlHelp(GetDesktopWindow(), target.c_str(), HH_DISPLAY_TOPIC, 0);
  }
  return 0;
}

bool CCtrlBase::UseToolTip() {
  std::string option;
  if (FAILED(CSwitchPass::ReadOption(m_dataMgr, "pfsst_UseToolTip", option))) return true;
  return option != "Off";
}

std::string CCtrlBase::GetHotKeys() {
  std::string keys;
  if (m_adapter == nullptr) return keys;
  const DisplayState state = m_adapter->GetState();
  if (state == kDspDisabled || state == kDspHidden) return keys;
  bool found = false;
  keys = HotKeyOf(FormatText(m_adapter->GetFeatureDisplayName()), found);
  // An ampersand in the feature's name settles the matter, even when nothing follows it and the
  // key is empty. The options are asked only when the name has none.
  if (found) return keys;
  auto* select = dynamic_cast<CDspInfo_Select*>(m_adapter.get());
  if (select == nullptr) return keys;
  const unsigned count = select->GetOptionCount();
  for (unsigned i = 0; i < count; ++i) {
    const OptionState option = select->GetOptionState(i);
    // Skipped before its text is looked at, so a disabled or hidden option neither adds a key nor
    // ends the loop.
    if (option == kDspDisabled || option == kDspHidden) continue;
    const std::string key = HotKeyOf(FormatText(select->GetOptionDisplayName(i)), found);
    // The first usable option without an ampersand ends the collection. "&Portrait", "Plain",
    // "&Landscape" gives "P", while the same list without "Plain" gives "PL".
    if (!found) break;
    keys += key;
  }
  return keys;
}

uint32_t CCtrlBase::GetChangeFlags() {
  uint32_t flags = 0;
  // Rebinding precedes the two state queries so that they speak of the new feature. The flags add
  // up: a new binding with changed option states gives 1 + 4 = 5.
  if (RebindFeature()) flags |= kChangeBinding;
  if (m_adapter == nullptr) return flags;
  if (m_adapter->UpdateState()) flags |= kChangeState;
  if (m_adapter->UpdateOptionStates()) flags |= kChangeOptionStates;
  return flags;
}

void CCtrlBase::RefreshContent(uint32_t, bool) { SetTitleText(); }
void CCtrlBase::RefreshValue() { UpdateState(); }

void CCtrlBase::Update(uint32_t flags, bool valueChanged) {
  // Flags 5 refresh content and then value; flags 4, or a changed value alone, refresh only the
  // value. With flags 0 and the same value no window is touched, which keeps idle refreshes free
  // of flicker.
  if (flags & kChangeBinding) RefreshContent(flags, valueChanged);
  if (flags != 0 || valueChanged) RefreshValue();
}

bool CCtrlBase::RebindFeature() {
  if (m_adapter == nullptr) return false;
  std::string feature;
  // A name that no longer has a feature is bound to the empty name, so the adapter does not go on
  // showing the former feature.
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  return m_adapter->SetFeature(feature);
}

bool CCtrlBase::IsTextFitting(HWND window) {
  // Holds 255 characters and the terminator; a longer window text is measured only up to there.
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  // Measured in the control's own font: a window DC comes with the system
  // font.
  HDC dc = GetDC(window);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  HGDIOBJ previous = font != nullptr && dc != nullptr ? SelectObject(dc, font) : nullptr;
  RECT needed{};
  // DT_CALCRECT only computes the rectangle and draws nothing.
  DrawTextW(dc, text, -1, &needed, DT_CALCRECT);
  // The control's font must be out of the DC before the DC is released.
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  RECT client{};
  GetClientRect(window, &client);
  // The comparison is strict: a text 80 pixels wide in an 80-pixel client area counts as not
  // fitting.
  return needed.right - needed.left < client.right - client.left;
}

bool CCtrlBase::HasDspInfo() { return m_adapter != nullptr; }

void CCtrlBase::SetTitleText() {
  const WString title = GetTitleText();
  SetWindowTextW(TitleItemWindow(), title.c_str());
  SetTitleFont();
}

bool CCtrlBase::GetAction(std::string& action) {
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", values))) return true;
  if (values.empty()) return false;
  action = values.front();
  return true;
}

bool CCtrlBase::HasOpenAction() {
  std::string action;
  // The result can be ignored: when GetAction finds no value, `action` stays empty and matches
  // neither name below.
  GetAction(action);
  return action == "OpenDialog" || action == "OpenMenu";
}

CSystemUIInfo* CCtrlBase::GetOwner() { return m_owner; }
IDataMgr* CCtrlBase::GetDataMgr() { return m_dataMgr; }
const std::string& CCtrlBase::GetName() { return m_name; }
CDspInfo* CCtrlBase::GetDspInfo() { return m_adapter.get(); }
// Takes ownership and deletes the adapter held before. One set ahead of Initialize makes that
// method return true at once, without registering the tool tip or testing availability.
void CCtrlBase::SetDspInfo(std::unique_ptr<CDspInfo> adapter) { m_adapter = std::move(adapter); }
HWND CCtrlBase::GetDialogWindow() { return m_dialog; }
HWND CCtrlBase::GetControlWindow() { return m_controlWindow; }
HWND CCtrlBase::GetTitleWindow() { return m_titleWindow; }
int32_t CCtrlBase::GetItemId() { return m_itemId; }
int32_t CCtrlBase::GetTitleItemId() { return m_titleItemId; }

std::string CCtrlBase::GetFeatureName() { return m_adapter != nullptr ? m_adapter->GetFeatureName() : std::string(); }
DisplayState CCtrlBase::GetDspState() { return m_adapter != nullptr ? m_adapter->GetState() : kDspNormal; }
WString CCtrlBase::GetFeatureDisplayName() {
  return m_adapter != nullptr ? m_adapter->GetFeatureDisplayName() : WString();
}

void CCtrlBase::SetTitleStringId(int32_t id) { m_titleStringId = id; }
int32_t CCtrlBase::GetTitleStringId() { return m_titleStringId; }
void CCtrlBase::SetDisplayText(const WString& text) { m_displayText = text; }
const WString& CCtrlBase::GetDisplayText() { return m_displayText; }

WString CCtrlBase::GetTitleText() {
  WString suffix;
  // Id 0 means no suffix and skips the load. When the load fails, the display name is returned
  // with its CR variants still in it, and m_displayText keeps its former text.
  if (m_titleStringId != 0 && !m_dataMgr->LoadDescriptionString(static_cast<UINT>(m_titleStringId), suffix))
    return GetFeatureDisplayName();
  m_displayText = FormatText(GetFeatureDisplayName()) + suffix;
  return m_displayText;
}

bool CCtrlBase::IsAvailable() {
  // Every control asks at every refresh: the manager's own array is read in
  // place, where a copy of the list cost each test an allocation per
  // feature of the description (the sample has over 300). A data manager
  // without the array answers with the list.
  const char** array = nullptr;
  DWORD count = 0;
  // Only S_OK with a non-null array counts; another success code falls through to the name list
  // below.
  if (m_dataMgr->GetFeatureArray(&array, &count) == S_OK && array != nullptr) {
    if (count == 0) return false;
    std::string feature;
    if (!m_dataMgr->GetFeature(m_name, feature) || feature.empty()) return false;
    // The manager's own array answers through the manager's set of its
    // names: the search below reads up to all of its 328 names a test.
    auto* manager = dynamic_cast<CDeviceModelMgr*>(m_dataMgr->GetDeviceModelMgr());
    const char** ownArray = nullptr;
    DWORD ownCount = 0;
    // The manager's set may answer only when both pointer and count show that the data manager
    // handed out this same array. A data manager with a list of its own is searched name by name
    // instead.
    if (manager != nullptr && manager->GetFeatureArray(&ownArray, &ownCount) == S_OK && ownArray == array &&
        ownCount == count)
      return manager->ListsFeatureName(feature);
    // strcmp stops at the first differing byte, where the string's
    // comparison measured every name first.
    const char* wanted = feature.c_str();
    for (DWORD i = 0; i < count; ++i) {
      if (array[i] != nullptr && array[i][0] == wanted[0] && std::strcmp(array[i], wanted) == 0) return true;
    }
    return false;
  }
  std::list<std::string> names;
  m_dataMgr->GetFeatureNameList(names);
  if (names.empty()) return false;
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature) || feature.empty()) return false;
  return std::find(names.begin(), names.end(), feature) != names.end();
}

WString CCtrlBase::FormatText(const WString& text) {
  // common CR name1 CR text1 CR name2 CR text2 ...; an empty name gives
  // the default for every other control.
  const size_t first = text.find(WCH('\r'));
  if (first == WString::npos) return text;
  WString fallback;
  size_t at = first + 1;
  // Take "Size CR CB_A CR Paper CR CR Format". The control CB_A returns "Paper" in the first
  // round. Another control reads an empty name in the second round, keeps "Format" as fallback and
  // returns it; without that last pair it would get "Size".
  while (at < text.size()) {
    const size_t nameEnd = text.find(WCH('\r'), at);
    // A name with no text after it ends the scan, and the fallback found so far still applies.
    if (nameEnd == WString::npos || nameEnd + 1 >= text.size()) break;
    const WString name = text.substr(at, nameEnd - at);
    const size_t textEnd = text.find(WCH('\r'), nameEnd + 1);
    const WString variant =
        text.substr(nameEnd + 1, textEnd == WString::npos ? WString::npos : textEnd - nameEnd - 1);
    if (WideToUtf8(name) == m_name) return variant;
    if (name.empty()) fallback = variant;
    if (textEnd == WString::npos) break;
    at = textEnd + 1;
  }
  // An empty fallback counts as none and gives the common text, whereas an empty variant under the
  // control's own name is returned as it is.
  return !fallback.empty() ? fallback : text.substr(0, first);
}

void CCtrlBase::MoveByDialogUnits(int32_t x, int32_t y, HWND window) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  POINT corner{rect.left, rect.top};
  // GetWindowRect answers in screen coordinates, while MoveWindow expects a child's position in
  // its parent's client area. The size needs no conversion.
  ScreenToClient(m_dialog, &corner);
  // The dialog's units come from the dialog's font, which a window DC does
  // not have selected.
  HDC dc = GetDC(m_dialog);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(m_dialog, WM_GETFONT, 0, 0));
  HGDIOBJ previous = font != nullptr && dc != nullptr ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(m_dialog, dc);
  // A dialog unit is a quarter of the average character width and an eighth of the height. At 96
  // DPI a width of 8 gives 2 pixels, so x = 3 moves the window 6 to the left. The division
  // truncates before the multiplication: a width of 7 gives 1 pixel a unit.
  const int horizontal = MulDiv(metrics.tmAveCharWidth, dpi, 96) / 4;
  const int vertical = MulDiv(metrics.tmHeight, dpi, 96) / 8;
  MoveWindow(window, corner.x - horizontal * x, corner.y - vertical * y, width, height, TRUE);
}

std::string CCtrlBase::GetHelpTopic(const CMsgInfo&) { return m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_name); }

INT_PTR CCtrlBase::DoAction(unsigned optionIndex) {
  if (m_adapter == nullptr) return 0;
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetOptionAttributeList(m_adapter->GetFeatureName(), m_adapter->GetOptionName(optionIndex),
                                               "*Action:", values)))
    return 0;
  // Needs the action and its target: "OpenDialog" followed by a name opens that dialog. A lone
  // value or a different action gives 0.
  if (values.size() < 2 || values[0] != "OpenDialog") return 0;
  return OpenDialog(values[1]);
}

INT_PTR CCtrlBase::OpenDialog(const std::string& dialogName) {
  return OpenLayoutDialog(m_owner, m_dataMgr, dialogName, m_dialog, m_controlWindow);
}

void CCtrlBase::SetTitleFont() {
  if (!IsTitleBold()) return;
  HWND title = TitleItemWindow();
  if (title == nullptr) return;
  if (g_titleFont == nullptr) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    // GetObjectW returns the number of bytes it stored. Anything but a full LOGFONTW leaves the
    // shared font null, the title keeps its own font, and the next title tries again.
    if (font != nullptr && GetObjectW(font, sizeof logFont, &logFont) == sizeof logFont)
      g_titleFont = CreateFontIndirectW(&logFont);
  }
  if (g_titleFont == nullptr) return;
  // WM_SETFONT does not hand over the font: g_titleFont remains its owner. FALSE asks for no
  // immediate redraw.
  SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(g_titleFont), FALSE);
}

HWND CCtrlBase::TitleItemWindow() {
  // The windows found when the control was made: every title searched the
  // dialog's items for its own again.
  const int32_t id = GetTitleItemId();
  // GetTitleItemId is virtual, so an override may name the control's own item or a different one.
  // The stored windows serve only when their ids match; other ids are looked up in the dialog.
  if (id == m_titleItemId && m_titleWindow != nullptr) return m_titleWindow;
  if (id == m_itemId && m_controlWindow != nullptr) return m_controlWindow;
  return GetDlgItem(m_dialog, id);
}

bool CCtrlBase::IsTitleBold() {
  std::string value;
  return !(SUCCEEDED(m_dataMgr->GetGlobalAttributeString("*SetTitleFont_NonBold:", value)) && value == "True");
}

DisplayState CCtrlBase::ApplyPermissionState(DisplayState state) {
  // States beyond kDspChecked pass through unchanged; only those up to it can be turned into
  // disabled.
  if (state > kDspChecked) return state;
  if (m_owner == nullptr || m_owner->GetUiKind() != kUiKindDevice) return kDspDisabled;
  // On the device sheet the settings that live outside the driver's
  // devmode stay changeable: they are the printer's, not the user's.
  const std::string feature = GetFeatureName();
  const std::string dataType = FirstValue(m_dataMgr, feature, "*OEMDataType:");
  if (dataType == "EXTERNAL") return state;
  // This data type alone is not enough: the feature must also be marked as device communication,
  // otherwise it ends up disabled.
  if (dataType == "EXTERNAL_PRINTERDATA" &&
      FirstValue(m_dataMgr, feature, "*FeatureProperty:") == "DEVICE_COMMUNICATION")
    return state;
  return kDspDisabled;
}

DisplayState CCtrlBase::GetState() {
  DisplayState state = GetDspState();
  // Without an owner no permission limit applies here, although ApplyPermissionState itself treats
  // a missing owner as a reason to disable.
  if (m_owner != nullptr && !m_owner->MayChangeSettings()) state = ApplyPermissionState(state);
  // Availability is applied last and outranks the rest: a feature that is not offered is hidden
  // whatever its adapter or the permission says.
  return IsAvailable() ? state : kDspHidden;
}

bool HasCurrentOption(IDataMgr* dataMgr, const std::string& feature, const std::string& option) {
  std::string current;
  // A failed read counts as a different option, so the answer is false.
  return SUCCEEDED(CSwitchPass::ReadOption(dataMgr, feature, current)) && current == option;
}

// Passes form a stack through m_outer. They must end in reverse order on the thread that began
// them, or t_switchPass would point to a pass that is gone.
CSwitchPass::CSwitchPass(IDataMgr* dataMgr) : m_dataMgr(dataMgr), m_outer(t_switchPass) { t_switchPass = this; }

CSwitchPass::~CSwitchPass() { t_switchPass = m_outer; }

HRESULT CSwitchPass::ReadOption(IDataMgr* dataMgr, const std::string& name, std::string& option) {
  CSwitchPass* pass = t_switchPass;
  // The rfind from position 0 is a prefix test. Options without the prefix may change during a
  // pass, so they are read from the manager each time.
  if (pass == nullptr || pass->m_dataMgr != dataMgr || dataMgr == nullptr || name.rfind("pfsst_", 0) != 0)
    return dataMgr->GetOptionString(name, option);
  const Read* kept = nullptr;
  // Only the innermost pass is searched; a nested pass reads a switch again even if the outer one
  // already holds it.
  for (const Read& read : pass->m_reads) {
    if (read.name == name) {
      kept = &read;
      break;
    }
  }
  if (kept == nullptr) {
    Read& read = pass->m_reads.emplace_back();
    read.name = name;
    // The result is kept with the text, so a switch that cannot be read is also asked only once a
    // pass and fails the same way each time.
    read.result = dataMgr->GetOptionString(name, read.option);
    kept = &read;
  }
  option = kept->option;
  return kept->result;
}

HWND FindLayoutItemWindow(IDataMgr* dataMgr, HWND dialog, const std::string& name, const char* attribute) {
  if (dataMgr == nullptr || dialog == nullptr) return nullptr;
  WString dll;
  UINT id = 0;
  try {
    // An id of 0 is treated as no item, even when the lookup itself succeeds.
    if (!dataMgr->GetResource(name, attribute, dll, id) || id == 0) return nullptr;
  } catch (const std::exception&) {
    // The layout handler's error for a name it lacks: not found.
    return nullptr;
  }
  return GetDlgItem(dialog, static_cast<int>(id));
}

HWND LastChildWindow(HWND control) {
  HWND last = nullptr;
  EnumChildWindows(
      control,
      [](HWND child, LPARAM found) -> BOOL {
        *reinterpret_cast<HWND*>(found) = child;
        // TRUE keeps the enumeration going, so each child overwrites the one before and the last
        // remains. EnumChildWindows also visits nested children; without any child the result
        // stays null.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&last));
  return last;
}

}  // namespace Qvpf
