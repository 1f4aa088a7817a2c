#include "ui/display/controls/menus/menuentry.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/wingdi.h"

namespace Qvpf {
namespace {

// The checks the menus leave between an item's text and the menu's edges
// (check column, gaps, sub-menu arrow), in menu-check widths.
constexpr int kMenuFrameChecks = 5;

}  // namespace

CMenuEntry::CMenuEntry(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       WORD firstCommandId)
    : CCtrlBase(owner, dataMgr, dialog, name, 0), m_firstCommandId(firstCommandId), m_nextCommandId(firstCommandId) {
  // The availability answer is not used: the factory leaves hidden items
  // out before they are made, and a menu asks its own state.
  CCtrlBase::Initialize(nullptr);
  CCtrlBase::GetChangeFlags();
  if (m_adapter != nullptr) m_adapter->ReadValue();
}

LRESULT CMenuEntry::OnRefresh(CMsgInfo&) { return 0; }

void CMenuEntry::BuildItems() {}
WORD CMenuEntry::GetNextCommandId() { return m_nextCommandId; }

void CMenuEntry::InsertInto(HMENU menu) {
  // By position, the position being the item's id: it lies beyond the end,
  // so every item is appended in order.
  for (const MENUITEMINFOW& item : m_items) InsertMenuItemW(menu, item.wID, TRUE, &item);
}

bool CMenuEntry::HandleCommand(WORD commandId) { return OwnsCommand(commandId); }

void CMenuEntry::AddItem(UINT mask, UINT type, UINT state, LPWSTR text) {
  // Id 0 is "nothing chosen" and ids wrap at 16 bits: an entry whose next id
  // would wrap gives no further item rather than an id another item has.
  if (m_nextCommandId == 0xFFFF || m_nextCommandId == 0) return;
  MENUITEMINFOW item{};
  item.cbSize = sizeof(MENUITEMINFOW);
  item.fMask = mask;
  item.fType = type;
  item.fState = state;
  item.dwTypeData = text;
  item.wID = m_nextCommandId;
  m_items.push_back(item);
  ++m_nextCommandId;
}

UINT CMenuEntry::StateToMenuState(DisplayState state) {
  if (state == kDspChecked) return MFS_CHECKED;
  if (state == kDspDisabled) return MFS_DISABLED | MFS_GRAYED;
  return 0;
}

bool CMenuEntry::PadFirstItem(HWND, int width) {
  if (m_items.empty()) return false;
  MENUITEMINFOW& first = m_items.front();
  if ((first.fType & MFT_SEPARATOR) != 0 || first.dwTypeData == nullptr) return true;
  HDC dc = GetDC(m_dialog);
  if (dc == nullptr) return true;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  HFONT font = nullptr;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    font = CreateFontIndirectW(&metrics.lfMenuFont);
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  const int available = width - kMenuFrameChecks * GetSystemMetrics(SM_CXMENUCHECK);
  const WString text(first.dwTypeData);
  RECT textRect{}, spaceRect{};
  DrawTextW(dc, text.c_str(), -1, &textRect, DT_CALCRECT);
  DrawTextW(dc, WSTR(" "), -1, &spaceRect, DT_CALCRECT);
  const int textWidth = textRect.right - textRect.left;
  const int spaceWidth = spaceRect.right - spaceRect.left;
  if (available >= textWidth && spaceWidth > 0) {
    m_paddedText = text + WString(static_cast<size_t>((available - textWidth) / spaceWidth), WCH(' '));
    first.dwTypeData = m_paddedText.data();
  }
  if (previous != nullptr) SelectObject(dc, previous);
  if (font != nullptr) DeleteObject(font);
  ReleaseDC(m_dialog, dc);
  return true;
}

void CMenuEntry::CreateItems() {}

bool CMenuEntry::BindsMissingFeature() {
  std::string feature;
  return m_dataMgr->GetFeature(m_name, feature) && !feature.empty() && !IsAvailable();
}

}  // namespace Qvpf
