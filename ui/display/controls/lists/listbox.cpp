/*
 * Shows the options that are not hidden as rows, follows the current one and paints owner-drawn
 * rows. Update rebuilds the rows and RefreshValue then selects one; a user's choice goes to the
 * adapter, and the posted refresh brings the list into line. Rows carry no option index, so the
 * rows added in Update must match the adapter's own count of visible options, on which selection
 * and drawing rely.
 */
#include "ui/display/controls/lists/listbox.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/commctrl.h"
#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/controls/ownerdrawnitem.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

CListBox::CListBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CCtrlBase(owner, dataMgr, dialog, name, kTitleSuffixString) {}

LRESULT CListBox::OnPageActivate(CMsgInfo& message) { return OnRefresh(message); }

LRESULT CListBox::OnCommand(CMsgInfo& message) {
  if (message.message == WM_COMMAND && HIWORD(message.wParam) == LBN_SELCHANGE) return OnSelChange(message);
  return 0;
}

LRESULT CListBox::OnSelChange(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  const LRESULT visible = SendMessageW(m_controlWindow, LB_GETCURSEL, 0, 0);
  // Without a selection (LB_ERR) the list names no option: nothing is
  // chosen, and the refresh puts the current option back.
  if (visible >= 0) {
    CChoiceMessageCreator creator(m_dataMgr, m_dialog);
    // The row number goes out unconverted, as a position among the visible options: with option 1
    // hidden, row 1 stands for option 2.
    m_adapter->ChangeSelection(creator.Get(), static_cast<unsigned>(visible));
  }
  message.PostRefresh();
  return 1;
}

void CListBox::Update(uint32_t flags, bool valueChanged) {
  if (flags & kChangeBinding) RefreshContent(flags, valueChanged);
  if (m_adapter != nullptr && (flags & (kChangeBinding | kChangeOptionStates)) != 0) {
    // A state change can hide or reveal options and so shift the later rows; the list is therefore
    // refilled from empty.
    SendMessageW(m_controlWindow, LB_RESETCONTENT, 0, 0);
    const unsigned count = m_adapter->GetOptionCount();
    for (unsigned i = 0; i < count; ++i) {
      if (m_adapter->GetOptionState(i) == kDspHidden) continue;
      const WString text = ItemText(i);
      // Rows must stay in option order, so the list box must not have the LBS_SORT style, under
      // which LB_ADDSTRING sorts.
      SendMessageW(m_controlWindow, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (m_controlWindow != nullptr && (GetWindowLongPtrW(m_controlWindow, GWL_STYLE) & LBS_OWNERDRAWFIXED)) {
      HDC dc = GetDC(m_controlWindow);
      SetItemHeights(dc);
      ReleaseDC(m_controlWindow, dc);
    }
  }
  // LB_RESETCONTENT also drops the selection; the flags that led to it are nonzero, so the
  // selection is set again here.
  if (flags != 0 || valueChanged) RefreshValue();
}

void CListBox::RefreshValue() {
  if (m_adapter != nullptr)
    SendMessageW(m_controlWindow, LB_SETCURSEL, m_adapter->CountVisibleOptions(m_adapter->GetCurrentIndex()), 0);
  UpdateState();
}

void CListBox::SetItemHeights(HDC dc) {
  if (dc == nullptr) return;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // A tmHeight of 19 gives 16 pixels at 96 DPI and 24 at 144 DPI.
  const int height = MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96);
  SendMessageW(m_controlWindow, LB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
  // In a list box with rows of fixed height, index 0 sets the height of all rows.
  SendMessageW(m_controlWindow, LB_SETITEMHEIGHT, 0, height);
}

LRESULT CListBox::OnDrawItem(CMsgInfo& message) {
  auto* record = reinterpret_cast<DRAWITEMSTRUCT*>(message.lParam);
  if (record == nullptr || m_adapter == nullptr) return 0;
  // A mere change of focus (ODA_FOCUS) draws nothing.
  if ((record->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return 0;
  // An empty list box sends itemID -1, which names no row.
  if (static_cast<int>(record->itemID) < 0) return 0;
  DRAWITEMSTRUCT item = *record;
  COLORREF text = 0, background = 0;
  GetItemTextColor(item, text);
  FillItemBackground(item, background);
  DrawItemIcon(item);
  DrawItemText(item);
  // The device context belongs to the system, so it gets back the colours it had before the row
  // was drawn.
  SetTextColor(item.hDC, text);
  SetBkColor(item.hDC, background);
  return 1;
}

void CListBox::GetItemTextColor(DRAWITEMSTRUCT& item, COLORREF& previous) { SetOwnerDrawnTextColor(item, previous); }

void CListBox::FillItemBackground(DRAWITEMSTRUCT& item, COLORREF& previous) { FillOwnerDrawnBackground(item, previous); }

void CListBox::DrawItemIcon(DRAWITEMSTRUCT& item) {
  const unsigned option = m_adapter->GetOptionIndexOfVisible(item.itemID);
  if (m_adapter->GetOptionState(option) != kDspNotAllowed) return;
  const int cx = GetSystemMetrics(SM_CXSMICON);
  const int cy = GetSystemMetrics(SM_CYSMICON);
  if (m_warningIcon == nullptr)
    m_warningIcon = static_cast<HICON>(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, cx, cy, LR_SHARED));
  // An icon that cannot be loaded is left out; the text is drawn as usual.
  if (m_warningIcon == nullptr) return;
  DrawIconEx(item.hDC, item.rcItem.left + 1, item.rcItem.top, m_warningIcon, cx, cy, 0, nullptr, DI_NORMAL);
}

void CListBox::DrawItemText(DRAWITEMSTRUCT& item) {
  const unsigned option = m_adapter->GetOptionIndexOfVisible(item.itemID);
  // Keeps DrawTextW from painting a background of its own over the filled row.
  SetBkMode(item.hDC, TRANSPARENT);
  // The row's own text: the variant meant for this control, as the rows
  // were filled.
  const WString text = ItemText(option);
  RECT rect = item.rcItem;
  // Rows without an icon leave the same gap, so the texts line up: with a 16-pixel icon in a row
  // starting at 0, the icon covers pixels 1 to 16 and the text starts at 17.
  rect.left = GetSystemMetrics(SM_CXSMICON) + 1;
  DrawTextW(item.hDC, text.c_str(), -1, &rect, DT_VCENTER | DT_SINGLELINE);
}

WString CListBox::ItemText(unsigned option) { return FormatText(m_adapter->GetOptionDisplayName(option)); }

}  // namespace Qvpf
