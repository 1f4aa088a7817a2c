// The list view ("SysListView32") in its report view: columns, rows with
// sub-item texts, item states (selected, focused, the check boxes of
// LVS_EX_CHECKBOXES as state images 1 and 2), data, images from the small
// image list, and the notifications of a click: the button press selects
// (LVN_ITEMCHANGING, whose non-zero answer keeps the state, then
// LVN_ITEMCHANGED), the release sends NM_CLICK, a double click NM_DBLCLK.
// Its own tooltip (LVM_GETTOOLTIPS) asks the list view for the tip of the
// row under the mouse (TTN_GETDISPINFOW), which with LVS_EX_INFOTIP asks
// the parent (LVN_GETINFOTIPW); a subclass may answer it first.
#include <algorithm>

#include "platform/comctl/comctl_internal.h"
#include "platform/winstring.h"

namespace qvplat::user {
namespace {

// Side of the check box square in pixels. Painting, hit testing and row height all derive from it,
// so they stay in step when it changes.
constexpr int kCheckBoxSize = 13;

// One row. `subs` grows only when a text is set, so it may be shorter than the number of columns;
// read it through TextOf, which answers an empty text for the missing ones.
struct LvItem {
  std::u16string text;                // the item's own
  std::vector<std::u16string> subs;   // sub-items 1, 2, ...
  // LVIS_ bits. Selection and focus are single bits, while the check box lives in bits 12 to 15 as
  // a state image number: 0x1000 is unchecked, 0x2000 checked.
  UINT state = 0;
  int image = 0;
  LPARAM param = 0;
  int indent = 0;
};

struct LvColumn {
  std::u16string text;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  // Kept for LVM_GETCOLUMNW to hand back. Painting and measuring pick a row's text by the column's
  // position, not by this number.
  int subItem = 0;
};

// Everything one list view window remembers between messages. Handlers that notify the parent must
// expect `items` to differ afterwards, because the parent's code runs inside the call and can send
// messages back.
struct ListViewState : ControlState {
  std::vector<LvColumn> columns;
  std::vector<LvItem> items;
  // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE. Only the small list affects layout and
  // painting; what is still held at WM_NCDESTROY is destroyed unless LVS_SHAREIMAGELISTS is set.
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  DWORD exStyle = 0;
  // Index of the first row under the header. UpdateViewScroll brings it back into range, so code
  // that depends on the visible rows calls FreshViewScroll first.
  int top = 0;
  int mark = -1;  // the selection mark
  bool pressed = false;
  bool rightPressed = false;
  // Starts true so that the first paint or scroll sets up the bar.
  bool scrollStale = true;  // the vertical bar waits to be set from the rows
  int wheelRest = 0;        // a part of a wheel notch not yet scrolled
  HWND tips = nullptr;      // its own tooltip, made when first needed
  POINT mouse{-1, -1};      // where the mouse was last over the client area
  int tipRow = -1;          // the row under the mouse
  // Kept here because the tooltip is given a pointer into it, which has to stay valid after
  // AnswerTip returns.
  std::u16string tipText;   // the text its tooltip shows
};

int CountOf(const ListViewState* s) { return static_cast<int>(s->items.size()); }
bool InRange(const ListViewState* s, int i) { return i >= 0 && i < CountOf(s); }

int HeaderHeight(HWND hwnd) {
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER) return 0;
  return FontHeightOf(hwnd) + 8;
}

// The tallest of text, icon and check box decides, and all rows share the result. With a font
// height of 13 the text asks for 17 and the check box for 16, giving 17; an icon 32 high raises it
// to 33.
int RowHeight(HWND hwnd, const ListViewState* s) {
  int h = FontHeightOf(hwnd) + 4;
  int cx = 0, cy = 0;
  if (s->images[LVSIL_SMALL] != nullptr && ImageList_GetIconSize(s->images[LVSIL_SMALL], &cx, &cy)) h = std::max(h, cy + 1);
  if (s->exStyle & LVS_EX_CHECKBOXES) h = std::max(h, kCheckBoxSize + 3);
  return h;
}

// Sums the widths of the columns before `column`. An index past the end gives the total width,
// which is what TotalWidth relies on.
int ColumnLeft(const ListViewState* s, size_t column) {
  int x = 0;
  for (size_t i = 0; i < column && i < s->columns.size(); ++i) x += s->columns[i].cx;
  return x;
}

int TotalWidth(const ListViewState* s) { return ColumnLeft(s, s->columns.size()); }

// Client coordinates of a row, whether visible or not: rows above the top one get a y above the
// header's lower edge. The width reaches at least the client's right edge, so a full-row highlight
// also covers the space after the last column.
RECT RowRect(HWND hwnd, const ListViewState* s, int index) {
  const int h = RowHeight(hwnd, s);
  const int y = HeaderHeight(hwnd) + (index - s->top) * h;
  RECT c{};
  GetClientRect(hwnd, &c);
  return RECT{0, y, std::max<int>(TotalWidth(s), c.right), y + h};
}

int StateIconWidth(const ListViewState* s) { return (s->exStyle & LVS_EX_CHECKBOXES) ? kCheckBoxSize + 4 : 0; }

int SmallIconWidth(const ListViewState* s) {
  int cx = 0, cy = 0;
  if (s->images[LVSIL_SMALL] != nullptr && ImageList_GetIconSize(s->images[LVSIL_SMALL], &cx, &cy)) return cx + 2;
  return 0;
}

// Turns a client point into a row index, or -1 with LVHT_NOWHERE for the header, the space outside
// the client area, below the last row or right of the last column. With a header of 24, rows of 20
// and top row 5, y = 70 gives 5 + 46 / 20 = 7. Otherwise the flags name the one part hit: check
// box, icon or label.
int HitTest(HWND hwnd, const ListViewState* s, POINT p, UINT* flags) {
  *flags = LVHT_NOWHERE;
  const int header = HeaderHeight(hwnd);
  RECT c{};
  GetClientRect(hwnd, &c);
  if (p.y < header || p.x < 0 || p.y >= c.bottom || p.x >= c.right) return -1;
  const int index = s->top + (p.y - header) / RowHeight(hwnd, s);
  if (!InRange(s, index) || p.x >= std::max(TotalWidth(s), 1)) return -1;
  const int stateEdge = StateIconWidth(s);
  if (p.x < stateEdge) *flags = LVHT_ONITEMSTATEICON;
  else if (p.x < stateEdge + SmallIconWidth(s)) *flags = LVHT_ONITEMICON;
  else *flags = LVHT_ONITEMLABEL;
  return index;
}

// Sends one NMLISTVIEW to the parent. `answer` may be null when the reply does not matter, as for
// LVN_ITEMCHANGED.
void Notify(HWND hwnd, int item, UINT code, UINT newState, UINT oldState, UINT changed, LPARAM param, LRESULT* answer) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  nm.lParam = param;
  const LRESULT r = SendNotify(hwnd, &nm.hdr, code);
  if (answer != nullptr) *answer = r;
}

