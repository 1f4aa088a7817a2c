/*
 * Draws and drives a list whose rows stand for features: the adapter turns a visible row into an
 * option index, and that option's keyword is the feature whose value the row shows. Drawing reads
 * the value from the data manager, while a double click builds a temporary adapter for the
 * feature, moves it to its next option and posts a refresh.
 */
#include "ui/tabs/options/listbox_optionlist.h"

#include <memory>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/msginfo.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

void CListBox_OptionList::UpdateState() {
  const DisplayState state = GetDspState();
  const bool available = IsAvailable();
  const bool shown = available && state != kDspHidden;
  // A disabled list stays visible but takes no input: kDspDisabled passes the test for shown and
  // fails this one.
  const bool enabled = available && state != kDspDisabled && state != kDspHidden;
  for (HWND window : {m_controlWindow, m_titleWindow}) {
    if (window == nullptr) continue;
    ShowWindow(window, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(window, enabled);
  }
}

void CListBox_OptionList::Update(uint32_t flags, bool valueChanged) {
  CListBox::Update(flags, valueChanged);
  if (m_controlWindow == nullptr) return;
  InvalidateRect(m_controlWindow, nullptr, TRUE);
  if (flags == 0 && !valueChanged) return;
  // The rows that the list holds; the bar shows exactly when they do not
  // all fit.
  const LRESULT rows = SendMessageW(m_controlWindow, LB_GETCOUNT, 0, 0);
  if (rows <= 0) return;
  // Zero means not measured yet; a measured height is kept for later updates. A text height of 23
  // at 144 dpi gives (23 - 3) * 144 / 96 = 30.
  if (m_rowHeight == 0) {
    HDC dc = GetDC(m_controlWindow);
    TEXTMETRICW metrics{};
    if (dc != nullptr && GetTextMetricsW(dc, &metrics))
      m_rowHeight = MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96);
    if (dc != nullptr) ReleaseDC(m_controlWindow, dc);
  }
  // Guards the division below. If no device context was available the height is still 0, and the
  // next update measures again.
  if (m_rowHeight <= 0) return;
  RECT client{};
  GetClientRect(m_controlWindow, &client);
  // Integer division counts whole rows only: a client height of 100 with rows of 13 holds 7, so 7
  // rows need no bar and 8 do.
  const bool bar = client.bottom / m_rowHeight < rows;
  const LONG_PTR style = GetWindowLongPtrW(m_controlWindow, GWL_STYLE);
  SetWindowLongPtrW(m_controlWindow, GWL_STYLE, bar ? (style | WS_VSCROLL) : (style & ~static_cast<LONG_PTR>(WS_VSCROLL)));
  InvalidateRect(m_controlWindow, nullptr, TRUE);
}

LRESULT CListBox_OptionList::OnCommand(CMsgInfo& message) {
  if (message.message == WM_COMMAND && HIWORD(message.wParam) == LBN_DBLCLK) {
    // The result is dropped: the double click counts as handled even when no setting changed, and
    // the base list does not see it.
    CycleSelectedOption(message);
    return 1;
  }
  return CListBox::OnCommand(message);
}

std::string CListBox_OptionList::RowFeature(unsigned row) {
  if (m_adapter == nullptr) return {};
  return m_adapter->GetOptionName(m_adapter->GetOptionIndexOfVisible(row));
}

bool CListBox_OptionList::CycleSelectedOption(CMsgInfo& message) {
  if (m_owner != nullptr && !m_owner->MayChangeSettings()) return true;
  const LRESULT row = SendMessageW(m_controlWindow, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL answers LB_ERR, which is negative, when no row is selected.
  if (row < 0 || m_adapter == nullptr) return false;
  const std::string feature = RowFeature(static_cast<unsigned>(row));
  std::unique_ptr<CDspInfo> equipment = CreateDspInfo(m_dataMgr, feature, nullptr);
  equipment->Refresh(feature);
  equipment->ReadValue();
  if (equipment->GetState() != kDspNormal) return false;
  const unsigned next = equipment->GetNextSelectableOption();
  // Getting the current index back means there is no other option to move to.
  if (next == equipment->GetCurrentIndex()) return false;
  CChoiceMessageCreator creator(m_dataMgr, m_dialog);
  if (!equipment->ChangeSelection(creator.Get(), equipment->CountVisibleOptions(next))) return false;
  message.PostRefresh();
  InvalidateRect(m_controlWindow, nullptr, TRUE);
  m_dataMgr->SetOptionString("NetworkAddress", "");
  return true;
}

void CListBox_OptionList::DrawItemIcon(DRAWITEMSTRUCT&) {}

void CListBox_OptionList::DrawItemText(DRAWITEMSTRUCT& item) {
  const unsigned option = m_adapter->GetOptionIndexOfVisible(item.itemID);
  const std::string listFeature = m_adapter->GetFeatureName();
  const std::string feature = m_adapter->GetOptionName(option);
  WString left;
  if (!m_dataMgr->GetOptionDisplayNameString(listFeature, feature, left)) left.clear();
  left = StripAccelerator(left);
  WString right;
  std::string current;
  if (SUCCEEDED(m_dataMgr->GetOptionString(feature, current)) &&
      !m_dataMgr->GetOptionDisplayNameString(feature, current, right))
    right.clear();
  SetBkMode(item.hDC, TRANSPARENT);
  const LONG width = item.rcItem.right - item.rcItem.left;
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  RECT rect = item.rcItem;
  rect.left = item.rcItem.left + 1;
  // The name gets the left half and the value the right: in a row from 0 to 201 the name spans 1
  // to 100 and the value starts at 101.
  rect.right = item.rcItem.left + width / 2;
  DrawTextW(item.hDC, left.c_str(), -1, &rect, format);
  rect.left = item.rcItem.left + width / 2 + 1;
  rect.right = item.rcItem.right;
  DrawTextW(item.hDC, right.c_str(), -1, &rect, format);
}

}  // namespace Qvpf
