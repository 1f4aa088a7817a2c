/*
 * Fills a drop-down list with a feature's visible options, draws its items and passes the user's
 * pick to the adapter. List items count visible options only while the adapter's indices count
 * hidden ones too, so GetOptionIndexOfVisible and CountVisibleOptions translate at each crossing.
 * Update rebuilds the items, measures them when the extension is on, and then sets the selection
 * and the tip. The measured widths decide both the dropped width and whether the tip shows the
 * full option name. A pick arrives through OnCommand, goes to OnSelEndOk and ends in a posted
 * refresh.
 */
#include "ui/display/controls/combos/combobox.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/critsec.h"
#include "framework/util/osversion.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/controls/ownerdrawnitem.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

constexpr int kComboMinVisibleItems = 10;

// CB_SETMINVISIBLE exists from Windows XP on; asked once per process.
bool ComboHasMinVisible() {
  static const bool xp = IsWindowsVersionAtLeast(5, 1);
  return xp;
}

// The widths of texts measured so far in the process, by the font's
// description and the text: every sheet's lists measure the same option
// names in the same fonts at their first fill. A font answers a text's width
// alike at every measuring; the table is emptied when it is full.
struct KeptWidths {
  // Bounds a table that lives as long as the process; emptying it costs only new measurements.
  static constexpr size_t kMaxEntries = 4096;
  CCriticalSection2 lock;
  std::unordered_map<WString, int> widths;
};

KeptWidths& Kept() {
  static KeptWidths kept;
  return kept;
}

}  // namespace

CComboBox::CComboBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CCtrlBase(owner, dataMgr, dialog, name, kTitleSuffixString) {}

CComboBox::~CComboBox() {
  if (m_warningIcon != nullptr) DestroyIcon(m_warningIcon);
  if (m_informationIcon != nullptr) DestroyIcon(m_informationIcon);
}

bool CComboBox::Initialize(CToolTip* toolTip) {
  // A bound control returns early, so its window is not added to the tool tip twice.
  if (m_adapter != nullptr) return true;
  // The base registers no tip: AttachToolTip decides, and subclasses may
  // bring a tip of their own.
  if (!CCtrlBase::Initialize(nullptr)) return false;
  AttachToolTip(toolTip);
  return true;
}

bool CComboBox::IsMyWindow(HWND window) {
  if (window == nullptr || m_controlWindow == nullptr) return false;
  if (window == m_controlWindow) return true;
  // The drop-down list is a window of its own, not a child of the control, so the system has to be
  // asked for it. The call fails unless cbSize is set.
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  return GetComboBoxInfo(m_controlWindow, &info) && info.hwndList == window;
}

LRESULT CComboBox::OnPageActivate(CMsgInfo& message) {
  SetItemHeights();
  return CCtrlBase::OnRefresh(message);
}

LRESULT CComboBox::OnCommand(CMsgInfo& message) {
  if (message.message != WM_COMMAND) return 0;
  switch (HIWORD(message.wParam)) {
    case CBN_DROPDOWN: return OnDropDown();
    // Closing the list without a pick may leave another item shown; the refresh returns to the
    // current option.
    case CBN_CLOSEUP: return OnRefresh(message);
    case CBN_SELENDOK: return OnSelEndOk(message);
    default: return 0;
  }
}