// Changes the states of `mask` of one item, asking first; false when the
// parent refused or nothing changed.
bool ChangeState(HWND hwnd, ListViewState* s, int index, UINT state, UINT mask) {
  if (!InRange(s, index)) return false;
  const UINT old = s->items[index].state;
  // Bits outside the mask survive. From 0x1003 (unchecked, selected, focused), state 0x2000 with
  // mask 0xF000 gives 0x2003, so checking a box leaves the selection alone.
  const UINT wanted = (old & ~mask) | (state & mask);
  if (wanted == old) return false;
  LRESULT refused = 0;
  Notify(hwnd, index, LVN_ITEMCHANGING, wanted, old, LVIF_STATE, s->items[index].param, &refused);
  // The range is tested again because the parent may have deleted rows while answering
  // LVN_ITEMCHANGING; indexing without the test could run past the end.
  if (refused != 0 || !InRange(s, index)) return false;
  s->items[index].state = wanted;
  // Only a row that becomes selected moves the mark. Deselecting, focusing or checking leaves it
  // where it was.
  if ((wanted & LVIS_SELECTED) && !(old & LVIS_SELECTED)) s->mark = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, index, LVN_ITEMCHANGED, wanted, old, LVIF_STATE, s->items[index].param, nullptr);
  return true;
}

// Goes through ChangeState row by row, so the parent can keep a state for any row. The count is
// read afresh on each turn because a notification may shorten the list during the loop.
void ClearStates(HWND hwnd, ListViewState* s, UINT mask, int except) {
  for (int i = 0; i < CountOf(s); ++i) {
    if (i != except && (s->items[i].state & mask)) ChangeState(hwnd, s, i, 0, mask);
  }
}

