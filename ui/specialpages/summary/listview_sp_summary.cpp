/*
 * Shows list 0 as rows of a report view and keeps the selection of rows and elements the same.
 * Element i belongs to row i, and the code leans on that index throughout. A click copies the
 * rows' selection into the elements at once, while a key press only raises a flag; both ask for a
 * refresh. OnRefresh then brings the two sides together: a modified list is written into the rows,
 * an unmodified one only has its selection compared. The subclass procedure supplies the rows'
 * tool tips from the same elements.
 */
#include "ui/specialpages/summary/listview_sp_summary.h"

#include <algorithm>
#include <atomic>

#include "framework/datamgr/idatamgr.h"
#include "platform/commctrl.h"
#include "ui/display/msginfo.h"
#include "ui/specialpages/summary/spsummaryflows.h"
#include "ui/spmodel/splistview.h"

namespace Qvpf {
namespace {

// Column headers: type, pages, paper.
constexpr UINT kColumnStrings[] = {54432, 54433, 54434};
// The width in pixels at insertion. Only the paper column is measured again later; nothing here
// resizes the other two.
constexpr int kColumnWidth = 90;
// LVM_SETCOLUMNWIDTH's widths that size a column to its texts, and to its
// texts and its header.
constexpr int kAutoSize = -1, kAutoSizeUseHeader = -2;

std::atomic<long> g_liveLists{0};

LRESULT SummarySubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlSubclassProc<CListView_SP_Summary, &CListView_SP_Summary::SubclassProc>(window, message, wParam,
                                                                                      lParam);
}

// Picks the rows that UpdateTabPaperRows rewrites. The comparison is exact, so a further tab type
// must be added here or its row keeps the old paper text after a renumbering.
bool IsTabPaper(const std::string& type) {
  return type == "Tab1" || type == "Tab2" || type == "Tab3" || type == "Tab4" || type == "Tab1Exception" ||
         type == "Tab2Exception";
}

}  // namespace

CListView_SP_Summary::CListView_SP_Summary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                           const std::string& name)
    : CListView(owner, dataMgr, dialog, name, 0) {
  // Counted before the early return below, because the destructor counts down whether or not the
  // control has a window.
  ++g_liveLists;
  if (m_controlWindow == nullptr) return;
  SetWindowLongPtrW(m_controlWindow, GWL_STYLE, GetWindowLongPtrW(m_controlWindow, GWL_STYLE) | LVS_REPORT);
  const LPARAM extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
  // The first argument is the mask: only these two extended styles are set, and others the list
  // has stay as they are.
  SendMessageW(m_controlWindow, LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(extended), extended);
  InsertColumns();
}

CListView_SP_Summary::~CListView_SP_Summary() {
  // Comes first, while the members that SubclassProc uses are still alive.
  m_subclass.Restore();
  // Only the last summary list alive empties list 0: the tab's list still
  // shows it while the special pages dialog closes.
  if (--g_liveLists == 0) SummaryList()->Clear();
}

long CListView_SP_Summary::LiveLists() { return g_liveLists.load(); }

