/*
 * Fills and draws a combo box whose rows carry columns of paper data read from the data manager.
 * Initialisation writes the device's tray order to "ValidTray" and parses it back into
 * m_validTrays; GetTrayIndex turns a list position into a tray index with it, and TrayNumber turns
 * that into the suffix of the data keys. Update refills the list if needed, then has BuildTrayInfo
 * store the texts by option keyword and measure the columns. The drawing methods and
 * GetFeatureText reuse that table and those widths, so BuildTrayInfo must have run before them.
 */
#include "ui/display/controls/combos/combobox_inputbinandpaperinfo.h"

#include <algorithm>
#include <climits>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/rules/finishingrules.h"
#include "platform/commctrl.h"
#include "ui/display/controls/traytexts.h"

namespace Qvpf {
namespace {

// These keywords are compared exactly with the adapter's option names. The two automatic ones get
// no tray number, the bypass tray takes a number without being looked up by it, and the
// interposer's row holds a name but no paper data.
constexpr char kAutoTray[] = "Auto";
constexpr char kAutoTypeColorTray[] = "Auto_Type_Color";
constexpr char kBypassTray[] = "Bypass";
constexpr char kInterposerTray[] = "Interposer";
constexpr UINT kFeedIconShortEdge = 22720;
constexpr UINT kFeedIconLongEdge = 22721;
// The fixed columns, in horizontal dialog units, when the list keeps the
// control's width.
constexpr int kSizeColumnUnits = 71;
// Like the other two fixed columns this is an offset from the drawing origin, not a width: the
// type column runs from 123 to 164, so it is 41 units wide.
constexpr int kTypeColumnUnits = 123;
constexpr int kColorColumnUnits = 164;
// Added to each measured column, so a column without texts is still this wide.
constexpr int kColumnPadUnits = 8;
// DT_VCENTER works only together with DT_SINGLELINE; the ellipsis marks a text cut at its column's
// right edge.
constexpr UINT kTrayText = DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS;

}  // namespace

CComboBox_InputBinAndPaperInfo::CComboBox_InputBinAndPaperInfo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                               const std::string& name, bool showAutoDetails)
    : CComboBox(owner, dataMgr, dialog, name), m_showAutoDetails(showAutoDetails) {}

CComboBox_InputBinAndPaperInfo::~CComboBox_InputBinAndPaperInfo() {
  m_trayTable.clear();
  m_validTrays.clear();
}

bool CComboBox_InputBinAndPaperInfo::Initialize(CToolTip*) {
  // The result is kept and returned last, so that the tray list is stored and read even when the
  // binding failed.
  const bool bound = CComboBox::Initialize(&m_ownToolTip);
  // The order matters: ReadValidTrays parses the option that this call writes, and GetTrayIndex
  // finds no tray until m_validTrays is filled.
  StoreValidTrays();
  ReadValidTrays();
  return bound;
}

void CComboBox_InputBinAndPaperInfo::AttachToolTip(CToolTip* toolTip) {
  // The tip is the combo box's own child, so that a row as long as the
  // list is wrapped only at its line breaks; its text is set only by
  // UpdateToolTipText.
  if (toolTip != nullptr && m_controlWindow != nullptr && !toolTip->Create(m_controlWindow, INT_MAX)) toolTip = nullptr;
  // A tip whose window could not be created reaches the base class as null. With no control
  // window, creation is not tried and the tip is passed on as it came.
  CComboBox::AttachToolTip(toolTip);
}