// A user's choice of one item (or of none).
void Choose(HWND hwnd, ListViewState* s, int index) {
  // The other rows lose their states before the chosen one gains them, so the parent hears of the
  // deselections first. With index -1 no row is excepted and the whole selection goes.
  ClearStates(hwnd, s, LVIS_SELECTED | LVIS_FOCUSED, index);
  if (InRange(s, index)) ChangeState(hwnd, s, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Moves the top row just far enough to show `index` completely. With 5 rows per page and top row
// 0, index 7 gives top row 7 - 5 + 1 = 3. It neither sets the bar nor repaints; callers follow
// with UpdateViewScroll.
void ScrollInto(HWND hwnd, ListViewState* s, int index) {
  if (!InRange(s, index)) return;
  RECT c{};
  GetClientRect(hwnd, &c);
  const int perPage = std::max(1, static_cast<int>((c.bottom - HeaderHeight(hwnd)) / RowHeight(hwnd, s)));
  if (index < s->top) s->top = index;
  if (index >= s->top + perPage) s->top = index - perPage + 1;
  s->scrollStale = true;
}

// Counts whole rows only; a row cut off at the bottom is left out. The result is at least 1, even
// when the header fills the window, so that paging still moves and index arithmetic stays sound.
int RowsPerPage(HWND hwnd, const ListViewState* s) {
  RECT c{};
  GetClientRect(hwnd, &c);
  return std::max(1, static_cast<int>((c.bottom - HeaderHeight(hwnd)) / RowHeight(hwnd, s)));
}

// The vertical bar follows the rows (unless LVS_NOSCROLL): the range counts
// them, the page is what the view shows under the header, the position is
// the top row. It is set when next needed, so filling a list stays cheap.
void UpdateViewScroll(HWND hwnd, ListViewState* s) {
  // Cleared before SetScrollInfo, so that a WM_SIZE arriving during that call can mark the bar
  // stale again without being overwritten.
  s->scrollStale = false;
  const int count = CountOf(s);
  const int page = RowsPerPage(hwnd, s);
  // The last page stays full: 100 rows with 10 per page allow a top row of at most 90. This
  // happens even under LVS_NOSCROLL, since painting uses `top` with or without a bar.
  s->top = std::clamp(s->top, 0, std::max(0, count - page));
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & LVS_NOSCROLL) return;
  // The range is inclusive, hence count - 1. For 100 rows and a page of 10 the thumb then stops at
  // 99 - 10 + 1 = 90, the same limit as the clamp above.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), static_cast<UINT>(page), s->top, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void FreshViewScroll(HWND hwnd, ListViewState* s) {
  if (s->scrollStale) UpdateViewScroll(hwnd, s);
}

// Takes a wide, unchecked target and clamps it before narrowing to int, so callers may pass values
// below zero or past the end, as SB_BOTTOM does with the row count.
void ScrollViewTo(HWND hwnd, ListViewState* s, long long top) {
  s->top = static_cast<int>(std::clamp<long long>(top, 0, std::max(0, CountOf(s) - RowsPerPage(hwnd, s))));
  UpdateViewScroll(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Image 2 becomes 1, and anything else, including no image at all, becomes 2. ChangeState lets the
// parent refuse the change. The index is used unchecked here, so callers must pass an existing
// row.
void ToggleCheck(HWND hwnd, ListViewState* s, int index) {
  const UINT image = (s->items[index].state & LVIS_STATEIMAGEMASK) >> 12;
  ChangeState(hwnd, s, index, INDEXTOSTATEIMAGEMASK(image == 2 ? 1u : 2u), LVIS_STATEIMAGEMASK);
}

// Copies as much as fits and always terminates when there is room for at least one character.
// `size` counts the terminator, the result does not: "hello" into size 4 leaves "hel" and returns
// 3.
size_t CopyText(const std::u16string& text, LPWSTR out, int size) {
  if (out == nullptr || size <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::copy_n(text.data(), n, out);
  out[n] = 0;
  return n;
}

const std::u16string& TextOf(const LvItem& item, int sub) {
  // Static, because the function returns a reference; a local empty string would be gone by the
  // time the caller read it.
  static const std::u16string kEmpty;
  if (sub == 0) return item.text;
  return sub > 0 && static_cast<size_t>(sub) <= item.subs.size() ? item.subs[static_cast<size_t>(sub) - 1] : kEmpty;
}

// Sub-item n is stored in subs[n - 1]. Setting sub-item 3 of a row that has none grows the vector
// to three and leaves 1 and 2 empty. Callers check the upper bound with ValidSub first, which
// keeps the vector from growing past the columns.
void SetText(LvItem& item, int sub, LPCWSTR text) {
  if (sub < 0) return;
  std::u16string* to = &item.text;
  if (sub > 0) {
    if (item.subs.size() < static_cast<size_t>(sub)) item.subs.resize(static_cast<size_t>(sub));
    to = &item.subs[static_cast<size_t>(sub) - 1];
  }
  // LPSTR_TEXTCALLBACKW is a marker value, not an address that can be read, so it must be caught
  // before the assignment. It is stored as an empty text, like null.
  if (text != nullptr && text != LPSTR_TEXTCALLBACKW) {
    *to = text;
  } else {
    to->clear();
  }
}

// Sub-item 0 is accepted even without columns, so rows can be filled before the first column
// exists. With three columns, 0 to 2 are valid.
bool ValidSub(const ListViewState* s, int sub) {
  return sub == 0 || (sub > 0 && static_cast<size_t>(sub) < std::max<size_t>(s->columns.size(), 1));
}

// Builds the row completely before inserting it and returns the index it really got, or -1. The
// initial state is taken as given, without LVN_ITEMCHANGING or LVN_ITEMCHANGED. The message
// handler marks the scroll bar stale beforehand.
LRESULT InsertItem(HWND hwnd, ListViewState* s, const LVITEMW* item) {
  if (item == nullptr || item->iSubItem != 0) return -1;
  LvItem row;
  if (item->mask & LVIF_TEXT) SetText(row, 0, item->pszText);
  if (item->mask & LVIF_IMAGE) row.image = item->iImage;
  if (item->mask & LVIF_PARAM) row.param = item->lParam;
  if (item->mask & LVIF_INDENT) row.indent = item->iIndent;
  if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
  int at = std::clamp(item->iItem, 0, CountOf(s));
  const DWORD style = StyleOf(s);
  // A sort style overrides the requested position. The scan stops at the first row that belongs
  // after the new one, so equal texts keep their order of insertion: "b" added to "a", "b", "c"
  // lands at 2. This relies on the rows already being in order.
  if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    const bool down = (style & LVS_SORTDESCENDING) != 0;
    at = 0;
    while (at < CountOf(s)) {
      const int cmp = lstrcmpiW(TextOf(s->items[at], 0).c_str(), TextOf(row, 0).c_str());
      if (down ? cmp < 0 : cmp > 0) break;
      ++at;
    }
  }
  s->items.insert(s->items.begin() + at, std::move(row));
  // The mark follows its row, not its index: with mark 4, an insertion at 2 makes it 5. A mark of
  // -1 is below every position and stays.
  if (s->mark >= at) ++s->mark;
  Dirty(s);
  NMLISTVIEW nm{};
  nm.iItem = at;
  NotifyFrom(s, hwnd, &nm.hdr, LVN_INSERTITEM);
  return at;
}

// Sub-items carry only text; image, data, indent and state belong to the row and are ignored
// unless iSubItem is 0. The answer is true even if the parent refused the state change.
bool SetItem(HWND hwnd, ListViewState* s, const LVITEMW* item) {
  if (item == nullptr || !InRange(s, item->iItem) || !ValidSub(s, item->iSubItem)) return false;
  LvItem& row = s->items[item->iItem];
  if (item->mask & LVIF_TEXT) SetText(row, item->iSubItem, item->pszText);
  if (item->iSubItem == 0) {
    if (item->mask & LVIF_IMAGE) row.image = item->iImage;
    if (item->mask & LVIF_PARAM) row.param = item->lParam;
    if (item->mask & LVIF_INDENT) row.indent = item->iIndent;
    // Stays last among the uses of the row: ChangeState runs parent code that may insert or delete
    // rows, after which the reference `row` could dangle.
    if (item->mask & LVIF_STATE) ChangeState(hwnd, s, item->iItem, item->state, item->stateMask);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

// Fills only the fields named in the mask. Image, data, indent and state come from the row
// whichever sub-item is asked for, and the state is limited to the bits in stateMask.
bool GetItem(const ListViewState* s, LVITEMW* item) {
  if (item == nullptr || !InRange(s, item->iItem) || !ValidSub(s, item->iSubItem)) return false;
  const LvItem& row = s->items[item->iItem];
  if (item->mask & LVIF_TEXT) CopyText(TextOf(row, item->iSubItem), item->pszText, item->cchTextMax);
  if (item->mask & LVIF_IMAGE) item->iImage = row.image;
  if (item->mask & LVIF_PARAM) item->lParam = row.param;
  if (item->mask & LVIF_INDENT) item->iIndent = row.indent;
  if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
  return true;
}

bool DeleteItem(HWND hwnd, ListViewState* s, int index) {
  if (!InRange(s, index)) return false;
  // Sent while the row still exists, so the parent can look it up and release what its data refers
  // to. The range is checked again afterwards because the handler may itself have removed rows.
  Notify(hwnd, index, LVN_DELETEITEM, 0, 0, 0, s->items[index].param, nullptr);
  if (!InRange(s, index)) return false;
  s->items.erase(s->items.begin() + index);
  // Deleting the marked row drops the mark; deleting one above it shifts the mark up, so mark 5
  // becomes 4 when row 2 goes.
  if (s->mark == index) s->mark = -1;
  else if (s->mark > index) --s->mark;
  s->top = std::clamp(s->top, 0, std::max(0, CountOf(s) - 1));
  s->scrollStale = true;
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

// Searches from the row after `start`, or before it with LVNI_ABOVE, and never returns `start`
// itself. Starting at -1 covers the list from row 0. Several wanted states must all be set in the
// same row, and with none wanted the neighbouring row matches.
int NextItem(const ListViewState* s, int start, UINT flags) {
  const UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
  auto matches = [&](int i) { return (s->items[i].state & want) == want; };
  if (flags & LVNI_ABOVE) {
    for (int i = std::min(start, CountOf(s)) - 1; i >= 0; --i)
      if (matches(i)) return i;
    return -1;
  }
  for (int i = std::max(start + 1, 0); i < CountOf(s); ++i)
    if (matches(i)) return i;
  return -1;
}

// Searches downwards after `start` without wrapping round. LVFI_PARAM takes precedence over text.
// Texts compare without regard to case, and LVFI_PARTIAL matches a prefix, so "ab" finds "Abc";
// only the row's own text is searched, not its sub-items.
int FindItem(const ListViewState* s, int start, const LVFINDINFOW* find) {
  if (find == nullptr) return -1;
  for (int i = std::max(start + 1, 0); i < CountOf(s); ++i) {
    const LvItem& row = s->items[i];
    if (find->flags & LVFI_PARAM) {
      if (row.param == find->lParam) return i;
    } else if ((find->flags & (LVFI_STRING | LVFI_PARTIAL)) && find->psz != nullptr) {
      const std::u16string want = ToLowerString(find->psz);
      const std::u16string have = ToLowerString(TextOf(row, 0));
      if ((find->flags & LVFI_PARTIAL) ? have.compare(0, want.size(), want) == 0 : have == want) return i;
    }
  }
  return -1;
}

void Paint(HWND hwnd, ListViewState* s) {
  // Must come before the client rectangle and rows are read: it may correct the top row, and
  // setting the bar can change the client area.
  FreshViewScroll(hwnd, s);
  ControlPaint paint(hwnd);
  HDC dc = paint.Dc();
  const RECT c = paint.Client();
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  FillSolid(dc, c, GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  const int header = HeaderHeight(hwnd);
  const int row = RowHeight(hwnd, s);
  if (header > 0) {
    FillSolid(dc, RECT{0, 0, c.right, header}, GetSysColor(COLOR_3DFACE));
    for (size_t i = 0; i < s->columns.size(); ++i) {
      const int left = ColumnLeft(s, i);
      const RECT r{left + 6, 0, left + s->columns[i].cx - 4, header};
      DrawLabel(dc, s->columns[i].text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS,
                GetSysColor(COLOR_BTNTEXT));
      FillSolid(dc, RECT{left + s->columns[i].cx - 1, 2, left + s->columns[i].cx, header - 2}, GetSysColor(COLOR_3DSHADOW));
    }
    FillSolid(dc, RECT{0, header - 1, c.right, header}, GetSysColor(COLOR_3DSHADOW));
  }
  const bool full = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
  // Without LVS_SHOWSELALWAYS the selection is hidden while another window has the focus. The
  // states themselves are untouched, so it reappears when the focus returns.
  const bool showSel = GetFocus() == hwnd || (GetWindowLongPtrW(hwnd, GWL_STYLE) & LVS_SHOWSELALWAYS);
  for (int i = s->top; i < CountOf(s); ++i) {
    const RECT r = RowRect(hwnd, s, i);
    if (r.top >= c.bottom) break;
    const LvItem& item = s->items[i];
    const bool selected = (item.state & LVIS_SELECTED) && showSel;
    // `x` is the running left edge of the first column's content. With check boxes and 16-pixel
    // icons it goes from 2 to 19 and then to 37, where the label area starts.
    int x = 2;
    if (s->exStyle & LVS_EX_CHECKBOXES) {
      const int top = r.top + (row - kCheckBoxSize) / 2;
      const RECT box{x, top, x + kCheckBoxSize, top + kCheckBoxSize};
      FillSolid(dc, box, GetSysColor(COLOR_WINDOW));
      FrameSolid(dc, box, GetSysColor(COLOR_3DSHADOW));
      if (((item.state & LVIS_STATEIMAGEMASK) >> 12) == 2) {
        FillSolid(dc, RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, GetSysColor(COLOR_WINDOWTEXT));
      }
      x += StateIconWidth(s);
    }
    if (s->images[LVSIL_SMALL] != nullptr) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s->images[LVSIL_SMALL], &cx, &cy);
      ImageList_Draw(s->images[LVSIL_SMALL], item.image, dc, x, r.top + (row - cy) / 2, ILD_NORMAL);
      x += cx + 2;
    }
    // Without LVS_EX_FULLROWSELECT the highlight covers just the label of the first column,
    // leaving check box and icon on the plain background; with it, the highlight spans the row but
    // is drawn after the icon.
    const int firstRight = s->columns.empty() ? r.right : s->columns[0].cx;
    if (selected) FillSolid(dc, RECT{full ? 0 : x, r.top, full ? r.right : firstRight, r.bottom}, GetSysColor(COLOR_HIGHLIGHT));
    // At least one pass is made, so a list without columns still shows each row's own text across
    // the full width.
    const size_t columns = std::max<size_t>(s->columns.size(), 1);
    for (size_t col = 0; col < columns; ++col) {
      const int left = col == 0 ? x : ColumnLeft(s, col);
      const int right = s->columns.empty() ? r.right : ColumnLeft(s, col) + s->columns[col].cx;
      const int fmt = s->columns.empty() ? LVCFMT_LEFT : s->columns[col].fmt & LVCFMT_JUSTIFYMASK;
      // Highlighted text colour is used only where the highlight was filled: the first column, or
      // all of them with full-row selection. A disabled window overrides both with grey.
      const bool lit = selected && (col == 0 || full);
      const COLORREF color = !enabled ? GetSysColor(COLOR_GRAYTEXT) : lit ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                                         : GetSysColor(COLOR_WINDOWTEXT);
      const UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      DrawLabel(dc, TextOf(item, static_cast<int>(col)), RECT{left + 2, r.top, right - 4, r.bottom},
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align, color);
    }
  }
  // Drawn last so that neither the header nor the row fills cover the frame.
  if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_BORDER) || (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
    FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
  }
}

// Sends a mouse notification with the modifier keys held. GetKeyState reports a key as down
// through its sign bit, hence the tests for a negative value. `item` is -1 when the click hit no
// row.
void ClickNotify(HWND hwnd, UINT code, int item, POINT p) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.ptAction = p;
  if (GetKeyState(VK_SHIFT) < 0) nm.uKeyFlags |= 0x0004;  // LVKF_SHIFT
  if (GetKeyState(VK_CONTROL) < 0) nm.uKeyFlags |= 0x0002;  // LVKF_CONTROL
  SendNotify(hwnd, &nm.hdr, code);
}

// The list view's own tooltip, with one tool for the whole client area
// whose text is asked of the list view each time it shows.
HWND OwnTips(HWND hwnd, ListViewState* s) {
  // Tested with IsWindow as well, since the tooltip may have been destroyed separately; a new one
  // is then made.
  if (s->tips != nullptr && IsWindow(s->tips)) return s->tips;
  s->tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                            0, hwnd, nullptr, nullptr, nullptr);
  if (s->tips == nullptr) return nullptr;
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_SUBCLASS lets the tooltip watch the list view's mouse messages by itself, and TTF_IDISHWND
  // makes uId a window handle, so the tool covers the whole client area.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd;
  tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
  // Makes the tooltip ask for its text with TTN_GETDISPINFOW, which reaches AnswerTip through
  // WM_NOTIFY.
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(s->tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return s->tips;
}

// TTN_GETDISPINFOW of its own tooltip: the tip of the row under the mouse,
// from the parent with LVS_EX_INFOTIP; none elsewhere (no row, no info tips).
void AnswerTip(HWND hwnd, ListViewState* s, NMTTDISPINFOW* nm) {
  UINT flags = 0;
  // The notification carries no position, so the last one stored by WM_MOUSEMOVE is used. When no
  // row is there, `nm` is left as it came.
  const int row = HitTest(hwnd, s, s->mouse, &flags);
  if (!InRange(s, row) || !(s->exStyle & LVS_EX_INFOTIP)) return;
  constexpr int kRoom = 1024;
  // Filled with zeros, so a parent that writes nothing yields an empty tip.
  std::u16string buffer(kRoom, u'\0');
  NMLVGETINFOTIPW tip{};
  tip.dwFlags = LVGIT_UNFOLDED;
  tip.pszText = buffer.data();
  tip.cchTextMax = kRoom;
  tip.iItem = row;
  tip.lParam = s->items[static_cast<size_t>(row)].param;
  SendNotify(hwnd, &tip.hdr, LVN_GETINFOTIPW);
  // The parent may have destroyed the list view while answering, and `s` must not be touched after
  // that.
  if (!IsWindow(hwnd)) return;
  // The parent may point elsewhere; its own buffer is read to its end.
  const char16_t* text = tip.pszText != nullptr ? tip.pszText : buffer.data();
  if (text == buffer.data()) {
    // Guarantees an end even if the parent filled all 1024 characters; assigning from c_str() then
    // stops at the first terminator and does not copy the whole buffer.
    buffer.back() = u'\0';
    s->tipText.assign(buffer.c_str());
  } else {
    s->tipText.assign(text);
  }
  nm->lpszText = s->tipText.data();
}

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListViewState* s = StateOf<ListViewState>(hwnd);
  // Messages that arrive while no state is attached to the window get default handling.
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // The row or column for most LVM_ messages. The narrowing turns an all-ones wParam into -1,
  // which means every row for LVM_SETITEMSTATE and "from the start" for the searches. In other
  // messages the value has no meaning.
  const int index = static_cast<int>(wParam);
  switch (msg) {
    case LVM_GETITEMCOUNT:
      return CountOf(s);
    case LVM_SETITEMCOUNT:
      // Only reserves memory ahead of many insertions; no rows appear and the count stays the
      // same.
      if (wParam > 0) s->items.reserve(wParam);
      return TRUE;
    case LVM_INSERTITEMW:
      s->scrollStale = true;
      return InsertItem(hwnd, s, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMW:
      return SetItem(hwnd, s, reinterpret_cast<const LVITEMW*>(lParam)) ? TRUE : FALSE;
    case LVM_GETITEMW:
      return GetItem(s, reinterpret_cast<LVITEMW*>(lParam)) ? TRUE : FALSE;
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (item == nullptr || !InRange(s, index) || !ValidSub(s, item->iSubItem)) return 0;
      return static_cast<LRESULT>(CopyText(TextOf(s->items[index], item->iSubItem), item->pszText, item->cchTextMax));
    }
    case LVM_SETITEMTEXTW: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (item == nullptr || !InRange(s, index) || !ValidSub(s, item->iSubItem)) return FALSE;
      SetText(s->items[index], item->iSubItem, item->pszText);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (item == nullptr) return FALSE;
      // Each row is asked and notified separately, and the answer is TRUE whether or not the
      // parent let every change through.
      if (index == -1) {
        for (int i = 0; i < CountOf(s); ++i) ChangeState(hwnd, s, i, item->state, item->stateMask);
        return TRUE;
      }
      if (!InRange(s, index)) return FALSE;
      ChangeState(hwnd, s, index, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return InRange(s, index) ? static_cast<LRESULT>(s->items[index].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETNEXTITEM:
      return NextItem(s, index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s->items.begin(), s->items.end(), [](const LvItem& i) { return (i.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
      return s->mark;
    case LVM_SETSELECTIONMARK: {
      const int old = s->mark;
      // An index outside the list clears the mark. The previous mark is returned.
      s->mark = InRange(s, static_cast<int>(lParam)) ? static_cast<int>(lParam) : -1;
      return old;
    }
    case LVM_DELETEITEM:
      return DeleteItem(hwnd, s, index) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS: {
      NMLISTVIEW nm{};
      nm.iItem = -1;
      // A non-zero answer spares the parent one LVN_DELETEITEM per row. Otherwise each row is
      // announced while the list is still complete, and the rows are cleared together afterwards.
      const bool quiet = SendNotify(hwnd, &nm.hdr, LVN_DELETEALLITEMS) != 0;
      if (!quiet) {
        for (int i = 0; i < CountOf(s); ++i) Notify(hwnd, i, LVN_DELETEITEM, 0, 0, 0, s->items[i].param, nullptr);
      }
      s->items.clear();
      s->top = 0;
      s->scrollStale = true;
      s->mark = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_FINDITEMW:
      return FindItem(s, index, reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_INSERTCOLUMNW: {
      const auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (col == nullptr || index < 0) return -1;
      LvColumn c;
      if (col->mask & LVCF_TEXT && col->pszText != nullptr) c.text = col->pszText;
      if (col->mask & LVCF_FMT) c.fmt = col->fmt;
      if (col->mask & LVCF_WIDTH) c.cx = std::max(0, col->cx);
      // An index past the last column appends. The result is the position actually used.
      const int at = std::min(index, static_cast<int>(s->columns.size()));
      c.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : at;
      s->columns.insert(s->columns.begin() + at, std::move(c));
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case LVM_SETCOLUMNW: {
      const auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (col == nullptr || index < 0 || static_cast<size_t>(index) >= s->columns.size()) return FALSE;
      LvColumn& c = s->columns[index];
      if (col->mask & LVCF_TEXT) c.text = col->pszText != nullptr ? std::u16string(col->pszText) : std::u16string();
      if (col->mask & LVCF_FMT) c.fmt = col->fmt;
      if (col->mask & LVCF_WIDTH) c.cx = std::max(0, col->cx);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNW: {
      auto* col = reinterpret_cast<LVCOLUMNW*>(lParam);
      if (col == nullptr || index < 0 || static_cast<size_t>(index) >= s->columns.size()) return FALSE;
      const LvColumn& c = s->columns[index];
      if (col->mask & LVCF_TEXT) CopyText(c.text, col->pszText, col->cchTextMax);
      if (col->mask & LVCF_FMT) col->fmt = c.fmt;
      if (col->mask & LVCF_WIDTH) col->cx = c.cx;
      if (col->mask & LVCF_SUBITEM) col->iSubItem = c.subItem;
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (index < 0 || static_cast<size_t>(index) >= s->columns.size()) return FALSE;
      s->columns.erase(s->columns.begin() + index);
      // Column 2 has its texts in subs[1], so that entry goes and later sub-items move left along
      // with their columns. Rows whose `subs` ends earlier have nothing to remove.
      for (LvItem& item : s->items)
        if (index > 0 && static_cast<size_t>(index) <= item.subs.size()) item.subs.erase(item.subs.begin() + (index - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      if (index < 0 || static_cast<size_t>(index) >= s->columns.size()) return 0;
      return s->columns[index].cx;
    case LVM_SETCOLUMNWIDTH: {
      if (index < 0 || static_cast<size_t>(index) >= s->columns.size()) return FALSE;
      // The width is the signed low word, so 0xFFFE arrives as -2 and selects an automatic width.
      int cx = static_cast<int>(static_cast<short>(LOWORD(lParam)));
      if (cx < 0) {  // LVSCW_AUTOSIZE, LVSCW_AUTOSIZE_USEHEADER: the widest text
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = nullptr;
        // Text is measured in the control's own font; a fresh device context would have the
        // default one selected. The previous font is put back before the context is released.
        if (auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
        auto width = [dc](const std::u16string& t) {
          SIZE e{};
          GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &e);
          return static_cast<int>(e.cx);
        };
        // -2 starts from the header text and any other negative value from zero; the rows then
        // widen it. With a header 50 wide and row texts up to 30, -2 gives 62 and -1 gives 42. The
        // 12 pixels leave room for the margins Paint takes off.
        cx = cx == -2 ? width(s->columns[index].text) + 12 : 0;
        for (const LvItem& item : s->items) cx = std::max(cx, width(TextOf(item, index)) + 12);
        if (old != nullptr) SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
      }
      s->columns[index].cx = cx;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SETIMAGELIST: {
      // Keeps the index within the three slots of `images`. The list that was set before is
      // returned and no longer held here.
      if (wParam > LVSIL_STATE) return 0;
      HIMAGELIST old = s->images[wParam];
      s->images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(s->images[wParam]) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = s->exStyle;
      // A mask of zero means all bits, so lParam then replaces the whole style. Otherwise bits
      // outside the mask keep their value.
      const DWORD mask = wParam != 0 ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // Switching check boxes on gives rows without a state image number 1, unchecked. Rows that
      // already have one keep it, so boxes checked earlier stay checked. The parent is not
      // notified.
      if ((s->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) {
        for (LvItem& item : s->items)
          if (!(item.state & LVIS_STATEIMAGEMASK)) item.state |= INDEXTOSTATEIMAGEMASK(1u);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return s->exStyle;
    case LVM_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(OwnTips(hwnd, s));
    case LVM_SETTOOLTIPS: {
      HWND old = s->tips;
      // The former tooltip is returned, not destroyed. After setting null, OwnTips makes a new one
      // when next needed.
      s->tips = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MOUSEMOVE: {
      // Stored before anything else, since AnswerTip reads it when the tooltip asks for its text.
      s->mouse = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      UINT flags = 0;
      const int row = HitTest(hwnd, s, s->mouse, &flags);
      HWND tips = OwnTips(hwnd, s);
      // Another row has a tip of its own: the one shown goes.
      if (row != s->tipRow && tips != nullptr) SendMessageW(tips, TTM_POP, 0, 0);
      s->tipRow = row;
      return 0;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      // Only the list view's own tooltip is answered; notifications from other windows are
      // ignored.
      if (hdr != nullptr && hdr->code == TTN_GETDISPINFOW && s->tips != nullptr && hdr->hwndFrom == s->tips) {
        AnswerTip(hwnd, s, reinterpret_cast<NMTTDISPINFOW*>(lParam));
      }
      return 0;
    }
    case LVM_ENSUREVISIBLE:
      if (!InRange(s, index)) return FALSE;
      // First the top row is made valid, then moved to show the row, and finally the bar is given
      // the new position.
      FreshViewScroll(hwnd, s);
      ScrollInto(hwnd, s, index);
      UpdateViewScroll(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETTOPINDEX:
      return s->top;
    case LVM_GETCOUNTPERPAGE: {
      FreshViewScroll(hwnd, s);
      RECT c{};
      GetClientRect(hwnd, &c);
      // Unlike RowsPerPage this may report 0, when not even one whole row fits.
      return std::max(0, static_cast<int>((c.bottom - HeaderHeight(hwnd)) / RowHeight(hwnd, s)));
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r == nullptr || !InRange(s, index)) return FALSE;
      // The caller passes the wanted part in `left`, so it must be read before the rectangle is
      // overwritten. LVIR_ICON and LVIR_LABEL narrow the row; other values give all of it.
      const int part = r->left;
      FreshViewScroll(hwnd, s);
      RECT row = RowRect(hwnd, s, index);
      // Matches Paint's starting offset of 2. With check boxes and 16-pixel icons, 19 + 18 = 37 is
      // where the icon part ends and the label begins.
      const int icon = StateIconWidth(s) + 2;
      if (part == LVIR_ICON) row.right = row.left + icon + SmallIconWidth(s);
      if (part == LVIR_LABEL) {
        row.left = icon + SmallIconWidth(s);
        row.right = s->columns.empty() ? row.right : s->columns[0].cx;
      }
      *r = row;
      return TRUE;
    }
    case LVM_HITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (info == nullptr) return -1;
      info->iItem = HitTest(hwnd, s, info->pt, &info->flags);
      info->iSubItem = 0;
      return info->iItem;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys and typed characters for its own navigation, so
      // they reach WM_KEYDOWN below.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
      s->scrollStale = true;
      return 0;
    case WM_VSCROLL: {
      FreshViewScroll(hwnd, s);
      const int page = RowsPerPage(hwnd, s);
      long long to = s->top;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: to = s->top - 1; break;
        case SB_LINEDOWN: to = s->top + 1; break;
        case SB_PAGEUP: to = s->top - page; break;
        case SB_PAGEDOWN: to = s->top + page; break;
        case SB_TOP: to = 0; break;
        case SB_BOTTOM: to = CountOf(s); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: to = HIWORD(wParam); break;
        // Other codes, such as the end of scrolling, change nothing and cause no repaint.
        default: return 0;
      }
      ScrollViewTo(hwnd, s, to);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Three rows a notch, as the platform's default wheel lines.
      FreshViewScroll(hwnd, s);
      s->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
      // Fine-grained wheels send less than WHEEL_DELTA (120) at a time. Three deltas of 50 add up
      // to 150, which is one notch with 30 left over. Division truncates towards zero, so turning
      // the other way behaves the same; a positive notch moves the view up.
      const int notches = s->wheelRest / WHEEL_DELTA;
      s->wheelRest -= notches * WHEEL_DELTA;
      if (notches != 0) ScrollViewTo(hwnd, s, static_cast<long long>(s->top) - 3LL * notches);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      FreshViewScroll(hwnd, s);
      UINT flags = 0;
      const int at = HitTest(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
      // Remembers that the press happened here. A release without it, for instance after a press
      // in another window, sends no click.
      if (msg == WM_LBUTTONDOWN) s->pressed = true;
      else s->rightPressed = true;
      // A press on a check box only toggles it; selection and focus stay as they are.
      if (msg == WM_LBUTTONDOWN && at >= 0 && flags == LVHT_ONITEMSTATEICON && (s->exStyle & LVS_EX_CHECKBOXES)) {
        ToggleCheck(hwnd, s, at);
        return 0;
      }
      // A right press on empty space or on a selected row keeps the selection, so a context menu
      // can act on several rows. On an unselected row it goes on to select that row.
      if (at < 0 && msg == WM_RBUTTONDOWN) return 0;
      if (at >= 0 && (s->items[at].state & LVIS_SELECTED) && msg == WM_RBUTTONDOWN) return 0;
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      const bool single = (GetWindowLongPtrW(hwnd, GWL_STYLE) & LVS_SINGLESEL) != 0;
      // Ctrl adds or removes this one row and leaves the focus and the other rows alone.
      // Everything else makes a single choice, and a left press on empty space clears the
      // selection.
      if (ctrl && !single && at >= 0) {
        const bool on = (s->items[at].state & LVIS_SELECTED) != 0;
        ChangeState(hwnd, s, at, on ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      } else {
        Choose(hwnd, s, at);
      }
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const bool left = msg == WM_LBUTTONUP;
      // Each press allows one click notification. It is sent with item -1 if the release is over
      // no row.
      if (left ? !s->pressed : !s->rightPressed) return 0;
      (left ? s->pressed : s->rightPressed) = false;
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      UINT flags = 0;
      const int at = HitTest(hwnd, s, p, &flags);
      NMITEMACTIVATE nm{};
      nm.iItem = at;
      nm.ptAction = p;
      // After a right click that the parent answers with zero, the default procedure must see the
      // release to produce the context menu message; a non-zero answer suppresses it.
      if (SendNotify(hwnd, &nm.hdr, left ? NM_CLICK : NM_RCLICK) == 0 && !left) {
        return DefWindowProcW(hwnd, msg, wParam, lParam);  // WM_CONTEXTMENU
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      UINT flags = 0;
      const int at = HitTest(hwnd, s, p, &flags);
      // In a quick series of clicks the second press arrives as this message instead of
      // WM_LBUTTONDOWN, so the box has to be toggled here too. As `pressed` is not set, the
      // release that follows sends no second NM_CLICK.
      if (at >= 0 && flags == LVHT_ONITEMSTATEICON && (s->exStyle & LVS_EX_CHECKBOXES)) ToggleCheck(hwnd, s, at);
      ClickNotify(hwnd, NM_DBLCLK, at, p);
      // The parent may have closed the window in response to NM_DBLCLK. Activation is sent only
      // for a real row.
      if (at >= 0 && IsWindow(hwnd)) ClickNotify(hwnd, LVN_ITEMACTIVATE, at, p);
      return 0;
    }
    case WM_KEYDOWN: {
      NMLVKEYDOWN nm{};
      nm.wVKey = static_cast<WORD>(wParam);
      SendNotify(hwnd, &nm.hdr, LVN_KEYDOWN);
      // The parent hears of each key first and may destroy the window or empty the list; the
      // window test comes before `s` is read.
      if (!IsWindow(hwnd) || CountOf(s) == 0) return 0;
      FreshViewScroll(hwnd, s);
      // -1 when no row has the focus. The cases below then arrive at a valid row: both Up and Down
      // give row 0.
      const int focus = NextItem(s, -1, LVNI_FOCUSED);
      int to = focus;
      switch (wParam) {
        // Paging moves one row less than a page, so one row stays in view for orientation: 10 rows
        // per page move by 9. The inner maximum keeps the step at 1 or more in very small windows.
        case VK_PRIOR: to = std::max(0, focus - std::max(1, RowsPerPage(hwnd, s) - 1)); break;
        case VK_NEXT: to = std::min(CountOf(s) - 1, std::max(0, focus) + std::max(1, RowsPerPage(hwnd, s) - 1)); break;
        case VK_UP: to = std::max(0, focus - 1); break;
        case VK_DOWN: to = std::min(CountOf(s) - 1, focus + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = CountOf(s) - 1; break;
        case VK_SPACE:
          if ((s->exStyle & LVS_EX_CHECKBOXES) && focus >= 0) ToggleCheck(hwnd, s, focus);
          return 0;
        default: return 0;
      }
      // At the ends of the list the target equals the focus and nothing happens. Without a focused
      // row the key still selects one.
      if (to != focus || focus < 0) {
        Choose(hwnd, s, std::max(to, 0));
        ScrollInto(hwnd, s, std::max(to, 0));
        UpdateViewScroll(hwnd, s);
      }
      return 0;
    }
    case WM_NCDESTROY:
      if (s->tips != nullptr && IsWindow(s->tips)) DestroyWindow(s->tips);
      s->tips = nullptr;
      // With LVS_SHAREIMAGELISTS the image lists belong to the application; otherwise the control
      // owns them and frees them here.
      if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST& list : s->images) {
          if (list != nullptr) ImageList_Destroy(list);
          list = nullptr;
        }
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
      // Messages not handled above go to the behaviour shared by the controls, which receives
      // Paint as a callback; what it does not take reaches the default procedure.
      if (ControlBasics(hwnd, msg, FocusNotice::kNotify, [&] { Paint(hwnd, s); })) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Describes the list as text through window messages alone, so it needs no access to the state.
// With rows 1 and 3 selected and row 2 checked, the result is "sel=1,3 ", the dumped items and "
// checked=2". An empty list gives an empty string.
std::string DescribeListView(HWND hwnd) {
  const auto n = static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
  if (n <= 0) return {};
  std::vector<std::u16string> texts;
  std::vector<bool> chosen;
  std::string checks;
  const bool boxes = (SendMessageW(hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES) != 0;
  std::string sel;
  for (int i = 0; i < n; ++i) {
    WCHAR buffer[260] = {};
    LVITEMW item{};
    item.pszText = buffer;
    // Includes the terminator, so texts are cut at 259 characters. The zeroed item asks for
    // sub-item 0, the row's own text.
    item.cchTextMax = 260;
    SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    texts.emplace_back(buffer);
    const auto state = static_cast<UINT>(SendMessageW(hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED | LVIS_STATEIMAGEMASK));
    chosen.push_back((state & LVIS_SELECTED) != 0);
    if (state & LVIS_SELECTED) sel += (sel.empty() ? "" : ",") + std::to_string(i);
    if (boxes && ((state & LVIS_STATEIMAGEMASK) >> 12) == 2) checks += (checks.empty() ? "" : ",") + std::to_string(i);
  }
  std::string out = sel.empty() ? "" : "sel=" + sel + " ";
  out += DumpItems(texts, chosen);
  if (!checks.empty()) out += " checked=" + checks;
  return out;
}

// The initializer runs at program start and registers the window class and its describer; the
// constant itself is never read.
[[maybe_unused]] const bool kListViewRegistered = [] {
  // CS_DBLCLKS is required for WM_LBUTTONDBLCLK to arrive; without it neither NM_DBLCLK nor
  // LVN_ITEMACTIVATE would be sent.
  RegisterSystemClass(WC_LISTVIEWW, &ListViewProc, CS_DBLCLKS, 0);
  RegisterTreeDescriber(WC_LISTVIEWW, &DescribeListView);
  return true;
}();

}  // namespace
}  // namespace qvplat::user
