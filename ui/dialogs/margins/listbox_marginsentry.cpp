/*
 * Builds each row's text from the entry's current paper, both for painting and for the strings the
 * list box holds. A refresh compares the held strings with fresh ones and replaces those that
 * differ. Painting asks for the text anew, so it does not depend on the held strings.
 */
#include "ui/dialogs/margins/listbox_marginsentry.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/paper/paperfeatureutil.h"

namespace Qvpf {
namespace {

constexpr UINT kGeneralEntryString = 35407;

}  // namespace

// The general entry is tested first because its text is a resource string and needs no paper. For
// the others, `entry` is itself the feature whose option is the paper. A text that cannot be found
// comes back empty.
WString CListBox_MarginsEntry::RowText(const std::string& entry) {
  WString text;
  if (entry == "MarginsEntry_OtherSize") {
    WString module;
    if (!m_dataMgr->QueryResourceOption("String", module) ||
        !m_dataMgr->LoadResourceString(module, kGeneralEntryString, text))
      text.clear();
    return text;
  }
  std::string paper;
  if (FAILED(m_dataMgr->GetOptionString(entry, paper))) return text;
  if (paper == "NotDefined") {
    if (!m_dataMgr->GetOptionDisplayNameString("MarginsEntry_OtherSize", "NotDefined", text)) text.clear();
    return text;
  }
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  if (SUCCEEDED(m_dataMgr->GetOptionAttribute("PaperSize", paper.c_str(), "DisplayNameBase", &type, &data, &size)) &&
      data != nullptr)
    text = AttributeWideText(type, data, size);
  return text;
}

WString CListBox_MarginsEntry::ItemText(unsigned option) {
  return m_adapter != nullptr ? RowText(m_adapter->GetOptionName(option)) : WString();
}

// The row number is turned into an option index first, since hidden options make the two differ.
void CListBox_MarginsEntry::DrawItemText(DRAWITEMSTRUCT& item) {
  if (m_adapter == nullptr) return;
  const WString text = ItemText(m_adapter->GetOptionIndexOfVisible(item.itemID));
  SetBkMode(item.hDC, TRANSPARENT);
  // A copy is shifted, which leaves a small icon's width and one pixel free at the left; the
  // item's own rectangle stays unchanged.
  RECT rect = item.rcItem;
  rect.left += GetSystemMetrics(SM_CXSMICON) + 1;
  DrawTextW(item.hDC, text.c_str(), -1, &rect, DT_VCENTER | DT_SINGLELINE);
}

LRESULT CListBox_MarginsEntry::OnRefresh(CMsgInfo& message) {
  const LRESULT result = CListBox::OnRefresh(message);
  if (m_controlWindow == nullptr || m_adapter == nullptr) return result;
  // An entry given another paper keeps its row, under the new name.
  const int rows = static_cast<int>(SendMessageW(m_controlWindow, LB_GETCOUNT, 0, 0));
  // Taken before the loop, because deleting the selected row loses the selection.
  const LRESULT selected = SendMessageW(m_controlWindow, LB_GETCURSEL, 0, 0);
  for (int row = 0; row < rows; ++row) {
    const WString text = ItemText(m_adapter->GetOptionIndexOfVisible(static_cast<unsigned>(row)));
    const LRESULT length = SendMessageW(m_controlWindow, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    // LB_GETTEXTLEN leaves out the terminating null; LB_GETTEXT writes it into the place the
    // string keeps behind its last character. An error or zero length gives an empty string.
    WString held(length > 0 ? static_cast<size_t>(length) : 0, WCH('\0'));
    if (length > 0) SendMessageW(m_controlWindow, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(held.data()));
    if (held == text) continue;
    // Deleting and inserting at the same index keeps the row's place, even in a sorted list, since
    // LB_INSERTSTRING does not sort. The row count is unchanged too, so the loop's bound stays
    // valid.
    SendMessageW(m_controlWindow, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    SendMessageW(m_controlWindow, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.c_str()));
  }
  // Restores the selection by row number; -1, for no selection, clears it.
  SendMessageW(m_controlWindow, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  InvalidateRect(m_controlWindow, nullptr, TRUE);
  return result;
}

}  // namespace Qvpf