// Collects the "InputBin" options under a hiding constraint, then joins the macro's sequence
// without them. For the sequence Tray1, Tray2, Tray3 with Tray2 hidden, "ValidTray" becomes
// "Tray1#Tray3#". Other kinds of constraint leave a tray in the list, and without a constraint
// handler nothing is filtered.
void CComboBox_InputBinAndPaperInfo::StoreValidTrays() {
  std::vector<std::string> hidden;
  if (ICstHandler* handler = m_dataMgr->GetCstHandler()) {
    CCstOptionsInfo constrained;
    handler->CollectConstrainedOptions(nullptr, 0, "InputBin", constrained);
    for (const ConstrainedOption& item : constrained.GetOptions())
      if (item.kind == kCstHide) hidden.push_back(item.option);
  }
  std::vector<std::string> sequence;
  // A failed evaluation counts as an empty sequence, so an incomplete list is not stored.
  if (!m_dataMgr->EvaluateMacroTarget("@CM_InputBin_ADCSequence", "InputBin", sequence)) sequence.clear();
  std::string text;
  for (const std::string& tray : sequence) {
    if (std::find(hidden.begin(), hidden.end(), tray) != hidden.end()) continue;
    text += tray + "#";
  }
  // Written even when the text is empty, so that a list stored earlier does not outlive the trays
  // it named.
  m_dataMgr->SetOptionString("ValidTray", text);
}

void CComboBox_InputBinAndPaperInfo::ReadValidTrays() {
  m_validTrays.clear();
  std::string text;
  if (FAILED(m_dataMgr->GetOptionString("ValidTray", text))) return;
  size_t at = 0;
  while (true) {
    // Runs of '#' are skipped, so no empty keyword is taken: "Tray1##Tray2#" gives two entries,
    // while "Tray1#Tray2" gives Tray1 alone.
    const size_t start = text.find_first_not_of('#', at);
    if (start == std::string::npos) break;
    const size_t end = text.find('#', start);
    // A last keyword without its '#' is not taken.
    if (end == std::string::npos) break;
    m_validTrays.push_back(text.substr(start, end - start));
    at = end + 1;
  }
}

// Finds the bypass tray's number among the visible options, then the option's place in
// m_validTrays, and corrects the place for the bypass. With visible options Auto, Tray1, Tray2,
// Bypass, Tray3 and valid trays Tray1, Tray2, Tray3, the bypass is number 3; Tray2 stays 2 and
// Tray3, at position 3, becomes 4.
int CComboBox_InputBinAndPaperInfo::GetTrayIndex(unsigned visibleItem) {
  if (m_adapter == nullptr) return -1;
  int bypass = -1;
  int counter = 1;
  const unsigned count = m_adapter->GetOptionCount();
  for (unsigned i = 0; i < count; ++i) {
    const std::string name = m_adapter->GetOptionName(i);
    // Automatic and hidden options take no number, so they must not advance the counter.
    if (name == kAutoTray || name == kAutoTypeColorTray || m_adapter->GetOptionState(i) == kDspHidden) continue;
    if (name == kBypassTray) {
      bypass = counter;
      break;
    }
    ++counter;
  }
  const std::string keyword = m_adapter->GetOptionName(m_adapter->GetOptionIndexOfVisible(visibleItem));
  const auto found = std::find(m_validTrays.begin(), m_validTrays.end(), keyword);
  if (found == m_validTrays.end()) return -1;
  const int position = static_cast<int>(found - m_validTrays.begin()) + 1;
  // Without a visible bypass tray the position is the tray index, as the
  // tray menu and the paper summary count it, so that each row reads its
  // own tray's reports; a bypass tray ahead takes one number.
  if (bypass < 0) return position;
  return position < bypass ? position : position + 1;
}

// The index is cast to an unsigned type, so a negative one must be rejected first, as the callers
// here do.
std::string CComboBox_InputBinAndPaperInfo::TrayNumber(int trayIndex) {
  return std::to_string(MapTrayNumber(m_dataMgr, static_cast<DWORD>(trayIndex)));
}

// Asks only whether the lookup succeeds; the text itself is dropped.
bool CComboBox_InputBinAndPaperInfo::HasTrayColor(int trayIndex) {
  WString text;
  return GetTrayPaperColorText("PaperColor_Tray" + TrayNumber(trayIndex), text, m_dataMgr);
}

