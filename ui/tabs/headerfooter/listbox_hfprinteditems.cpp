/*
 * Draws a three-column list straight from the current settings and lets a double click change one
 * of them. DrawItemText asks RowTexts for the texts at each paint, and no text is cached in the
 * control. CycleSelectedItem therefore changes the option through a temporary adapter, posts a
 * refresh and invalidates the list, and the next paint shows the new value.
 */
#include "ui/tabs/headerfooter/listbox_hfprinteditems.h"

#include <memory>

#include "framework/datamgr/idatamgr.h"
#include "platform/commctrl.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/msginfo.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

struct PositionRow {
  const char* option;
  UINT stringId;
};
// Pairs each position option with the id of its description string; "Top", for example, loads
// string 20522.
constexpr PositionRow kPositions[] = {{"LeftTop", 20521},    {"Top", 20522},    {"RightTop", 20523},
                                      {"LeftBottom", 20524}, {"Bottom", 20525}, {"RightBottom", 20526}};

}  // namespace

LRESULT CListBox_HFPrintedItems::OnCommand(CMsgInfo& message) {
  if (message.message == WM_COMMAND && HIWORD(message.wParam) == LBN_DBLCLK) {
    // The double click counts as handled whatever CycleSelectedItem returns.
    CycleSelectedItem(message);
    return 1;
  }
  return CListBox::OnCommand(message);
}

WString CListBox_HFPrintedItems::PositionText(const std::string& position) {
  for (const PositionRow& row : kPositions) {
    if (position != row.option) continue;
    WString text;
    if (!m_dataMgr->LoadDescriptionString(row.stringId, text)) return {};
    return FormatText(text);
  }
  return {};
}

void CListBox_HFPrintedItems::RowTexts(unsigned row, WString& name, WString& printed,
                                       WString& position) {
  name.clear();
  printed.clear();
  position.clear();
  if (m_adapter == nullptr) return;
  // A row number counts visible options only, so it is turned into an option index before the name
  // is asked for.
  const std::string item = m_adapter->GetOptionName(m_adapter->GetOptionIndexOfVisible(row));
  if (!m_dataMgr->GetOptionDisplayNameString(m_adapter->GetFeatureName(), item, name)) name.clear();
  const std::string toPrint = "HF" + item + "ToPrint";
  std::string current;
  // Without a "ToPrint" value the row keeps its name, and the other two columns stay empty.
  if (FAILED(m_dataMgr->GetOptionString(toPrint, current))) return;
  if (!m_dataMgr->GetOptionDisplayNameString(toPrint, current, printed)) printed.clear();
  if (current == "Off") return;
  std::string where;
  if (SUCCEEDED(m_dataMgr->GetOptionString("HF" + item + "Position", where))) position = PositionText(where);
}

bool CListBox_HFPrintedItems::CycleSelectedItem(CMsgInfo& message) {
  if (m_owner != nullptr && !m_owner->MayChangeSettings()) return true;
  const LRESULT row = SendMessageW(m_controlWindow, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives a negative value when no row is selected, so this check must come before
  // the cast to unsigned.
  if (row < 0 || m_adapter == nullptr) return false;
  const std::string feature =
      "HF" + m_adapter->GetOptionName(m_adapter->GetOptionIndexOfVisible(static_cast<unsigned>(row))) + "ToPrint";
  std::unique_ptr<CDspInfo> printed = CreateDspInfo(m_dataMgr, feature, nullptr);
  // The adapter has to be bound to the feature and hold its current value before its state and
  // next option mean anything.
  printed->Refresh(feature);
  printed->ReadValue();
  if (printed->GetState() == kDspDisabled) return false;
  const unsigned next = printed->GetNextSelectableOption();
  // The same index again means that there is no other value to switch to.
  if (next == printed->GetCurrentIndex()) return false;
  CChoiceMessageCreator creator(m_dataMgr, m_dialog);
  // ChangeSelection takes a visible index, while next is an option index, hence the conversion.
  if (!printed->ChangeSelection(creator.Get(), printed->CountVisibleOptions(next))) return false;
  message.PostRefresh();
  InvalidateRect(m_controlWindow, nullptr, TRUE);
  return true;
}

void CListBox_HFPrintedItems::DrawItemText(DRAWITEMSTRUCT& item) {
  WString name, printed, position;
  RowTexts(item.itemID, name, printed, position);
  SetBkMode(item.hDC, TRANSPARENT);
  const LONG width = item.rcItem.right - item.rcItem.left;
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  RECT rect = item.rcItem;
  // The columns end at half, two thirds and the full width: a row 300 wide gives 1-150, 151-200
  // and 201-300, counted from its left edge.
  rect.left = item.rcItem.left + 1;
  rect.right = item.rcItem.left + width / 2;
  DrawTextW(item.hDC, name.c_str(), -1, &rect, format);
  rect.left = item.rcItem.left + width / 2 + 1;
  rect.right = item.rcItem.left + width * 2 / 3;
  DrawTextW(item.hDC, printed.c_str(), -1, &rect, format);
  rect.left = item.rcItem.left + width * 2 / 3 + 1;
  rect.right = item.rcItem.right;
  DrawTextW(item.hDC, position.c_str(), -1, &rect, format);
}

}  // namespace Qvpf
