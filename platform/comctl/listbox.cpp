// The ListBox class and "ComboLBox", the list of a combo box: items with
// their texts and data, one selection (or several with LBS_MULTIPLESEL), a
// first visible item, and owner-drawn items measured through WM_MEASUREITEM
// and drawn through WM_DRAWITEM. A click on an item selects it and, with
// LBS_NOTIFY, tells the parent LBN_SELCHANGE; a combo box's list tells its
// combo box, and tells it too when the click that chose an item ends.
#include <algorithm>

#include "platform/comctl/comctl_internal.h"
#include "platform/winstring.h"

namespace qvplat::user {
namespace {

// Keeps the rows, the selection and the scroll position of a list and answers the LB_ messages,
// mouse and keys from them. Heights come from the font or from the owner, and ItemRect, ItemAt and
// ListPage add them up from the top row, so painting and hit testing agree. Changes to the rows
// mark the scroll bar stale, and FreshListScroll brings it up to date before code that depends on
// the top row. User choices go through SetCurrent and then Notify, which picks the combo box or
// the parent; choices made by LB_SETCURSEL or LB_SELECTSTRING are not announced.
struct ListItem {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
  int height = 0;  // LBS_OWNERDRAWVARIABLE only
};

// `current` and `top` are indexes into `items`, so inserting and deleting must adjust them. In a
// list with single selection, SetCurrent keeps the items' selected flags in step with `current`.
struct ListBoxState : ControlState {
  std::vector<ListItem> items;
  int current = -1;  // the selection (single) or the caret (multiple)
  int top = 0;
  int itemHeight = 0;  // 0 until measured
  HWND combo = nullptr;  // the combo box of a "ComboLBox"
  bool pressed = false;
  bool pressChanged = false;  // a combo box's list: the press moved the selection
  bool scrolls = false;       // made with WS_VSCROLL: the bar follows the items
  bool scrollStale = true;    // the bar waits to be set from the items
  int wheelRest = 0;          // a part of a wheel notch not yet scrolled
};

bool OwnerDrawn(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Decides what lParam means when an item is added or searched for: a pointer to text, or a bare
// value kept in the item's data. An owner-drawn list holds texts only with LBS_HASSTRINGS.
bool HasStrings(DWORD style) { return !OwnerDrawn(style) || (style & LBS_HASSTRINGS); }
bool MultiSel(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
int CountOf(const ListBoxState* s) { return static_cast<int>(s->items.size()); }
// The cast to int turns an index of -1, sent as a WPARAM with all bits set, back into a negative
// number, which is refused.
bool InRange(const ListBoxState* s, WPARAM index) { return static_cast<int>(index) >= 0 && static_cast<int>(index) < CountOf(s); }

// Where the owner-drawing messages go and as what kind of control.
HWND DrawOwner(HWND hwnd, const ListBoxState* s) { return s->combo != nullptr ? GetParent(s->combo) : GetParent(hwnd); }
// For a combo box's list the owner is given the combo box's id and type, so it deals with one
// control and not with the list inside it.
HWND DrawItemWindow(HWND hwnd, const ListBoxState* s) { return s->combo != nullptr ? s->combo : hwnd; }

// Asks the owner for a row height. The font height is filled in first and stands if the owner
// leaves the field alone.
int Measure(HWND hwnd, ListBoxState* s, UINT index, ULONG_PTR data) {
  MEASUREITEMSTRUCT mis{};
  HWND item = DrawItemWindow(hwnd, s);
  mis.CtlType = s->combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
  mis.CtlID = static_cast<UINT>(GetDlgCtrlID(item));
  mis.itemID = index;
  mis.itemHeight = static_cast<UINT>(FontHeightOf(hwnd));
  mis.itemData = data;
  RECT r{};
  GetClientRect(hwnd, &r);
  mis.itemWidth = static_cast<UINT>(r.right);
  if (HWND owner = DrawOwner(hwnd, s)) SendMessageW(owner, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // At least 1, because row heights are used as divisors and a stored 0 means "not measured yet".
  // An owner that answers 0 gets 1, and one that answers 400 gets 255.
  return static_cast<int>(std::clamp<UINT>(mis.itemHeight, 1, 255));
}

// Measures at the first call and keeps the result, so a list with LBS_OWNERDRAWFIXED asks its
// owner once and not for each row. Putting itemHeight back to 0 forces a new measurement.
int ItemHeight(HWND hwnd, ListBoxState* s, DWORD style) {
  if (s->itemHeight == 0) s->itemHeight = (style & LBS_OWNERDRAWFIXED) ? Measure(hwnd, s, 0, 0) : FontHeightOf(hwnd);
  return s->itemHeight;
}

// With LBS_OWNERDRAWVARIABLE each item has its own height; an index out of range falls back to the
// common one.
int HeightOf(HWND hwnd, ListBoxState* s, DWORD style, int index) {
  if ((style & LBS_OWNERDRAWVARIABLE) && InRange(s, index)) return s->items[index].height;
  return ItemHeight(hwnd, s, style);
}

// The item's rectangle in the client area (above the top for an item
// scrolled out upwards).
RECT ItemRect(HWND hwnd, ListBoxState* s, DWORD style, int index) {
  RECT client{};
  GetClientRect(hwnd, &client);
  int y = 0;
  // With rows of 16 and the top at 3, item 5 starts at y 32 and item 1 at y -32.
  if (index >= s->top) {
    for (int i = s->top; i < index; ++i) y += HeightOf(hwnd, s, style, i);
  } else {
    for (int i = index; i < s->top; ++i) y -= HeightOf(hwnd, s, style, i);
  }
  return RECT{0, y, client.right, y + HeightOf(hwnd, s, style, index)};
}

// Returns the index of the item under a client point, or -1 when the point is outside or below the
// last item. It adds up heights from the top row, so `top` must be up to date before the call.
int ItemAt(HWND hwnd, ListBoxState* s, DWORD style, POINT p) {
  RECT client{};
  GetClientRect(hwnd, &client);
  if (p.x < 0 || p.x >= client.right || p.y < 0) return -1;
  int y = 0;
  for (int i = s->top; i < CountOf(s) && y < client.bottom; ++i) {
    const int h = HeightOf(hwnd, s, style, i);
    if (p.y >= y && p.y < y + h) return i;
    y += h;
  }
  return -1;
}

// An item above the view becomes the top row. For one below, the top moves down a row at a time
// until the item's bottom edge fits: with a client height of 50 and rows of 16, showing item 4
// from top 0 ends at top 2, where its bottom is 48.
void ScrollInto(HWND hwnd, ListBoxState* s, DWORD style, int index) {
  if (!InRange(s, index)) return;
  if (index < s->top) {
    s->top = index;
    return;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  for (;;) {
    const RECT r = ItemRect(hwnd, s, style, index);
    // The second test ends the loop for an item taller than the client area, which could never
    // fit.
    if (r.bottom <= client.bottom || s->top >= index) break;
    ++s->top;
  }
}

// Unless made with LBS_NOINTEGRALHEIGHT, a list box shows whole rows only:
// the part of a row left at the bottom is taken off its height, as the
// platform sizes it when it is made, resized or given a font.
void FitWholeRows(HWND hwnd, ListBoxState* s, DWORD style) {
  if ((style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) != 0 || s->combo != nullptr) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  const int row = ItemHeight(hwnd, s, style);
  // A client height of 100 with rows of 16 leaves a rest of 4, and the window loses those 4.
  const int rest = static_cast<int>(client.bottom) % row;
  // A list lower than one row is left alone, since taking off the rest would leave it no height at
  // all.
  if (client.bottom < row || rest == 0) return;
  RECT window{};
  GetWindowRect(hwnd, &window);
  // A WM_SIZE raised by this call leads back into this function, where the rest is now 0 and it
  // stops.
  SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - rest,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Items whose whole rows fit the client area from the top one down (at
// least one).
int ListPage(HWND hwnd, ListBoxState* s, DWORD style) {
  RECT client{};
  GetClientRect(hwnd, &client);
  int rows = 0;
  for (int i = s->top, y = 0; i < CountOf(s); ++i) {
    y += HeightOf(hwnd, s, style, i);
    if (y > client.bottom) break;
    ++rows;
  }
  // Counting visible rows gives too little near the end. With 10 items of height 16, a client
  // height of 80 and the top at 8, the count is 2 although 5 rows fit; a page of 2 would let the
  // list scroll on into empty space.
  if (rows == 0 || s->top + rows >= CountOf(s)) {
    // At the end (or past it) the page is what fits at the item height.
    rows = std::max(1, static_cast<int>(client.bottom) / std::max(1, ItemHeight(hwnd, s, style)));
  }
  return std::max(1, rows);
}

// The vertical bar of a list made with WS_VSCROLL shows the items: the range
// counts them, the page is what the view shows, the position the top item.
// It is set when next needed (a paint, a key, a click), so filling a list is
// not slowed by it.
void UpdateListScroll(HWND hwnd, ListBoxState* s, DWORD style) {
  // Cleared first, so that a WM_SIZE arriving while the bar is being set can mark it stale again.
  s->scrollStale = false;
  if (!s->scrolls) return;
  const int count = CountOf(s);
  const int page = ListPage(hwnd, s, style);
  // Keeps the last page full: with 10 items and a page of 4, the top can be at most 6. This can
  // move `top`, so positions worked out earlier may no longer hold.
  s->top = std::clamp(s->top, 0, std::max(0, count - page));
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), static_cast<UINT>(page), s->top, 0};
  // Keeps the bar in view, disabled, when all the items fit; without the flag it would be hidden.
  if (style & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Call this before using `top` for painting, hit testing or rectangles, because the update may
// pull `top` back.
void FreshListScroll(HWND hwnd, ListBoxState* s, DWORD style) {
  if (s->scrollStale) UpdateListScroll(hwnd, s, style);
}

// Callers may pass a target outside the list, such as a top of -3; it is clamped here. The wide
// type keeps their arithmetic from overflowing first.
void ScrollListTo(HWND hwnd, ListBoxState* s, DWORD style, long long top) {
  const int page = ListPage(hwnd, s, style);
  s->top = static_cast<int>(std::clamp<long long>(top, 0, std::max(0, CountOf(s) - page)));
  UpdateListScroll(hwnd, s, style);
  InvalidateRect(hwnd, nullptr, TRUE);
}

bool Less(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; }

// Adds one item and returns the index it got. An `at` of -1 means the end, and sorting overrides
// `at` in a list with texts.
LRESULT Insert(HWND hwnd, ListBoxState* s, DWORD style, int at, LPARAM lParam, bool sorted) {
  ListItem item;
  if (HasStrings(style)) {
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    item.text = text != nullptr ? std::u16string(text) : std::u16string();
  } else {
    item.data = static_cast<ULONG_PTR>(lParam);
  }
  if (at < 0 || at > CountOf(s)) at = CountOf(s);
  if (sorted && HasStrings(style)) {
    // upper_bound puts an item after those that compare equal, so equal texts keep the order in
    // which they were added. The search needs the items to be in order already.
    auto it = std::upper_bound(s->items.begin(), s->items.end(), item,
                               [](const ListItem& a, const ListItem& b) { return Less(a.text, b.text); });
    at = static_cast<int>(it - s->items.begin());
  }
  // Measured before it goes in, so the owner is asked about an index the list does not hold yet.
  if (style & LBS_OWNERDRAWVARIABLE) item.height = Measure(hwnd, s, static_cast<UINT>(at), item.data);
  s->items.insert(s->items.begin() + at, std::move(item));
  // Keeps the selection on the same item: with the current item at 2, an insertion at 1 moves it
  // to 3. With no selection, -1 is below any position and stays.
  if (s->current >= at) ++s->current;
  s->scrollStale = true;
  Dirty(s);
  return at;
}

int Find(const ListBoxState* s, WPARAM start, LPARAM lParam, bool exact, DWORD style) {
  const int n = CountOf(s);
  if (n == 0) return LB_ERR;
  // The search begins after `start` and wraps, so `start` itself is tried last: from 2 in a list
  // of 5 the order is 3, 4, 0, 1, 2. A start of -1 or one out of range begins at 0.
  const int first = static_cast<int>(start) >= -1 && static_cast<int>(start) < n ? static_cast<int>(start) + 1 : 0;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const ListItem& item = s->items[i];
    // Without texts, items are matched by their data value, and `exact` makes no difference.
    if (!HasStrings(style)) {
      if (item.data == static_cast<ULONG_PTR>(lParam)) return i;
      continue;
    }
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    if (text == nullptr) return LB_ERR;
    const std::u16string want = ToLowerString(text);
    const std::u16string have = ToLowerString(item.text);
    // Case is ignored on both sides. For the prefix test, a text shorter than the one sought
    // simply does not match.
    if (exact ? have == want : have.compare(0, want.size(), want) == 0) return i;
  }
  return LB_ERR;
}

void Notify(HWND hwnd, ListBoxState* s, DWORD style, WORD code) {
  // A combo box hears from its list whether or not LBS_NOTIFY is set, since it depends on these
  // codes itself.
  if (s->combo != nullptr) {
    SendMessageW(s->combo, WM_COMMAND, MAKEWPARAM(QV_COMBO_LIST_ID, code), reinterpret_cast<LPARAM>(hwnd));
  } else if (style & LBS_NOTIFY) {
    NotifyParent(hwnd, code);
  }
}

// Moves the selection, or just the caret when several items may be selected, and scrolls it into
// view. An index of -1 clears the selection. It does not notify; callers acting for the user do
// that afterwards.
void SetCurrent(HWND hwnd, ListBoxState* s, DWORD style, int index) {
  if (!MultiSel(style)) {
    for (ListItem& item : s->items) item.selected = false;
    if (InRange(s, index)) s->items[index].selected = true;
  }
  s->current = index;
  ScrollInto(hwnd, s, style, index);
  s->scrollStale = true;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, ListBoxState* s, DWORD style) {
  // Must come before painting begins, because updating the bar may change both the top row and the
  // client area.
  FreshListScroll(hwnd, s, style);
  ControlPaint paint(hwnd);
  HDC dc = paint.Dc();
  const RECT c = paint.Client();
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  FillSolid(dc, c, GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  const bool focused = GetFocus() == hwnd;
  for (int i = s->top; i < CountOf(s); ++i) {
    RECT r = ItemRect(hwnd, s, style, i);
    if (r.top >= c.bottom) break;
    const ListItem& item = s->items[i];
    // The owner draws the whole row, including its selected, focused and disabled looks, so the
    // drawing below is skipped.
    if (OwnerDrawn(style)) {
      DRAWITEMSTRUCT dis{};
      HWND owner = DrawItemWindow(hwnd, s);
      dis.CtlType = s->combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(owner));
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (item.selected ? ODS_SELECTED : 0) | (focused && i == s->current ? ODS_FOCUS : 0) |
                      (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = item.data;
      if (HWND to = DrawOwner(hwnd, s)) SendMessageW(to, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (item.selected) FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    const COLORREF color = !enabled ? GetSysColor(COLOR_GRAYTEXT)
                           : item.selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                           : GetSysColor(COLOR_WINDOWTEXT);
    DrawLabel(dc, item.text, RECT{r.left + 2, r.top, r.right - 2, r.bottom}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
              color);
  }
  // Drawn last, because the rows span the full client width and would paint over the frame.
  if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_BORDER) || s->combo != nullptr) FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
}

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListBoxState* s = StateOf<ListBoxState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const DWORD style = StyleOf(s);
  // wParam read as a signed index, so that -1 can be recognised. Messages that use wParam for a
  // key, a flag or a scroll code read wParam itself.
  const int index = static_cast<int>(wParam);
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      WCHAR name[16] = {};
      GetClassNameW(hwnd, name, 16);
      // The combo box passes its window as the creation parameter. It has to be known before
      // WM_CREATE, where measuring already needs to find the right owner.
      if (cs != nullptr && std::u16string(name) == u"ComboLBox") s->combo = static_cast<HWND>(cs->lpCreateParams);
      return TRUE;  // a list box has no text of its own
    }
    case WM_SETTEXT:
      return TRUE;
    case WM_GETTEXT:
      if (wParam != 0 && lParam != 0) *reinterpret_cast<LPWSTR>(lParam) = 0;
      return 0;
    case WM_GETTEXTLENGTH:
      return 0;
    case WM_CREATE:
      // An owner-drawn list measures its items as it is made.
      if (style & LBS_OWNERDRAWFIXED) ItemHeight(hwnd, s, style);
      // Remembered at creation because the WS_VSCROLL bit can change as the bar is hidden and
      // shown. It must be set before the update below, which does nothing for a list that does not
      // scroll.
      s->scrolls = (style & WS_VSCROLL) != 0;
      UpdateListScroll(hwnd, s, style);
      FitWholeRows(hwnd, s, style);
      return 0;
    case WM_SIZE:
      s->scrollStale = true;
      FitWholeRows(hwnd, s, style);
      return 0;
    case WM_VSCROLL: {
      FreshListScroll(hwnd, s, style);
      const int page = ListPage(hwnd, s, style);
      long long to = s->top;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: to = s->top - 1; break;
        case SB_LINEDOWN: to = s->top + 1; break;
        case SB_PAGEUP: to = s->top - page; break;
        case SB_PAGEDOWN: to = s->top + page; break;
        case SB_TOP: to = 0; break;
        // One past the last item is deliberately too far; ScrollListTo pulls it back to the last
        // full page.
        case SB_BOTTOM: to = CountOf(s); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: to = HIWORD(wParam); break;
        default: return 0;
      }
      ScrollListTo(hwnd, s, style, to);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Three items a notch (the platform's default wheel lines); a list
      // that does not scroll passes the wheel on.
      if (!s->scrolls) return DefWindowProcW(hwnd, msg, wParam, lParam);
      FreshListScroll(hwnd, s, style);
      // Wheels with fine steps send parts of a notch, which add up here. With a WHEEL_DELTA of
      // 120, three moves of 50 make 150: one notch is scrolled and 30 is kept. Division rounds
      // toward zero, so downward moves work the same way with negative numbers.
      s->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = s->wheelRest / WHEEL_DELTA;
      s->wheelRest -= notches * WHEEL_DELTA;
      // A positive delta turns the wheel away from the user, which means up: one notch from top 10
      // goes to 7.
      if (notches != 0) ScrollListTo(hwnd, s, style, static_cast<long long>(s->top) - 3LL * notches);
      return 0;
    }
    case WM_SETFONT: {
      // A height the owner gave for fixed rows does not depend on the font and is kept; otherwise
      // the next use measures again.
      if (!(style & LBS_OWNERDRAWFIXED)) s->itemHeight = 0;
      s->scrollStale = true;
      // The default handling goes first, so that rows are measured again, inside FitWholeRows,
      // only after it has run.
      const LRESULT set = DefWindowProcW(hwnd, msg, wParam, lParam);
      FitWholeRows(hwnd, s, style);
      return set;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
      return Insert(hwnd, s, style, -1, lParam, (style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      // Insert would quietly append at an index that is too large, so it is refused here; -1 is
      // let through and does mean the end.
      if (index < -1 || index > CountOf(s)) return LB_ERR;
      return Insert(hwnd, s, style, index, lParam, false);
    case LB_DELETESTRING:
      if (!InRange(s, wParam)) return LB_ERR;
      s->items.erase(s->items.begin() + index);
      // Deleting the current item leaves no selection, while deleting one above it shifts the
      // index: with the current item at 3, deleting 1 makes it 2.
      if (s->current == index) s->current = -1;
      else if (s->current > index) --s->current;
      s->top = std::clamp(s->top, 0, std::max(0, CountOf(s) - 1));
      s->scrollStale = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return CountOf(s);
    case LB_RESETCONTENT:
      s->items.clear();
      s->current = -1;
      s->top = 0;
      s->scrollStale = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT:
      return CountOf(s);
    case LB_SETCURSEL:
      if (MultiSel(style)) return LB_ERR;
      // Clearing the selection returns LB_ERR even though it worked, as the platform does.
      if (index == -1) {
        SetCurrent(hwnd, s, style, -1);
        return LB_ERR;
      }
      if (!InRange(s, wParam)) return LB_ERR;
      SetCurrent(hwnd, s, style, index);
      return index;
    case LB_GETCURSEL:
      if (MultiSel(style)) return s->current;
      return s->current >= 0 ? s->current : LB_ERR;
    case LB_GETCARETINDEX:
      return s->current >= 0 ? s->current : 0;
    case LB_SETCARETINDEX:
      if (!InRange(s, wParam)) return LB_ERR;
      s->current = index;
      return LB_OKAY;
    case LB_GETTEXT: {
      if (!InRange(s, wParam)) return LB_ERR;
      const ListItem& item = s->items[index];
      // A list without texts hands out the item's data instead, and LB_GETTEXTLEN gives the
      // matching size.
      if (!HasStrings(style)) {
        if (lParam != 0) *reinterpret_cast<ULONG_PTR*>(lParam) = item.data;
        return sizeof(ULONG_PTR);
      }
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (out == nullptr) return LB_ERR;
      // The message carries no buffer size, so the caller must have made room for LB_GETTEXTLEN
      // characters and the null.
      std::copy(item.text.begin(), item.text.end(), out);
      out[item.text.size()] = 0;
      return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN:
      if (!InRange(s, wParam)) return LB_ERR;
      return HasStrings(style) ? static_cast<LRESULT>(s->items[index].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_GETITEMDATA:
      if (!InRange(s, wParam)) return LB_ERR;
      return static_cast<LRESULT>(s->items[index].data);
    case LB_SETITEMDATA:
      if (!InRange(s, wParam)) return LB_ERR;
      s->items[index].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case LB_FINDSTRING:
      return Find(s, wParam, lParam, false, style);
    case LB_FINDSTRINGEXACT:
      return Find(s, wParam, lParam, true, style);
    case LB_SELECTSTRING: {
      const int found = Find(s, wParam, lParam, false, style);
      if (found == LB_ERR || MultiSel(style)) return LB_ERR;
      SetCurrent(hwnd, s, style, found);
      return found;
    }
    case LB_GETSEL:
      if (!InRange(s, wParam)) return LB_ERR;
      return s->items[index].selected ? 1 : 0;
    case LB_SETSEL: {
      if (!MultiSel(style)) return LB_ERR;
      // The roles are swapped compared with the other item messages: lParam is the index and
      // wParam the new state. An index of -1 sets all items and leaves the caret where it is.
      const int which = static_cast<int>(lParam);
      if (which == -1) {
        for (ListItem& item : s->items) item.selected = wParam != 0;
      } else if (which >= 0 && which < CountOf(s)) {
        s->items[which].selected = wParam != 0;
        s->current = which;
      } else {
        return LB_ERR;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_GETSELCOUNT:
      if (!MultiSel(style)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const ListItem& i) { return i.selected; });
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      // Index 0 is accepted in an empty list, where InRange would refuse it.
      if (CountOf(s) == 0 && index == 0) return LB_OKAY;
      if (!InRange(s, wParam)) return LB_ERR;
      s->top = index;
      // In a list that scrolls, a top past the last full page is pulled back when the bar is next
      // updated.
      s->scrollStale = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return LB_OKAY;
    case LB_GETITEMHEIGHT:
      if ((style & LBS_OWNERDRAWVARIABLE) && !InRange(s, wParam)) return LB_ERR;
      return HeightOf(hwnd, s, style, index);
    case LB_SETITEMHEIGHT: {
      const int h = LOWORD(lParam);
      // The same range that Measure enforces. A stored 0 would count as not measured.
      if (h <= 0 || h > 255) return LB_ERR;
      if (style & LBS_OWNERDRAWVARIABLE) {
        if (!InRange(s, wParam)) return LB_ERR;
        s->items[index].height = h;
      } else {
        s->itemHeight = h;
      }
      s->scrollStale = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_GETITEMRECT:
      if (!InRange(s, wParam) || lParam == 0) return LB_ERR;
      FreshListScroll(hwnd, s, style);
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, style, index);
      return LB_OKAY;
    case LB_ITEMFROMPOINT: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int at = ItemAt(hwnd, s, style, p);
      // The high word tells whether the point missed the items. Below the last of 5 items, the
      // result has 4 in the low word and 1 in the high word.
      return at >= 0 ? at : MAKELONG(std::max(0, CountOf(s) - 1), 1);
    }
    // Returns the centre of an item in client coordinates, after scrolling it into view. The bar
    // is updated before the rectangle is taken, because the update may still move the top row.
    case kListItemPoint: {
      if (!InRange(s, wParam)) return -1;
      FreshListScroll(hwnd, s, style);
      ScrollInto(hwnd, s, style, index);
      UpdateListScroll(hwnd, s, style);
      const RECT r = ItemRect(hwnd, s, style, index);
      return MAKELONG(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A combo box's list does not take the focus when clicked.
      if (s->combo == nullptr && GetFocus() != hwnd) SetFocus(hwnd);
      FreshListScroll(hwnd, s, style);
      const int at = ItemAt(hwnd, s, style, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // Set even when the press misses the items, so that the release is still reported to a combo
      // box, with no change.
      s->pressed = true;
      if (at < 0) return 0;
      if (msg == WM_LBUTTONDBLCLK) {
        Notify(hwnd, s, style, LBN_DBLCLK);
        return 0;
      }
      if (MultiSel(style)) {
        // In a list with multiple selection, a click toggles the item and leaves the others as
        // they are.
        s->items[at].selected = !s->items[at].selected;
        s->current = at;
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, s, style, LBN_SELCHANGE);
      } else if (at != s->current) {
        SetCurrent(hwnd, s, style, at);
        // A combo box tells its parent of a choice made with the mouse only
        // once its list has closed.
        if (s->combo != nullptr)
          s->pressChanged = true;
        else
          Notify(hwnd, s, style, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      if (s->pressed && s->combo != nullptr) {
        // Both flags are read and cleared before the message goes out, so that a button message
        // handled during that call does not report the same press again.
        s->pressed = false;
        const bool changed = s->pressChanged;
        s->pressChanged = false;
        SendMessageW(s->combo, kListChosen, TRUE, changed ? 1 : 0);
      }
      s->pressed = false;
      return 0;
    case WM_KEYDOWN: {
      if (CountOf(s) == 0) return 0;
      FreshListScroll(hwnd, s, style);
      int to = s->current;
      switch (wParam) {
        // Paging moves one row less than a page, so one row stays in view as a landmark: with a
        // page of 5, Page Down goes from item 2 to item 6. The inner max makes it move at least
        // one item in a very low list.
        case VK_PRIOR: to = std::max(0, to - std::max(1, ListPage(hwnd, s, style) - 1)); break;
        case VK_NEXT: to = std::min(CountOf(s) - 1, std::max(0, to) + std::max(1, ListPage(hwnd, s, style) - 1)); break;
        case VK_UP: to = std::max(0, to - 1); break;
        // With no selection `to` is -1, so Down chooses item 0; Up gets there too through its
        // lower bound.
        case VK_DOWN: to = std::min(CountOf(s) - 1, to + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = CountOf(s) - 1; break;
        case VK_SPACE:
          if (MultiSel(style) && InRange(s, s->current)) {
            s->items[s->current].selected = !s->items[s->current].selected;
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(hwnd, s, style, LBN_SELCHANGE);
          }
          return 0;
        default: return 0;
      }
      // A key that leads nowhere, such as Down on the last item, sends no notification.
      if (to != s->current) {
        SetCurrent(hwnd, s, style, to);
        Notify(hwnd, s, style, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_CHAR: {
      // A typed character chooses the next item after the current one that
      // begins with it, round to the top; a list without texts has none.
      const auto typed = static_cast<char16_t>(wParam);
      if (CountOf(s) == 0 || !HasStrings(style) || typed < u' ') return 0;
      const char16_t want = ToLowerString(std::u16string(1, typed)).front();
      const int n = CountOf(s);
      for (int step = 1; step <= n; ++step) {
        // With no selection the first step gives (-1 + 1 + n) % n, which is item 0. From item 3 of
        // 5 the order is 4, 0, 1, 2, 3, so the current item comes last and stays chosen if nothing
        // else matches.
        const int at = (std::max(s->current, -1) + step + n) % n;
        const std::u16string& text = s->items[static_cast<size_t>(at)].text;
        if (text.empty() || ToLowerString(text.substr(0, 1)).front() != want) continue;
        if (at != s->current) {
          FreshListScroll(hwnd, s, style);
          SetCurrent(hwnd, s, style, at);
          Notify(hwnd, s, style, LBN_SELCHANGE);
        }
        break;
      }
      return 0;
    }
    case WM_SETFOCUS:
      // Repainted because owner-drawn rows are told which item has the focus.
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, s, style, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, s, style, LBN_KILLFOCUS);
      return 0;
    default:
      if (ControlBasics(hwnd, msg, FocusNotice::kNone, [&] { Paint(hwnd, s, style); })) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Describes the list through its own messages. Texts and selected flags are gathered only when the
// list holds texts; otherwise the number of items is given.
std::string DescribeListBox(HWND hwnd) {
  const int n = static_cast<int>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  std::vector<std::u16string> texts;
  std::vector<bool> chosen;
  for (int i = 0; i < n && HasStrings(style); ++i) {
    const auto len = SendMessageW(hwnd, LB_GETTEXTLEN, i, 0);
    // One more than the length, for the null that LB_GETTEXT writes; the resize below takes it off
    // again. A negative length, meaning an error, counts as 0.
    std::u16string text(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, u'\0');
    SendMessageW(hwnd, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(len, 0)));
    texts.push_back(text);
    chosen.push_back(SendMessageW(hwnd, LB_GETSEL, i, 0) > 0);
  }
  std::string out;
  if (!MultiSel(style)) {
    const auto sel = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
    if (sel != LB_ERR) out = "sel=" + std::to_string(sel) + " ";
  }
  // With no items to follow, the space after the selection is cut off.
  if (n <= 0) return out.empty() ? out : out.substr(0, out.size() - 1);
  return out + (HasStrings(style) ? DumpItems(texts, chosen) : "items=" + std::to_string(n));
}

[[maybe_unused]] const bool kListBoxRegistered = [] {
  RegisterSystemClass(u"ListBox", &ListBoxProc, CS_DBLCLKS, 0);
  // Registered without CS_DBLCLKS, so a quick second press in a combo box's list arrives as
  // another WM_LBUTTONDOWN. Both classes share one procedure, which tells them apart by class name
  // at WM_NCCREATE.
  RegisterSystemClass(u"ComboLBox", &ListBoxProc, 0, 0);
  RegisterTreeDescriber(u"ListBox", &DescribeListBox);
  RegisterTreeDescriber(u"ComboLBox", &DescribeListBox);
  return true;
}();

}  // namespace
}  // namespace qvplat::user