WString CComboBox_InputBinAndPaperInfo::OhpName() {
  WString name;
  if (!m_dataMgr->GetFeatureDisplayNameString("OHPPaperTypeDisplayName", name)) name.clear();
  return name;
}

// "None" gives an empty text, which leaves the column blank, and "OHP" takes its name from a
// feature of its own instead of the paper-type lookup.
WString CComboBox_InputBinAndPaperInfo::AutoPaperType() {
  std::string option;
  if (FAILED(m_dataMgr->GetOptionString("PaperType", option)) || option == "None") return {};
  if (option == "OHP") return OhpName();
  WString text;
  GetTrayPaperTypeText("PaperType", text, m_dataMgr);
  return text;
}

WString CComboBox_InputBinAndPaperInfo::AutoPaperColor() {
  std::string option;
  if (FAILED(m_dataMgr->GetOptionString("PaperColor", option))) option.clear();
  WString text;
  if (!m_dataMgr->GetOptionDisplayNameString("PaperColor", option, text)) text.clear();
  return text;
}

// The feature read depends on the control and the page language. For CMB_D009_OHPPaperTray under
// "PS" it is "PaperType" if the bypass is the chosen tray and "OHPPaperType" otherwise; in other
// cases it is "BypassPaperType". A failed read of "PDLKind" leaves the text empty whichever
// feature would apply.
WString CComboBox_InputBinAndPaperInfo::BypassPaperType() {
  std::string pdl;
  if (FAILED(m_dataMgr->GetOptionString("PDLKind", pdl))) return {};
  std::string feature = "BypassPaperType";
  if (m_name == "CMB_D009_OHPPaperTray" && pdl == "PS") {
    std::string tray;
    if (FAILED(m_dataMgr->GetOptionString("InputBin", tray))) return {};
    feature = tray == kBypassTray ? "PaperType" : "OHPPaperType";
  }
  std::string value;
  if (FAILED(m_dataMgr->GetOptionString(feature, value))) value.clear();
  WString text;
  if (value == "OHP") {
    text = OhpName();
  } else if (!m_dataMgr->GetOptionDisplayNameString(feature, value, text)) {
    text.clear();
  }
  StripBracketedText(text, kPaperTypeBracketString, m_dataMgr);
  return text;
}

WString CComboBox_InputBinAndPaperInfo::TrayPaperSize(const std::string& number) {
  WString size, direction;
  // Without a size the direction is left out too, so the column is either blank or starts with the
  // size.
  if (!GetTrayPaperSizeText("PaperSize_Tray" + number, size, m_dataMgr) || size.empty()) return {};
  GetTrayFeedDirectionText("PaperDirection_Tray" + number, direction, m_dataMgr);
  return size + WSTR(" ") + direction;
}

WString CComboBox_InputBinAndPaperInfo::TrayPaperType(const std::string& number) {
  const std::string key = "PaperType_Tray" + number;
  std::string value;
  if (SUCCEEDED(m_dataMgr->GetOptionString(key, value)) && value == "OHP") return OhpName();
  WString text;
  GetTrayPaperTypeText(key, text, m_dataMgr);
  return text;
}

WString CComboBox_InputBinAndPaperInfo::TrayPaperColor(const std::string& number) {
  WString text;
  GetTrayPaperColorText("PaperColor_Tray" + number, text, m_dataMgr);
  return text;
}

// MapDialogRect converts by the dialog's font. With a base width of 8 pixels, 71 units become 71 *
// 8 / 4 = 142 pixels.
int CComboBox_InputBinAndPaperInfo::DialogUnitsX(int units) {
  RECT rect{0, 0, units, 0};
  MapDialogRect(m_dialog, &rect);
  return rect.right;
}