LRESULT CComboBox::OnDrawItem(CMsgInfo& message) {
  auto* record = reinterpret_cast<DRAWITEMSTRUCT*>(message.lParam);
  if (record == nullptr || m_adapter == nullptr) return 0;
  // A change of focus alone redraws nothing.
  if ((record->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return 0;
  // The item is -1 when the list is empty, which names no option.
  if (static_cast<int>(record->itemID) < 0) return 0;
  // A copy, since the steps below change its state and rectangle.
  DRAWITEMSTRUCT item = *record;
  const unsigned option = m_adapter->GetOptionIndexOfVisible(item.itemID);
  if (m_adapter->GetOptionState(option) == kDspDisabled) item.itemState |= ODS_DISABLED;
  // Kept before any step moves the rectangle, as GetIconColumnWidth counts from this edge.
  m_drawOrigin = item.rcItem.left;
  COLORREF text = 0, background = 0;
  GetItemTextColor(item, text);
  // The background goes before icon and text, or it would paint over them. The previous colours
  // are put back at the end because the device context belongs to the caller.
  FillItemBackground(item, background);
  DrawItemDecoration(item);
  DrawItemText(item);
  SetTextColor(item.hDC, text);
  SetBkColor(item.hDC, background);
  return 1;
}

bool CComboBox::UseToolTip() { return IsSwitchOn("pfsst_UseComboBoxExtension") || IsSwitchOn("pfsst_UseToolTip"); }

// The items are rebuilt only when the binding or the option states changed, but the selection is
// set on each call with an adapter, since the value can change alone and CB_RESETCONTENT drops the
// selection.
void CComboBox::Update(uint32_t flags, bool valueChanged) {
  if (m_adapter != nullptr && (flags & (kChangeBinding | kChangeOptionStates)) != 0) {
    SendMessageW(m_controlWindow, CB_RESETCONTENT, 0, 0);
    // The widths serve only the extension that widens the list, and are
    // measured in one device context: a device context and a font selected
    // for each option made up a tenth of opening the Basic tab.
    const bool extension = IsSwitchOn("pfsst_UseComboBoxExtension");
    std::optional<TextMeter> meter;
    if (extension) meter.emplace(m_controlWindow, m_dialog);
    int widest = 0;
    const unsigned count = m_adapter->GetOptionCount();
    for (unsigned i = 0; i < count; ++i) {
      if (m_adapter->GetOptionState(i) == kDspHidden) continue;
      const WString text = StripAccelerator(FormatText(m_adapter->GetOptionDisplayName(i)));
      // Items match visible options by position, so the list must not have the CBS_SORT style.
      SendMessageW(m_controlWindow, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      if (meter) widest = std::max(widest, meter->Width(text));
    }
    meter.reset();
    if (extension) FitExtension(widest);
  }
  // With option 1 of four hidden, current option 3 is list item 2.
  if (m_adapter != nullptr)
    SendMessageW(m_controlWindow, CB_SETCURSEL, m_adapter->CountVisibleOptions(m_adapter->GetCurrentIndex()), 0);
  CCtrlBase::Update(flags, valueChanged);
  UpdateToolTipText();
}

// Needs a bound adapter. Unlike Update it keeps accelerators in the texts, measures nothing and
// leaves the list without a selection, which the caller has to set.
void CComboBox::FillVisibleOptions() {
  SendMessageW(m_controlWindow, CB_RESETCONTENT, 0, 0);
  const unsigned count = m_adapter->GetOptionCount();
  for (unsigned i = 0; i < count; ++i) {
    if (m_adapter->GetOptionState(i) == kDspHidden) continue;
    const WString text = FormatText(m_adapter->GetOptionDisplayName(i));
    SendMessageW(m_controlWindow, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

LRESULT CComboBox::OnSelEndOk(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  const LRESULT visible = SendMessageW(m_controlWindow, CB_GETCURSEL, 0, 0);
  // Without a selection (CB_ERR) the list names no option: nothing is
  // chosen, and the refresh puts the current option back.
  if (visible >= 0) {
    // Resolved before the change, because a choice may hide or show other options and so renumber
    // the items.
    const unsigned option = m_adapter->GetOptionIndexOfVisible(static_cast<unsigned>(visible));
    const unsigned current = m_adapter->GetCurrentIndex();
    bool changed = false;
    {
      CChoiceMessageCreator creator(m_dataMgr, m_dialog);
      // If option 2 is current, picking 2 runs its action again, while a refused pick of 3 runs
      // none.
      changed = m_adapter->ChangeSelection(creator.Get(), static_cast<unsigned>(visible));
    }
    // Picking the current option again runs its "*Action:" again (a
    // dialog option reopens its dialog).
    if (changed || option == current) DoAction(option);
  }
  message.PostRefresh();
  UpdateToolTipText();
  return 1;
}

void CComboBox::GetItemTextColor(DRAWITEMSTRUCT& item, COLORREF& previous) { SetOwnerDrawnTextColor(item, previous); }

void CComboBox::FillItemBackground(DRAWITEMSTRUCT& item, COLORREF& previous) { FillOwnerDrawnBackground(item, previous); }

void CComboBox::DrawItemDecoration(DRAWITEMSTRUCT& item) { DrawItemIcon(item); }

void CComboBox::DrawItemIcon(DRAWITEMSTRUCT& item) {
  const unsigned option = m_adapter->GetOptionIndexOfVisible(item.itemID);
  int cx = GetSystemMetrics(SM_CXSMICON);
  int cy = GetSystemMetrics(SM_CYSMICON);
  ClampIconSize(cx, cy);
  HICON icon = nullptr;
  switch (m_adapter->GetOptionState(option)) {
    case kDspChangeNotice:
    case kDspAsk:
      // Loaded at the first item that needs it and kept for later draws; after a failed load the
      // next draw tries again.
      if (m_informationIcon == nullptr) m_informationIcon = LoadIcon(IDI_INFORMATION, cx, cy);
      icon = m_informationIcon;
      break;
    case kDspNotAllowed:
      if (m_warningIcon == nullptr) m_warningIcon = LoadIcon(IDI_WARNING, cx, cy);
      icon = m_warningIcon;
      break;
    default: return;
  }
  // An icon that cannot be loaded is left out; the text is drawn as usual.
  if (icon == nullptr) return;
  // PrepareDraw may be overridden, and working on a copy keeps its changes from the rectangle the
  // text uses.
  DRAWITEMSTRUCT copy = item;
  PrepareDraw(copy);
  DrawIconEx(copy.hDC, copy.rcItem.left + 1, copy.rcItem.top, icon, cx, cy, 0, nullptr, DI_NORMAL);
}

void CComboBox::DrawItemExtra(DRAWITEMSTRUCT&) {}

void CComboBox::DrawItemText(DRAWITEMSTRUCT& item) {
  const unsigned option = m_adapter->GetOptionIndexOfVisible(item.itemID);
  // Otherwise the text would paint its own background over the filled one.
  SetBkMode(item.hDC, TRANSPARENT);
  const WString text = StripAccelerator(FormatText(m_adapter->GetOptionDisplayName(option)));
  // Called for its effect on the left edge. Items without an icon are indented as well, so the
  // texts line up.
  GetIconColumnWidth(item);
  DrawTextW(item.hDC, text.c_str(), -1, &item.rcItem, DT_VCENTER | DT_SINGLELINE);
}

void CComboBox::SetItemHeights() {
  if (m_controlWindow == nullptr) return;
  if (GetWindowLongPtrW(m_controlWindow, GWL_STYLE) & CBS_OWNERDRAWFIXED) {
    HDC dc = GetDC(m_controlWindow);
    const int height = GetItemHeight(dc);
    ReleaseDC(m_controlWindow, dc);
    // Index -1 is the selection field, index 0 the height shared by the items of a fixed
    // owner-drawn list.
    SendMessageW(m_controlWindow, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(m_controlWindow, CB_SETITEMHEIGHT, 0, height);
  }
  if (ComboHasMinVisible()) SendMessageW(m_controlWindow, CB_SETMINVISIBLE, kComboMinVisibleItems, 0);
}

void CComboBox::PrepareDraw(DRAWITEMSTRUCT&) {}

void CComboBox::OffsetItemImage(DRAWITEMSTRUCT& item) { item.rcItem.left += 1; }

int CComboBox::GetIconColumnWidth(DRAWITEMSTRUCT& item) {
  const int width = GetSystemMetrics(SM_CXSMICON) + 4;
  // Set from the stored origin rather than added to the edge, so repeated calls do not shift the
  // text further: origin 3 and a 16-pixel icon give 23 each time.
  item.rcItem.left = m_drawOrigin + width;
  return width;
}

int CComboBox::GetItemHeight(HDC dc) { return ItemHeightFromFont(dc); }

int CComboBox::ItemHeightFromFont(HDC dc) {
  if (dc == nullptr) return 0;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // A text height of 16 gives 14 at 96 dpi and 21 at 144 dpi.
  return MulDiv(metrics.tmHeight - 2, GetDeviceCaps(dc, LOGPIXELSY), 96);
}

void CComboBox::AttachToolTip(CToolTip* toolTip) {
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  // A null tip is stored too and makes UpdateToolTipText do nothing. The control does not delete
  // the tip.
  m_toolTip = toolTip;
}

CToolTip* CComboBox::GetToolTip() { return m_toolTip; }

// A cut-off text takes precedence: the tip then shows the full option name, and never the title.
// If the deciding switch is off, the tip's text becomes empty.
void CComboBox::UpdateToolTipText() {
  if (m_toolTip == nullptr) return;
  // Each switch is read only where it decides: both are option reads.
  WString text;
  if (m_textDoesNotFit) {
    if (IsSwitchOn("pfsst_UseComboBoxExtension")) GetFeatureText(text);
  } else if (IsSwitchOn("pfsst_UseToolTip")) {
    text = StripAccelerator(FormatText(GetTitleText()));
  }
  // The tool keeps its own copy of the text.
  m_tipText = text;
  m_toolTip->UpdateWindowToolText(m_controlWindow, m_tipText.c_str());
}

void CComboBox::GetFeatureText(WString& text) {
  text.clear();
  std::string option;
  if (FAILED(m_dataMgr->GetOptionString(GetFeatureName(), option))) return;
  if (!m_dataMgr->GetOptionDisplayNameString(GetFeatureName(), option, text)) text.clear();
}

HICON CComboBox::LoadIcon(LPCWSTR iconId, int cx, int cy) {
  if (!IsVistaOrLater())
    return static_cast<HICON>(LoadImageW(nullptr, iconId, IMAGE_ICON, cx, cy, LR_SHARED));
  HICON icon = nullptr;
  // This function exists from Vista on, hence the LoadImageW branch for older systems.
  if (FAILED(LoadIconWithScaleDown(nullptr, iconId, cx, cy, &icon))) return nullptr;
  return icon;
}

void CComboBox::ClampIconSize(int& cx, int& cy) {
  HDC dc = GetDC(m_controlWindow);
  // The icon must not be taller than the item: a height of 14 limits a 16-pixel icon to 13 on
  // Vista and later, and to 14 before.
  int limit = ItemHeightFromFont(dc);
  ReleaseDC(m_controlWindow, dc);
  if (limit <= 0) return;
  if (IsVistaOrLater()) --limit;
  // A limit of nothing (no context, or a font of at most two pixels)
  // leaves the size as it is rather than drawing no icon.
  if (limit <= 0) return;
  cx = std::min(cx, limit);
  cy = std::min(cy, limit);
}

LRESULT CComboBox::OnDropDown() {
  // A width of 0, as before any fitting, has no effect, since Windows never makes the list
  // narrower than the control.
  SendMessageW(m_controlWindow, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(m_droppedWidth), 0);
  return 1;
}

void CComboBox::LayoutExtension(int widest) {
  if (IsSwitchOn("pfsst_UseComboBoxExtension")) FitExtension(widest);
}

void CComboBox::FitExtension(int widest) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // On failure the earlier width and cut-off flag stay in force.
  if (!GetComboBoxInfo(m_controlWindow, &info)) return;
  const int itemWidth = info.rcItem.right - info.rcItem.left;
  const int iconColumn =
      (GetWindowLongPtrW(m_controlWindow, GWL_STYLE) & CBS_OWNERDRAWFIXED) ? GetSystemMetrics(SM_CXSMICON) + 4 : 0;
  // A 120-pixel text with a 20-pixel icon column needs 140. An item area of 130 cuts it off, and
  // with a 17-pixel scroll bar the list drops 161 wide; an area of exactly 140 fits.
  if (itemWidth < widest + iconColumn) {
    m_textDoesNotFit = true;
    m_droppedWidth = widest + GetSystemMetrics(SM_CXVSCROLL) + iconColumn + 4;
  } else {
    m_textDoesNotFit = false;
    m_droppedWidth = itemWidth;
  }
}

CComboBox::TextMeter::TextMeter(HWND control, HWND dialog) : m_window(control) {
  if (m_window == nullptr) return;
  m_font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW font{};
  // The raw LOGFONTW serves as the key's prefix. Its fixed length keeps font and text apart in the
  // joined key.
  if (m_font != nullptr && GetObjectW(m_font, sizeof font, &font) == sizeof font)
    m_fontKey.assign(reinterpret_cast<const WCHAR*>(&font), sizeof font / sizeof(WCHAR));
}

CComboBox::TextMeter::~TextMeter() {
  if (m_dc == nullptr) return;
  // The original font goes back in before the device context is released.
  if (m_previous != nullptr) SelectObject(m_dc, m_previous);
  ReleaseDC(m_window, m_dc);
}

int CComboBox::TextMeter::Measure(const WString& text) {
  // Taken only once a text has to be measured, so a fill served from the kept widths needs no
  // device context. The flag also stops a failed GetDC from being repeated for each text.
  if (!m_triedDc) {
    m_triedDc = true;
    m_dc = m_window != nullptr ? GetDC(m_window) : nullptr;
    m_previous = m_dc != nullptr && m_font != nullptr ? SelectObject(m_dc, m_font) : nullptr;
  }
  if (m_dc == nullptr) return 0;
  RECT rect{};
  DrawTextW(m_dc, text.c_str(), -1, &rect, DT_CALCRECT);
  return rect.right - rect.left;
}

int CComboBox::TextMeter::Width(const WString& text) {
  if (m_window == nullptr) return 0;
  if (m_fontKey.empty()) return Measure(text);
  const WString key = m_fontKey + text;
  KeptWidths& kept = Kept();
  {
    // The lock covers the lookup and the insertion but not the measuring between them. Two threads
    // may thus measure the same text; emplace then keeps the first width.
    CCriticalSection2Guard guard(kept.lock);
    const auto it = kept.widths.find(key);
    if (it != kept.widths.end()) return it->second;
  }
  const int width = Measure(text);
  if (m_dc == nullptr) return width;  // not measured: nothing to keep
  CCriticalSection2Guard guard(kept.lock);
  if (kept.widths.size() >= KeptWidths::kMaxEntries) kept.widths.clear();
  kept.widths.emplace(key, width);
  return width;
}

// Builds a meter for each call; for many texts, one shared TextMeter saves fetching the context
// and font repeatedly.
int CComboBox::MeasureText(const WString& text) { return TextMeter(m_controlWindow, m_dialog).Width(text); }

bool CComboBox::IsSwitchOn(const char* feature) { return HasCurrentOption(m_dataMgr, feature, "On"); }

int CComboBox::Scale(HDC dc, int index, double pixelsAt96) {
  // Truncates rather than rounds: 5 pixels at 144 dpi are 7.5 and become 7.
  return static_cast<int>(GetDeviceCaps(dc, index) / 96.0 * pixelsAt96);
}

}  // namespace Qvpf