void CListView_SP_Summary::InsertColumns() {
  for (int i = 0; i < 3; ++i) {
    WString header;
    if (!m_dataMgr->LoadDescriptionString(kColumnStrings[i], header)) header.clear();
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = kColumnWidth;
    // The structure wants a writable pointer, but inserting only reads the text and the list view
    // keeps its own copy, so the header may go at the end of each pass.
    column.pszText = const_cast<LPWSTR>(header.c_str());
    column.iSubItem = i;
    SendMessageW(m_controlWindow, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  // For the last column the header variant also stretches the width over the rest of the view. The
  // negative value travels in the low word: -2 becomes 0xFFFE.
  SendMessageW(m_controlWindow, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(static_cast<WORD>(kAutoSizeUseHeader), 0));
}

// With no window the count is 0, so the loops bounded by it never reach IsRowSelected, which does
// not check the window itself.
int CListView_SP_Summary::RowCount() {
  if (m_controlWindow == nullptr) return 0;
  return static_cast<int>(SendMessageW(m_controlWindow, LVM_GETITEMCOUNT, 0, 0));
}

bool CListView_SP_Summary::IsRowSelected(int row) {
  return (SendMessageW(m_controlWindow, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
          LVIS_SELECTED) != 0;
}

// Writes one element into the row of the same index. A new row gets its type text and selection
// with the insertion, since the text of a column can only be set on an item that exists; an
// existing row gets its selection at the end. With `paperOnly` just the paper text and the
// selection are written.
void CListView_SP_Summary::WriteRow(CSP_ListViewDisplayInfo& list, size_t index, bool insert, bool paperOnly) {
  const CSPElement& element = *list.GetElements()[index];
  const int row = static_cast<int>(index);
  auto setText = [&](int column, const WString& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(m_controlWindow, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  };
  const UINT selected = element.IsSelected() ? LVIS_SELECTED : 0;
  if (insert) {
    const WString type = element.GetTypeText(m_dataMgr);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_STATE;
    // Rows must be inserted in ascending order: the list view puts an item whose index lies past
    // the end at the end, and row and element would no longer match.
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(type.c_str());
    item.state = selected;
    item.stateMask = LVIS_SELECTED;
    SendMessageW(m_controlWindow, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  } else if (!paperOnly) {
    setText(0, element.GetTypeText(m_dataMgr));
  }
  if (!paperOnly) setText(1, element.GetPagesText(m_dataMgr));
  setText(2, element.GetPaperText(m_dataMgr));
  // Tells OnRefresh that the paper column has to be measured again.
  m_paperTextsWritten = true;
  if (!insert) {
    LVITEMW item{};
    item.state = selected;
    item.stateMask = LVIS_SELECTED;
    SendMessageW(m_controlWindow, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
}

// Deleting the rows loses their selection, but the elements hold it too and WriteRow sets it again
// from there.
void CListView_SP_Summary::RebuildRows(CSP_ListViewDisplayInfo& list) {
  if (m_controlWindow == nullptr) return;
  SendMessageW(m_controlWindow, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < list.GetElements().size(); ++i) WriteRow(list, i, true, false);
}

// Works only on rows that exist: with 3 rows and 4 elements nothing is written, as texts in place
// cannot make up the missing row.
void CListView_SP_Summary::UpdateRowTexts(CSP_ListViewDisplayInfo& list) {
  if (m_controlWindow == nullptr || static_cast<size_t>(RowCount()) != list.GetElements().size()) return;
  for (size_t i = 0; i < list.GetElements().size(); ++i) WriteRow(list, i, false, false);
}

void CListView_SP_Summary::UpdateTabPaperRows(CSP_ListViewDisplayInfo& list) {
  if (m_controlWindow == nullptr || static_cast<size_t>(RowCount()) != list.GetElements().size()) return;
  for (size_t i = 0; i < list.GetElements().size(); ++i)
    if (IsTabPaper(list.GetElements()[i]->GetPaperType())) WriteRow(list, i, false, true);
}

LRESULT CListView_SP_Summary::OnRefresh(CMsgInfo&) {
  const uint32_t flags = GetChangeFlags();
  RefreshContent(flags, false);
  const DisplayState state = GetDspState();
  InstallSubclass();
  if (state == kDspDisabled) {
    // Only the rows go; the elements stay in list 0, and the rows are built from them again when
    // the control is enabled.
    if (m_controlWindow != nullptr) SendMessageW(m_controlWindow, LVM_DELETEALLITEMS, 0, 0);
    ApplyState(kDspDisabled, nullptr);
  } else {
    CSP_ListViewDisplayInfo& list = *SummaryList();
    // Coming back from disabled needs the rows written even for an unmodified list, because the
    // disabled state deleted them.
    if (list.IsModified() || (m_previousState == kDspDisabled && state == kDspNormal)) {
      // A move changes the order and not the number of elements, so new texts in the existing rows
      // are enough.
      if (list.IsModified() && list.GetMode() == kSPModeMoved)
        UpdateRowTexts(list);
      else
        RebuildRows(list);
      list.SetModified(false);
    } else if (m_controlWindow != nullptr) {
      // The rows and the elements agree in number here; a row beyond the
      // elements (or the reverse) is left alone.
      const auto& elements = list.GetElements();
      const size_t rows = std::min(static_cast<size_t>(RowCount()), elements.size());
      for (size_t i = 0; i < rows; ++i) {
        const bool rowSelected = IsRowSelected(static_cast<int>(i));
        // After a key press the rows hold the newer selection and the elements follow. Otherwise
        // the elements lead, which also brings a selection changed by LinkCoverSelection into the
        // rows.
        if (m_keyboardSelection) {
          elements[i]->SetListState(rowSelected ? kSPSelected : 0);
        } else if (rowSelected != elements[i]->IsSelected()) {
          // Only rows that differ are set: each set is a notification pair.
          LVITEMW item{};
          // Row and element differ here, so the row's opposite is the element's state: an
          // unselected row gets LVIS_SELECTED, a selected one gets 0.
          item.state = rowSelected ? 0 : LVIS_SELECTED;
          item.stateMask = LVIS_SELECTED;
          SendMessageW(m_controlWindow, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
        }
      }
      m_keyboardSelection = false;
      // Tab papers are the rows rewritten when the numbers in sequence changed; the others keep
      // their texts.
      if (list.RefreshNumberInSequence(m_dataMgr)) UpdateTabPaperRows(list);
    }
    // The width follows the paper texts alone, so it is measured again only
    // after they were written: a refresh that changed nothing measures
    // nothing (502 rows cost a text measure each).
    if (list.HasElements() && m_controlWindow != nullptr && m_paperTextsWritten)
      SendMessageW(m_controlWindow, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(static_cast<WORD>(kAutoSize), 0));
    m_paperTextsWritten = false;
    UpdateState();
  }
  // Runs after the rows are settled, since it goes by their number and selection.
  FocusAndTabStop();
  m_previousState = state;
  return flags;
}

// An empty list is taken out of the tab order. In a list without a selection, row 0 gets the focus
// but is not selected, so that the arrow keys have a place to start from.
void CListView_SP_Summary::FocusAndTabStop() {
  if (m_controlWindow == nullptr) return;
  const LONG_PTR style = GetWindowLongPtrW(m_controlWindow, GWL_STYLE);
  if (RowCount() == 0) {
    SetWindowLongPtrW(m_controlWindow, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    return;
  }
  if (SendMessageW(m_controlWindow, LVM_GETSELECTEDCOUNT, 0, 0) == 0) {
    LVITEMW item{};
    item.state = LVIS_FOCUSED;
    // The mask is wider than the state: selected, cut and drop highlight are cleared on row 0
    // while the focus is set.
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;
    SendMessageW(m_controlWindow, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
  }
  SetWindowLongPtrW(m_controlWindow, GWL_STYLE, style | WS_TABSTOP);
}

LRESULT CListView_SP_Summary::OnClick(CMsgInfo& message) {
  CSP_ListViewDisplayInfo& list = *SummaryList();
  const auto& elements = list.GetElements();
  const size_t rows = std::min(static_cast<size_t>(RowCount()), elements.size());
  for (size_t i = 0; i < rows; ++i) elements[i]->SetListState(IsRowSelected(static_cast<int>(i)) ? kSPSelected : 0);
  // Needs the elements' states from the loop above; the refresh then shows in the rows what the
  // linking changed.
  list.LinkCoverSelection();
  message.PostRefresh();
  return 1;
}

LRESULT CListView_SP_Summary::OnDblClk(CMsgInfo&) {
  int32_t count = 0;
  const std::string dialog = EditDialogForKind(SummaryList()->GetSelectedKind(&count));
  // An empty name means a mixture or no selection, and nothing opens. With false, OK sets the
  // change code "edited" even if the list stayed the same.
  if (!dialog.empty()) RunEditFlow(this, dialog, false);
  return 1;
}

LRESULT CListView_SP_Summary::OnListKeyDown(CMsgInfo& message) {
  const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(message.lParam);
  if (key == nullptr || !SummaryList()->HasElements()) return 1;
  // Space, page up and down, end, home, up and down; not left and right.
  const WORD vk = key->wVKey;
  // The codes from VK_SPACE (0x20) to VK_HOME (0x24) are contiguous. Up (0x26) and down (0x28) are
  // named singly because left (0x25) and right (0x27) lie between.
  if ((vk >= VK_SPACE && vk <= VK_HOME) || vk == VK_UP || vk == VK_DOWN) {
    // The list view sends this notification before it acts on the key, so the selection read now
    // would be the old one; the refresh reads it instead.
    m_keyboardSelection = true;
    message.PostRefresh();
  }
  return 1;
}

int CListView_SP_Summary::HitTestRow(POINT point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int row = static_cast<int>(SendMessageW(m_controlWindow, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (row < 0 || (hit.flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)) == 0) return -1;
  return row;
}

// Builds the tip from the element and not from the row's cells; the bounds check covers a moment
// when the rows outnumber the elements.
WString CListView_SP_Summary::RowToolTip(int row) {
  CSP_ListViewDisplayInfo& list = *SummaryList();
  if (row < 0 || static_cast<size_t>(row) >= list.GetElements().size()) return {};
  const CSPElement& element = *list.GetElements()[static_cast<size_t>(row)];
  WString header;
  if (!m_dataMgr->LoadDescriptionString(kColumnStrings[0], header)) header.clear();
  return header + WSTR(" ") + element.GetTypeText(m_dataMgr) + WSTR(";  ") + element.GetPagesText(m_dataMgr) + WSTR(";  ") +
         element.GetPaperText(m_dataMgr);
}

LRESULT CListView_SP_Summary::SubclassProc(CMsgInfo& message) {
  if (message.message == WM_MOUSEMOVE) {
    // A tool-tip request carries no position, so the last one is kept here; the message still goes
    // on to the previous procedure.
    m_mouse = POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
  } else if (message.message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(message.lParam);
    if (header != nullptr && header->code == TTN_GETDISPINFOW) {
      const int row = HitTestRow(m_mouse);
      if (row < 0) return 1;
      // Kept in a member because the tool tip reads the text through the pointer after this call
      // returns; a local string would be gone by then.
      m_toolTip = RowToolTip(row);
      reinterpret_cast<NMTTDISPINFOW*>(message.lParam)->lpszText = const_cast<LPWSTR>(m_toolTip.c_str());
      return 0;
    }
  }
  return CallPrevious(message);
}

void CListView_SP_Summary::InstallSubclass() { m_subclass.Install(m_controlWindow, this, &SummarySubclassProc); }

LRESULT CListView_SP_Summary::CallPrevious(CMsgInfo& message) {
  if (m_subclass.GetPrevious() == nullptr) return E_FAIL;
  return m_subclass.CallPrevious(m_controlWindow, message.message, message.wParam, message.lParam);
}

}  // namespace Qvpf