int CComboBox_InputBinAndPaperInfo::ScaleX(double pixelsAt96) {
  HDC dc = GetDC(m_controlWindow);
  const int pixels = dc != nullptr ? Scale(dc, LOGPIXELSX, pixelsAt96) : static_cast<int>(pixelsAt96);
  if (dc != nullptr) ReleaseDC(m_controlWindow, dc);
  return pixels;
}

// Makes one row per visible option and widens the columns to the longest text met. The widths
// start again from zero on each call, so they can shrink when the reports change.
void CComboBox_InputBinAndPaperInfo::BuildTrayInfo() {
  if (m_adapter == nullptr) return;
  int name = 0, size = 0, type = 0, color = 0;
  // Every column's texts in one device context with the font selected once.
  TextMeter meter(m_controlWindow, m_dialog);
  const unsigned count = m_adapter->GetOptionCount();
  for (unsigned i = 0; i < count; ++i) {
    if (m_adapter->GetOptionState(i) == kDspHidden) continue;
    const std::string keyword = m_adapter->GetOptionName(i);
    CTrayInfo row;
    if (keyword == kAutoTray) {
      if (m_showAutoDetails) {
        row.paperType = AutoPaperType();
        row.paperColor = AutoPaperColor();
      }
    } else if (keyword == kBypassTray) {
      row.paperType = BypassPaperType();
    } else if (keyword != kInterposerTray) {
      // CountVisibleOptions gives the option's position in the list, which is what GetTrayIndex
      // expects.
      const int tray = GetTrayIndex(m_adapter->CountVisibleOptions(i));
      // An option outside the valid trays is passed over before the measuring, so its name does
      // not widen the name column.
      if (tray < 0) continue;
      const std::string number = TrayNumber(tray);
      row.paperSize = TrayPaperSize(number);
      row.paperType = TrayPaperType(number);
      if (HasTrayColor(tray)) row.paperColor = TrayPaperColor(number);
    }
    // An existing entry is overwritten field by field, not replaced, so a pointer from
    // FindTrayInfo stays valid across a rebuild.
    std::unique_ptr<CTrayInfo>& entry = m_trayTable[keyword];
    if (entry == nullptr) entry = std::make_unique<CTrayInfo>();
    entry->paperType = row.paperType;
    entry->paperSize = row.paperSize;
    entry->paperColor = row.paperColor;
    name = std::max(name, meter.Width(m_adapter->GetOptionDisplayName(i)));
    if (!row.paperSize.empty()) size = std::max(size, meter.Width(row.paperSize));
    if (!row.paperType.empty()) type = std::max(type, meter.Width(row.paperType));
    if (!row.paperColor.empty()) color = std::max(color, meter.Width(row.paperColor));
  }
  const int pad = DialogUnitsX(kColumnPadUnits);
  m_nameColumn = name + pad;
  m_paperSizeColumn = size + pad;
  m_paperTypeColumn = type + pad;
  m_paperColorColumn = color + pad;
  // Must equal the offsets DrawItemText adds up. With an icon of 16, columns of 76 (name), 66
  // (size), 56 (type) and 46 (colour) and the 14 unscaled, the width is 16 + 66 + 76 + 56 + 46 +
  // 14 + 4 = 278.
  m_rowWidth = GetSystemMetrics(SM_CXSMICON) + m_paperSizeColumn + m_nameColumn + m_paperTypeColumn +
               m_paperColorColumn + ScaleX(14) + 4;
}

const CTrayInfo* CComboBox_InputBinAndPaperInfo::FindTrayInfo(const std::string& keyword) const {
  const auto found = m_trayTable.find(keyword);
  return found != m_trayTable.end() ? found->second.get() : nullptr;
}

void CComboBox_InputBinAndPaperInfo::Update(uint32_t flags, bool valueChanged) {
  if (m_adapter == nullptr) return CCtrlBase::Update(flags, valueChanged);
  if ((flags & (kChangeBinding | kChangeOptionStates)) != 0) FillVisibleOptions();
  // Comes before the fit test and the tip, since both depend on the new texts and widths.
  BuildTrayInfo();
  if (IsSwitchOn("pfsst_UseComboBoxExtension")) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(m_controlWindow, &info)) {
      // Measured from the item's left edge to the button's right edge. With 200 pixels available
      // and a row of 278 the row does not fit and the dropped list becomes 278 wide; with 300
      // available it stays at 300. If GetComboBoxInfo fails, both members keep their values.
      const int available = info.rcButton.right - info.rcItem.left;
      m_textDoesNotFit = available < m_rowWidth;
      m_droppedWidth = m_textDoesNotFit ? m_rowWidth : available;
    }
  }
  // The message takes a list position, and hidden options have none: if option 1 of 0, 1, 2 is
  // hidden, option 2 is item 1. It follows the refill so that the position refers to the new list.
  SendMessageW(m_controlWindow, CB_SETCURSEL, m_adapter->CountVisibleOptions(m_adapter->GetCurrentIndex()), 0);
  CCtrlBase::Update(flags, valueChanged);
  UpdateToolTipText();
}

LRESULT CComboBox_InputBinAndPaperInfo::OnRefresh(CMsgInfo& message) {
  const LRESULT result = CCtrlBase::OnRefresh(message);
  InvalidateRect(m_controlWindow, nullptr, TRUE);
  // Paints now instead of waiting for the message queue to run empty.
  UpdateWindow(m_controlWindow);
  return result;
}

// Adds the paper columns to what the base class draws. In the extended mode the offsets come from
// the measured widths, otherwise from the fixed units and the item's right edge.
void CComboBox_InputBinAndPaperInfo::DrawItemText(DRAWITEMSTRUCT& item) {
  CComboBox::DrawItemText(item);
  const bool extended = IsSwitchOn("pfsst_UseComboBoxExtension");
  int sizeX = 0, typeX = 0, colorX = 0, end = 0;
  if (extended) {
    // With the widths of the example in BuildTrayInfo, the size starts at 16 + 76 + 14 + 4 = 110,
    // the type at 176 and the colour at 232, which leaves exactly its 46 pixels before the end at
    // 278.
    sizeX = m_drawOrigin + GetSystemMetrics(SM_CXSMICON) + m_nameColumn + Scale(item.hDC, LOGPIXELSX, 14) + 4;
    typeX = sizeX + m_paperSizeColumn;
    colorX = typeX + m_paperTypeColumn;
    end = m_drawOrigin + m_rowWidth;
  } else {
    sizeX = m_drawOrigin + DialogUnitsX(kSizeColumnUnits) + Scale(item.hDC, LOGPIXELSX, 14);
    typeX = m_drawOrigin + DialogUnitsX(kTypeColumnUnits);
    colorX = m_drawOrigin + DialogUnitsX(kColorColumnUnits);
    end = item.rcItem.right;
  }
  const std::string keyword = m_adapter->GetOptionName(m_adapter->GetOptionIndexOfVisible(item.itemID));
  static const CTrayInfo kEmpty;
  const CTrayInfo* found = FindTrayInfo(keyword);
  const CTrayInfo& row = found != nullptr ? *found : kEmpty;
  SetBkMode(item.hDC, TRANSPARENT);
  auto draw = [&](const WString& text, int left, int right) {
    // A column that has been closed up (right not beyond left) draws nothing.
    if (text.empty() || right <= left) return;
    RECT rect = item.rcItem;
    rect.left = left;
    rect.right = right;
    DrawTextW(item.hDC, text.c_str(), -1, &rect, kTrayText);
  };
  if (keyword == kAutoTray) {
    if (m_showAutoDetails) {
      draw(row.paperType, typeX, colorX);
      draw(row.paperColor, colorX, end);
    }
    return;
  }
  if (keyword == kBypassTray) {
    draw(row.paperType, typeX, end);
    return;
  }
  const int tray = GetTrayIndex(item.itemID);
  // An option that is no valid tray keeps just what the base class drew.
  if (tray < 0) return;
  // Without a colour the type may take the rest of the row.
  if (!extended && !HasTrayColor(tray)) colorX = end;
  draw(row.paperSize, sizeX, typeX);
  draw(row.paperType, typeX, colorX);
  draw(row.paperColor, colorX, end);
}

void CComboBox_InputBinAndPaperInfo::DrawItemDecoration(DRAWITEMSTRUCT& item) {
  DrawItemIcon(item);
  const int tray = GetTrayIndex(item.itemID);
  if (tray < 0) return;
  std::string direction;
  if (FAILED(m_dataMgr->GetOptionString("PaperDirection_Tray" + TrayNumber(tray), direction))) return;
  HICON icon = GetFeedDirectionIcon(direction);
  if (icon == nullptr) return;
  // The picture stands in front of the size text, which DrawItemText starts a scaled 14 pixels
  // further right in both modes: at 96 against 110 in the example.
  const int x = IsSwitchOn("pfsst_UseComboBoxExtension") ? GetSystemMetrics(SM_CXSMICON) + m_nameColumn + 4
                                                          : DialogUnitsX(kSizeColumnUnits);
  DrawIcon(item.hDC, m_drawOrigin + x, item.rcItem.top, icon);
  DestroyIcon(icon);
}

// The two pictures change places when "pfsst_FeedDirection" is "FB": "SEF" then loads 22721
// instead of 22720, and "LEF" the reverse. A failed read of that option counts as not "FB".
HICON CComboBox_InputBinAndPaperInfo::GetFeedDirectionIcon(const std::string& direction) {
  WString module;
  if (!m_dataMgr->QueryResourceOption("Layout", module)) module.clear();
  std::string device;
  const bool fb = SUCCEEDED(m_dataMgr->GetOptionString("pfsst_FeedDirection", device)) && device == "FB";
  UINT id = 0;
  if (direction == "SEF") {
    id = fb ? kFeedIconLongEdge : kFeedIconShortEdge;
  } else if (direction == "LEF") {
    id = fb ? kFeedIconShortEdge : kFeedIconLongEdge;
  } else {
    return nullptr;
  }
  HMODULE holder = m_dataMgr->FindResourceModule(module, id, RT_GROUP_ICON);
  if (holder == nullptr) return nullptr;
  return static_cast<HICON>(LoadImageW(holder, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED));
}

WString CComboBox_InputBinAndPaperInfo::PadToWidth(const WString& text, int width) {
  const int space = MeasureText(WSTR(" "));
  WString padded = text;
  // A font whose blank has no width cannot pad.
  if (space <= 0) return padded;
  // Half a blank is added so that the cast rounds to the nearest count: with 18 pixels to fill and
  // a blank of 5, (18 + 2.5) / 5 gives 4. A text already wider than the column gets a count of
  // zero or less and stays as it is.
  const int n = static_cast<int>((width - MeasureText(text) + space * 0.5) / space);
  if (n > 0) padded.append(static_cast<size_t>(n), WCH(' '));
  return padded;
}

void CComboBox_InputBinAndPaperInfo::GetFeatureText(WString& text) {
  text.clear();
  if (m_adapter == nullptr) return;
  const unsigned current = m_adapter->GetCurrentIndex();
  static const CTrayInfo kEmpty;
  const CTrayInfo* found = FindTrayInfo(m_adapter->GetOptionName(current));
  // An option without a stored row still gives its name, followed by blank columns.
  const CTrayInfo& row = found != nullptr ? *found : kEmpty;
  text = PadToWidth(m_adapter->GetOptionDisplayName(current), m_nameColumn) +
         PadToWidth(row.paperSize, m_paperSizeColumn) + PadToWidth(row.paperType, m_paperTypeColumn) +
         PadToWidth(row.paperColor, m_paperColorColumn);
}

}  // namespace Qvpf
