// The tree view ("SysTreeView32"): items with texts, data, images and
// states under a hidden root, expanded and collapsed (TVN_ITEMEXPANDINGW,
// whose non-zero answer keeps the item as it was, then TVN_ITEMEXPANDEDW),
// and one selected item (TVN_SELCHANGINGW, which the parent may refuse, then
// TVN_SELCHANGEDW). A click sends NM_CLICK first and then selects the item,
// unless the parent answered NM_CLICK with a non-zero value.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/comctl/comctl_internal.h"
#include "platform/winstring.h"

namespace qvplat::user {
namespace {

// Keeps a tree of items for one window, turns it into a flat list of shown rows, and scrolls,
// hit-tests and draws by row index in that list. Items live in a map and refer to each other by
// handle, so parent links, child lists, the selection and the top row are looked up again at each
// use. TreeViewProc routes messages to the helpers. Changes to rows or sizes only mark the scroll
// bars stale, and code that needs positions settles them first through FreshScroll. Notices can
// run parent code that changes the tree, so node pointers are fetched again after them.
struct TreeNode {
  std::u16string text;
  LPARAM param = 0;
  UINT state = 0;
  int image = 0;
  int selectedImage = 0;
  int children = 0;  // cChildren as set (1: has a button even without children)
  int width = -1;    // the text's width in the font, measured on first use
  HTREEITEM parent = nullptr;
  std::vector<HTREEITEM> kids;
};

struct TreeViewState : ControlState {
  // Node pointers and references to a kids list stay valid while other items are inserted or
  // erased, because a std::map does not move its elements. Insert relies on this.
  std::map<ULONG_PTR, TreeNode> nodes;
  std::vector<HTREEITEM> roots;
  // Handles are counted up in steps of 0x10 and are keys, not addresses. A deleted item's handle
  // is not given out again by the count, so a stale one is simply not found.
  ULONG_PTR next = 0x7A000010;
  // Select keeps this and the TVIS_SELECTED bit of the node in step, and ApplyItem refuses to
  // touch that bit, so change the selection only through Select.
  HTREEITEM selected = nullptr;
  // The top row is remembered as an item and not as a row number, so that rows added or removed
  // above it do not shift what the user sees.
  HTREEITEM firstVisible = nullptr;
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  int indent = 19;
  int itemHeight = 0;  // 0: from the font
  int xOffset = 0;     // pixels scrolled to the left
  int wheelRest = 0;   // a part of a wheel notch not yet scrolled
  bool scrollStale = true;  // the scroll bars wait to be set from the rows
  bool updatingScroll = false;
};

ULONG_PTR Key(HTREEITEM h) { return reinterpret_cast<ULONG_PTR>(h); }

// Gives null for a null handle, for TVI_ROOT and for a deleted item, so it also serves as the
// validity check for handles coming from outside. The pointer dies when that item is deleted.
TreeNode* NodeOf(TreeViewState* s, HTREEITEM h) {
  auto it = s->nodes.find(Key(h));
  return it == s->nodes.end() ? nullptr : &it->second;
}

// `parent` must be null (the root level) or a live item, since the lookup is not checked here. The
// reference is to the stored list itself, so edits through it change the tree.
std::vector<HTREEITEM>& SiblingsOf(TreeViewState* s, HTREEITEM parent) {
  if (parent == nullptr) return s->roots;
  return NodeOf(s, parent)->kids;
}

// An item may claim children through cChildren before it has any. It then gets a button and can be
// expanded, which lets the parent add the children while it handles TVN_ITEMEXPANDINGW.
bool HasChildren(TreeViewState* s, HTREEITEM h) {
  TreeNode* n = NodeOf(s, h);
  return n != nullptr && (!n->kids.empty() || n->children > 0);
}

// The rows shown: every item whose ancestors are all expanded, in order.
void AppendVisible(TreeViewState* s, const std::vector<HTREEITEM>& level, std::vector<HTREEITEM>* out) {
  for (HTREEITEM h : level) {
    out->push_back(h);
    // There is no null check because each handle in a level must have a node. Insert adds the node
    // before it links the handle, and DeleteTree unlinks the handle before it erases the node.
    TreeNode* n = NodeOf(s, h);
    if (n->state & TVIS_EXPANDED) AppendVisible(s, n->kids, out);
  }
}

// The list is built anew on each call and holds only handles. It is out of date as soon as an item
// is added, deleted, expanded or collapsed.
std::vector<HTREEITEM> Visible(TreeViewState* s) {
  std::vector<HTREEITEM> out;
  AppendVisible(s, s->roots, &out);
  return out;
}

// Counts the parent links upwards: 0 for a root item, 2 for a grandchild of one.
int Depth(TreeViewState* s, HTREEITEM h) {
  int d = 0;
  for (TreeNode* n = NodeOf(s, h); n != nullptr && n->parent != nullptr; n = NodeOf(s, n->parent)) ++d;
  return d;
}

// A height set by TVM_SETITEMHEIGHT wins over everything. Otherwise the taller of font and icon
// decides: a font height of 13 gives 16, and an icon 16 high raises that to 17.
int RowHeight(HWND hwnd, TreeViewState* s) {
  if (s->itemHeight > 0) return s->itemHeight;
  int h = FontHeightOf(hwnd) + 3;
  int cx = 0, cy = 0;
  if (s->images[TVSIL_NORMAL] != nullptr && ImageList_GetIconSize(s->images[TVSIL_NORMAL], &cx, &cy)) h = std::max(h, cy + 1);
  return h;
}

// The row at the top of the view; an item whose branch was closed gives its
// nearest shown ancestor, as the view then shows that one at the top.
int FirstRow(TreeViewState* s, const std::vector<HTREEITEM>& rows) {
  // firstVisible itself is left alone here; UpdateTreeScroll is what moves it to the row found.
  // With no remembered item, or no rows, the answer is 0.
  for (HTREEITEM h = s->firstVisible; h != nullptr;) {
    auto it = std::find(rows.begin(), rows.end(), h);
    if (it != rows.end()) return static_cast<int>(it - rows.begin());
    TreeNode* n = NodeOf(s, h);
    h = n != nullptr ? n->parent : nullptr;
  }
  return 0;
}

// The x where an item's icon or text begins, with the button cell just left of it. With an indent
// of 19 and no scrolling, a root item starts at 2, or at 21 with TVS_LINESATROOT, which leaves one
// indent free for the button.
int LineStart(HWND hwnd, TreeViewState* s, HTREEITEM h) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const int level = Depth(s, h) + ((style & TVS_LINESATROOT) ? 1 : 0);
  return 2 + level * s->indent - s->xOffset;
}

int TreeTextWidth(HWND hwnd, const std::u16string& text) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = nullptr;
  // The text is measured in the control's own font, and the former font goes back into the DC
  // before it is released.
  if (auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
  SIZE e{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &e);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return e.cx;
}

int IconWidth(TreeViewState* s) {
  int cx = 0, cy = 0;
  // The 2 pixels are the gap between icon and text. RowRect and Paint add the same amount, so the
  // three must change together or the highlight, the hits and the scroll range drift apart.
  if (s->images[TVSIL_NORMAL] != nullptr && ImageList_GetIconSize(s->images[TVSIL_NORMAL], &cx, &cy)) return cx + 2;
  return 0;
}

// Whole rows that the client area shows (at least one).
int RowsInView(HWND hwnd, TreeViewState* s) {
  RECT c{};
  GetClientRect(hwnd, &c);
  return std::max(1, static_cast<int>(c.bottom) / std::max(1, RowHeight(hwnd, s)));
}

// The scroll bars follow the rows: the vertical one counts rows, the
// horizontal one pixels of the widest row. Showing one narrows the client
// area, which may call for the other, so it is settled in a few rounds.
void UpdateTreeScroll(HWND hwnd, TreeViewState* s) {
  // Setting the bars can change the client area and so lead back into this control. A nested call
  // returns at once, and the rounds below pick up the new size.
  if (s->updatingScroll) return;
  s->updatingScroll = true;
  s->scrollStale = false;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const std::vector<HTREEITEM> rows = Visible(s);
  int widest = 0;
  if (!(style & (TVS_NOSCROLL | TVS_NOHSCROLL))) {
    const int icon = IconWidth(s);
    for (HTREEITEM h : rows) {
      TreeNode* n = NodeOf(s, h);
      if (n->width < 0) n->width = TreeTextWidth(hwnd, n->text);
      // LineStart has already taken off xOffset, so it is added back to get a width that does not
      // depend on the scroll position. If horizontal scrolling is off, widest stays 0 and the
      // clamp below forces xOffset to 0.
      widest = std::max(widest, LineStart(hwnd, s, h) + s->xOffset + icon + n->width + 6);
    }
  }
  for (int round = 0; round < 3; ++round) {
    RECT before{};
    GetClientRect(hwnd, &before);
    const int count = static_cast<int>(rows.size());
    const int page = RowsInView(hwnd, s);
    // The last page stays full where possible: with 50 rows and 20 in view the top row is at most
    // 30. The first visible item is then set to that row, which also replaces an item hidden in a
    // closed branch.
    const int top = std::clamp(FirstRow(s, rows), 0, std::max(0, count - page));
    s->firstVisible = rows.empty() ? nullptr : rows[static_cast<size_t>(top)];
    s->xOffset = std::clamp(s->xOffset, 0, std::max(0, widest - static_cast<int>(before.right)));
    if (style & TVS_NOSCROLL) break;
    // The range ends at count - 1 because Win32 scroll ranges include both ends. With 20 rows and
    // a page of 20, the range 0 to 19 fits the page and no bar is needed.
    SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), static_cast<UINT>(page), top, 0};
    SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
    if (!(style & TVS_NOHSCROLL)) {
      SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, widest - 1),
                   static_cast<UINT>(std::max<LONG>(0, before.right)), s->xOffset, 0};
      SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
    }
    RECT after{};
    GetClientRect(hwnd, &after);
    // An unchanged client area means that the page sizes just set are right. The limit of three
    // rounds ends the loop even if the bars keep changing the size.
    if (after.right == before.right && after.bottom == before.bottom) break;
  }
  s->updatingScroll = false;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void FreshScroll(HWND hwnd, TreeViewState* s) {
  if (s->scrollStale) UpdateTreeScroll(hwnd, s);
}

// Only marks and invalidates, so that many inserts in a row cost one recount at the next paint or
// position query and not one each.
void MarkScrollStale(HWND hwnd, TreeViewState* s) {
  s->scrollStale = true;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Puts row `row` at the top of the view (within what the rows allow).
void ScrollToRow(HWND hwnd, TreeViewState* s, long long row) {
  // Stale rows are settled before the new top is chosen. UpdateTreeScroll at the end then moves
  // the thumb and repaints. `row` may lie outside the rows, as callers leave the clamping to this
  // method.
  FreshScroll(hwnd, s);
  const std::vector<HTREEITEM> rows = Visible(s);
  if (rows.empty()) return;
  const long long last = std::max(0, static_cast<int>(rows.size()) - RowsInView(hwnd, s));
  s->firstVisible = rows[static_cast<size_t>(std::clamp<long long>(row, 0, last))];
  UpdateTreeScroll(hwnd, s);
}

// Scrolls as little as shows the whole row of `h` (its branches open).
void ScrollIntoView(HWND hwnd, TreeViewState* s, HTREEITEM h) {
  TreeNode* n = NodeOf(s, h);
  if (n == nullptr) return;
  for (HTREEITEM up = n->parent; up != nullptr; up = NodeOf(s, up)->parent) {
    if (!(NodeOf(s, up)->state & TVIS_EXPANDED)) {
      // Branches opened on this path get the flag directly, so no expand notices are sent for
      // them.
      NodeOf(s, up)->state |= TVIS_EXPANDED;
      s->scrollStale = true;
    }
  }
  FreshScroll(hwnd, s);
  const std::vector<HTREEITEM> rows = Visible(s);
  auto it = std::find(rows.begin(), rows.end(), h);
  if (it == rows.end()) return;
  const int index = static_cast<int>(it - rows.begin());
  const int top = FirstRow(s, rows), page = RowsInView(hwnd, s);
  if (index < top) ScrollToRow(hwnd, s, index);
  else if (index >= top + page) ScrollToRow(hwnd, s, index - page + 1);
}

void ScrollTreeBy(HWND hwnd, TreeViewState* s, int bar, WPARAM wParam) {
  FreshScroll(hwnd, s);
  const int code = LOWORD(wParam);
  if (bar == SB_VERT) {
    const std::vector<HTREEITEM> rows = Visible(s);
    const int top = FirstRow(s, rows), page = RowsInView(hwnd, s);
    long long to = top;
    switch (code) {
      case SB_LINEUP: to = top - 1; break;
      case SB_LINEDOWN: to = top + 1; break;
      case SB_PAGEUP: to = top - page; break;
      case SB_PAGEDOWN: to = top + page; break;
      case SB_TOP: to = 0; break;
      // One past the last row is enough here, since ScrollToRow pulls it back to the last full
      // page.
      case SB_BOTTOM: to = static_cast<long long>(rows.size()); break;
      case SB_THUMBTRACK:
      // The vertical bar's range counts rows, so the thumb position is used as a row index as it
      // comes.
      case SB_THUMBPOSITION: to = HIWORD(wParam); break;
      default: return;
    }
    if (to != top) ScrollToRow(hwnd, s, to);
    return;
  }
  RECT c{};
  GetClientRect(hwnd, &c);
  int to = s->xOffset;
  switch (code) {
    case SB_LINELEFT: to -= 5; break;
    case SB_LINERIGHT: to += 5; break;
    case SB_PAGELEFT: to -= c.right; break;
    case SB_PAGERIGHT: to += c.right; break;
    case SB_LEFT: to = 0; break;
    // Just a large value, which UpdateTreeScroll cuts down to the widest row less the client
    // width.
    case SB_RIGHT: to = 0x7FFF; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = HIWORD(wParam); break;
    default: return;
  }
  s->xOffset = std::max(0, to);
  UpdateTreeScroll(hwnd, s);
}

// False when the item is unknown or inside a closed branch. An item scrolled out of view still
// succeeds: one row above the top at height 16 gives a rectangle from -16 to 0.
bool RowRect(HWND hwnd, TreeViewState* s, HTREEITEM h, RECT* out, bool textOnly) {
  const std::vector<HTREEITEM> rows = Visible(s);
  auto it = std::find(rows.begin(), rows.end(), h);
  if (it == rows.end()) return false;
  const int row = static_cast<int>(it - rows.begin()) - FirstRow(s, rows);
  const int height = RowHeight(hwnd, s);
  RECT c{};
  GetClientRect(hwnd, &c);
  *out = RECT{0, row * height, c.right, (row + 1) * height};
  if (textOnly) {
    out->left = LineStart(hwnd, s, h);
    int cx = 0, cy = 0;
    if (s->images[TVSIL_NORMAL] != nullptr && ImageList_GetIconSize(s->images[TVSIL_NORMAL], &cx, &cy)) out->left += cx + 2;
    TreeNode* n = NodeOf(s, h);
    if (n->width < 0) n->width = TreeTextWidth(hwnd, n->text);
    // The 4 pixels are 2 on each side of the text, as Paint starts the label 2 pixels into this
    // rectangle.
    out->right = out->left + n->width + 4;
  }
  return true;
}

// Returns the item in the row under the point even when the point is beside its text; `flags`
// tells which part was hit. Callers settle the scroll state first, or the row would be computed
// from an old top.
HTREEITEM HitTest(HWND hwnd, TreeViewState* s, POINT p, UINT* flags) {
  *flags = TVHT_NOWHERE;
  const std::vector<HTREEITEM> rows = Visible(s);
  RECT client{};
  GetClientRect(hwnd, &client);
  if (p.y < 0 || p.y >= client.bottom || p.x < 0 || p.x >= client.right) {
    *flags = p.y < 0 ? TVHT_ABOVE : p.y >= client.bottom ? TVHT_BELOW : p.x < 0 ? TVHT_TOLEFT : TVHT_TORIGHT;
    return nullptr;
  }
  // Rows all have one height, so a division finds the row: y = 40 at height 16 is the third row
  // from the top (40 / 16 = 2). Below the last row the flag stays TVHT_NOWHERE.
  const size_t row = static_cast<size_t>(FirstRow(s, rows) + p.y / RowHeight(hwnd, s));
  if (row >= rows.size()) return nullptr;
  HTREEITEM h = rows[row];
  const int start = LineStart(hwnd, s, h);
  RECT text{};
  RowRect(hwnd, s, h, &text, true);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  // The tests run from left to right, each relying on the one before. For an item starting at 59
  // with an indent of 19, x up to 39 is indent, 40 to 58 is the button cell, and the icon begins
  // at 59. Without an image list the text begins there and the icon case cannot occur.
  if (p.x < start - s->indent) *flags = TVHT_ONITEMINDENT;
  else if (p.x < start) *flags = (style & TVS_HASBUTTONS) && HasChildren(s, h) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else if (p.x < text.left) *flags = TVHT_ONITEMICON;
  else if (p.x < text.right) *flags = TVHT_ONITEMLABEL;
  else *flags = TVHT_ONITEMRIGHT;
  return h;
}

// For no item, the handle is null and the state and data keep the zeros the caller put there,
// which is how the parent sees that nothing was or will be selected.
void FillItem(TreeViewState* s, HTREEITEM h, TVITEMW* out) {
  out->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  out->hItem = h;
  if (TreeNode* n = NodeOf(s, h)) {
    out->state = n->state;
    out->stateMask = 0xFFFF;
    out->lParam = n->param;
  }
}

// Makes `h` (or nothing) the selection; false when the parent refused.
// The new selection is scrolled into view, as the platform does for
// TVGN_CARET, the keyboard and the mouse.
bool Select(HWND hwnd, TreeViewState* s, HTREEITEM h, UINT cause) {
  if (h == s->selected) {
    // Choosing the current selection again sends no notices, but still brings it back into view.
    if (h != nullptr) ScrollIntoView(hwnd, s, h);
    return true;
  }
  NMTREEVIEWW nm{};
  nm.action = cause;
  FillItem(s, s->selected, &nm.itemOld);
  FillItem(s, h, &nm.itemNew);
  if (SendNotify(hwnd, &nm.hdr, TVN_SELCHANGINGW) != 0) return false;
  // The old item is looked up by handle after the notice, not before, because the parent may have
  // deleted it while answering.
  if (TreeNode* old = NodeOf(s, s->selected)) old->state &= ~static_cast<UINT>(TVIS_SELECTED);
  s->selected = h;
  if (TreeNode* now = NodeOf(s, h)) {
    now->state |= TVIS_SELECTED;
    for (HTREEITEM up = now->parent; up != nullptr; up = NodeOf(s, up)->parent) NodeOf(s, up)->state |= TVIS_EXPANDED;
  }
  // Filled again so that TVN_SELCHANGEDW carries the new item's state with TVIS_SELECTED set.
  // itemOld still holds the state from before the change.
  FillItem(s, s->selected, &nm.itemNew);
  MarkScrollStale(hwnd, s);
  if (h != nullptr) ScrollIntoView(hwnd, s, h);
  SendNotify(hwnd, &nm.hdr, TVN_SELCHANGEDW);
  return true;
}

// True only if the branch really changed. An item without children, one already in the wanted
// state, and a refusal by the parent all give false, and the first two send no notice.
bool Expand(HWND hwnd, TreeViewState* s, HTREEITEM h, UINT how) {
  TreeNode* n = NodeOf(s, h);
  if (n == nullptr || !HasChildren(s, h)) return false;
  const bool open = (n->state & TVIS_EXPANDED) != 0;
  // The low two bits hold the action (collapse 1, expand 2, toggle 3). Flag bits above them are
  // dropped, and 0 asks for nothing.
  const UINT action = how & 3;
  const bool want = action == TVE_TOGGLE ? !open : action == TVE_EXPAND;
  if (action == 0 || want == open) return false;
  NMTREEVIEWW nm{};
  nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
  FillItem(s, h, &nm.itemNew);
  if (SendNotify(hwnd, &nm.hdr, TVN_ITEMEXPANDINGW) != 0) return false;
  // The parent may have added children or deleted this very item while it handled the notice, so
  // the old pointer is not trusted.
  n = NodeOf(s, h);
  if (n == nullptr) return false;
  if (want) n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
  MarkScrollStale(hwnd, s);
  FillItem(s, h, &nm.itemNew);
  SendNotify(hwnd, &nm.hdr, TVN_ITEMEXPANDEDW);
  return true;
}

// Only fields named in the mask change, so one method serves both new items and TVM_SETITEMW. A
// callback text is stored as empty, and a new text drops the measured width.
void ApplyItem(TreeNode* n, const TVITEMW& item) {
  if (item.mask & TVIF_TEXT) {
    n->text = item.pszText != nullptr && item.pszText != LPSTR_TEXTCALLBACKW ? item.pszText : u"";
    n->width = -1;
  }
  if (item.mask & TVIF_PARAM) n->param = item.lParam;
  if (item.mask & TVIF_IMAGE) n->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) n->selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_CHILDREN) n->children = item.cChildren;
  if (item.mask & TVIF_STATE) {
    const UINT mask = item.stateMask & ~static_cast<UINT>(TVIS_SELECTED);  // the selection moves by TVM_SELECTITEM
    // Bits outside the mask keep their value. With state 0x22 (expanded, selected), a stateMask of
    // 0x06 and a new state of 0x04 (cut), the mask shrinks to 0x04 and the result is 0x26.
    n->state = (n->state & ~mask) | (item.state & mask);
  }
}

HTREEITEM Insert(HWND hwnd, TreeViewState* s, const TVINSERTSTRUCTW* in) {
  if (in == nullptr) return nullptr;
  HTREEITEM parent = in->hParent == TVI_ROOT ? nullptr : in->hParent;
  if (parent != nullptr && NodeOf(s, parent) == nullptr) return nullptr;
  // This reference is still good after the emplace below, since adding to the map moves no node.
  std::vector<HTREEITEM>& level = SiblingsOf(s, parent);
  TreeNode node;
  node.parent = parent;
  ApplyItem(&node, in->item);
  size_t at = level.size();
  if (in->hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (in->hInsertAfter == TVI_SORT) {
    at = 0;
    while (at < level.size() && lstrcmpiW(NodeOf(s, level[at])->text.c_str(), node.text.c_str()) <= 0) ++at;
  } else if (in->hInsertAfter != TVI_LAST && in->hInsertAfter != nullptr) {
    auto it = std::find(level.begin(), level.end(), in->hInsertAfter);
    // An hInsertAfter that is not on this level leaves `at` at the end of the list.
    if (it != level.end()) at = static_cast<size_t>(it - level.begin()) + 1;
  }
  HTREEITEM h = reinterpret_cast<HTREEITEM>(s->next);
  s->next += 0x10;
  s->nodes.emplace(Key(h), std::move(node));
  level.insert(level.begin() + static_cast<std::ptrdiff_t>(at), h);
  if (s->firstVisible == nullptr) s->firstVisible = h;
  MarkScrollStale(hwnd, s);
  return h;
}

// Children go before their parent, so each item gets its TVN_DELETEITEMW while its ancestors still
// exist. Nothing is repainted here; callers invalidate once when the whole deletion is done.
void DeleteTree(HWND hwnd, TreeViewState* s, HTREEITEM h) {
  TreeNode* n = NodeOf(s, h);
  if (n == nullptr) return;
  // Works on a copy of the list, because each nested call removes its item from the original.
  for (HTREEITEM kid : std::vector<HTREEITEM>(n->kids)) DeleteTree(hwnd, s, kid);
  NMTREEVIEWW nm{};
  FillItem(s, h, &nm.itemOld);
  // Sent while the node is still stored, so the parent can read the item and release what its
  // lParam stands for.
  SendNotify(hwnd, &nm.hdr, TVN_DELETEITEMW);
  n = NodeOf(s, h);
  if (n == nullptr) return;
  std::vector<HTREEITEM>& level = SiblingsOf(s, n->parent);
  level.erase(std::remove(level.begin(), level.end(), h), level.end());
  if (s->selected == h) s->selected = nullptr;
  // The view falls back to the parent. For a root item this gives null, and the next scroll update
  // then starts from row 0.
  if (s->firstVisible == h) s->firstVisible = n->parent;
  s->nodes.erase(Key(h));
  s->scrollStale = true;
}

// The codes in the first switch ignore `h`; the others need a live item and give null without one,
// except that the child of null or TVI_ROOT is the first root item.
HTREEITEM NextOf(TreeViewState* s, HTREEITEM h, UINT how) {
  switch (how) {
    case TVGN_ROOT:
      return s->roots.empty() ? nullptr : s->roots.front();
    case TVGN_CARET:
      return s->selected;
    case TVGN_FIRSTVISIBLE:
      return s->firstVisible != nullptr ? s->firstVisible : (s->roots.empty() ? nullptr : s->roots.front());
    case TVGN_DROPHILITE:
      return nullptr;
    case TVGN_LASTVISIBLE: {
      const std::vector<HTREEITEM> rows = Visible(s);
      // This is the last shown row of the whole tree, not the last one inside the client area. The
      // End key depends on that.
      return rows.empty() ? nullptr : rows.back();
    }
    default:
      break;
  }
  TreeNode* n = NodeOf(s, h);
  if (n == nullptr) return how == TVGN_CHILD && (h == nullptr || h == TVI_ROOT) && !s->roots.empty() ? s->roots.front() : nullptr;
  switch (how) {
    case TVGN_CHILD:
      return n->kids.empty() ? nullptr : n->kids.front();
    case TVGN_PARENT:
      return n->parent;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      const std::vector<HTREEITEM>& level = SiblingsOf(s, n->parent);
      auto it = std::find(level.begin(), level.end(), h);
      if (how == TVGN_NEXT) return it + 1 < level.end() ? *(it + 1) : nullptr;
      return it > level.begin() ? *(it - 1) : nullptr;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const std::vector<HTREEITEM> rows = Visible(s);
      auto it = std::find(rows.begin(), rows.end(), h);
      // An item inside a closed branch is not among the rows and so has no visible neighbours.
      if (it == rows.end()) return nullptr;
      if (how == TVGN_NEXTVISIBLE) return it + 1 < rows.end() ? *(it + 1) : nullptr;
      return it > rows.begin() ? *(it - 1) : nullptr;
    }
    default:
      return nullptr;
  }
}

void Paint(HWND hwnd, TreeViewState* s) {
  // Settled before the paint object is made, because it may change the client size and invalidates
  // the window. Afterwards the drawing could work with an old size.
  FreshScroll(hwnd, s);
  ControlPaint paint(hwnd);
  HDC dc = paint.Dc();
  const RECT c = paint.Client();
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  FillSolid(dc, c, GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  const std::vector<HTREEITEM> rows = Visible(s);
  const int height = RowHeight(hwnd, s);
  const bool showSel = GetFocus() == hwnd || (style & TVS_SHOWSELALWAYS);
  for (size_t i = static_cast<size_t>(FirstRow(s, rows)), row = 0; i < rows.size(); ++i, ++row) {
    const int top = static_cast<int>(row) * height;
    if (top >= c.bottom) break;
    HTREEITEM h = rows[i];
    TreeNode* n = NodeOf(s, h);
    const int start = LineStart(hwnd, s, h);
    // A root item without TVS_LINESATROOT starts at 2, short of the indent, and so has no room for
    // a button.
    if ((style & TVS_HASBUTTONS) && HasChildren(s, h) && start >= s->indent) {
      // Centres a 9 by 9 box in the indent cell and in the row. With start 21, indent 19 and
      // height 16, bx is 2 + 5 = 7 and by is top + 3.
      const int bx = start - s->indent + (s->indent - 9) / 2, by = top + (height - 9) / 2;
      const RECT box{bx, by, bx + 9, by + 9};
      FillSolid(dc, box, GetSysColor(COLOR_WINDOW));
      FrameSolid(dc, box, GetSysColor(COLOR_3DSHADOW));
      FillSolid(dc, RECT{bx + 2, by + 4, bx + 7, by + 5}, GetSysColor(COLOR_WINDOWTEXT));
      // The horizontal bar alone is a minus; a closed item gets the vertical bar too, which makes
      // it a plus.
      if (!(n->state & TVIS_EXPANDED)) FillSolid(dc, RECT{bx + 4, by + 2, bx + 5, by + 7}, GetSysColor(COLOR_WINDOWTEXT));
    }
    int x = start;
    if (s->images[TVSIL_NORMAL] != nullptr) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s->images[TVSIL_NORMAL], &cx, &cy);
      // The selected image follows the selection even without the focus, while the highlight below
      // also needs the focus or TVS_SHOWSELALWAYS.
      ImageList_Draw(s->images[TVSIL_NORMAL], h == s->selected ? n->selectedImage : n->image, dc, x, top + (height - cy) / 2,
                     ILD_NORMAL);
      x += cx + 2;
    }
    RECT text{};
    RowRect(hwnd, s, h, &text, true);
    const bool lit = h == s->selected && showSel;
    if (lit) FillSolid(dc, text, GetSysColor(COLOR_HIGHLIGHT));
    DrawLabel(dc, n->text, RECT{x + 2, top, c.right, top + height}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
              GetSysColor(!enabled || (!lit && (n->state & TVIS_CUT)) ? COLOR_GRAYTEXT
                          : lit                                     ? COLOR_HIGHLIGHTTEXT
                                                                    : COLOR_WINDOWTEXT));
  }
  // Drawn last and inside the client area, so that the rows cannot cover it.
  if ((style & WS_BORDER) || (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
}

LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TreeViewState* s = StateOf<TreeViewState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Many messages carry the item handle in lParam. For the others this value means nothing and
  // must not be used.
  auto item = reinterpret_cast<HTREEITEM>(lParam);
  switch (msg) {
    case TVM_INSERTITEMW:
      return reinterpret_cast<LRESULT>(Insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM:
      if (item == TVI_ROOT || item == nullptr) {
        // A copy again, since DeleteTree takes each item out of roots.
        for (HTREEITEM h : std::vector<HTREEITEM>(s->roots)) DeleteTree(hwnd, s, h);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      if (NodeOf(s, item) == nullptr) return FALSE;
      DeleteTree(hwnd, s, item);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TVM_EXPAND:
      return Expand(hwnd, s, item, static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(s->nodes.size());
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(NextOf(s, item, static_cast<UINT>(wParam)));
    case TVM_SELECTITEM:
      // A null item passes on purpose: with TVGN_CARET it clears the selection.
      if (item != nullptr && NodeOf(s, item) == nullptr) return FALSE;
      if ((wParam & 0xFF) == TVGN_CARET) return Select(hwnd, s, item, TVC_UNKNOWN) ? TRUE : FALSE;
      if ((wParam & 0xFF) == TVGN_FIRSTVISIBLE) {
        // The item's row goes to the top, as far as the rows below it allow.
        ScrollIntoView(hwnd, s, item);
        const std::vector<HTREEITEM> rows = Visible(s);
        auto at = std::find(rows.begin(), rows.end(), item);
        if (at != rows.end()) ScrollToRow(hwnd, s, at - rows.begin());
        return TRUE;
      }
      return (wParam & 0xFF) == TVGN_DROPHILITE ? TRUE : FALSE;
    case TVM_GETITEMW:
    case TVM_SETITEMW: {
      auto* tv = reinterpret_cast<TVITEMW*>(lParam);
      if (tv == nullptr) return FALSE;
      TreeNode* n = NodeOf(s, tv->hItem);
      if (n == nullptr) return FALSE;
      if (msg == TVM_SETITEMW) {
        ApplyItem(n, *tv);
        MarkScrollStale(hwnd, s);
        return TRUE;
      }
      if ((tv->mask & TVIF_TEXT) && tv->pszText != nullptr && tv->cchTextMax > 0) {
        // Leaves room for the final zero: with cchTextMax 5, a text of 10 units gives 4 units and
        // the zero.
        const size_t count = std::min(n->text.size(), static_cast<size_t>(tv->cchTextMax) - 1);
        std::copy_n(n->text.data(), count, tv->pszText);
        tv->pszText[count] = 0;
      }
      if (tv->mask & TVIF_PARAM) tv->lParam = n->param;
      if (tv->mask & TVIF_STATE) tv->state = n->state & tv->stateMask;
      if (tv->mask & TVIF_IMAGE) tv->iImage = n->image;
      if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = n->selectedImage;
      if (tv->mask & TVIF_CHILDREN) tv->cChildren = n->kids.empty() ? (n->children > 0 ? 1 : 0) : 1;
      return TRUE;
    }
    case TVM_GETITEMSTATE: {
      TreeNode* n = NodeOf(s, reinterpret_cast<HTREEITEM>(wParam));
      return n != nullptr ? static_cast<LRESULT>(n->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r == nullptr) return FALSE;
      HTREEITEM h = nullptr;
      std::memcpy(&h, r, sizeof h);  // the item comes in the rectangle
      if (NodeOf(s, h) == nullptr) return FALSE;
      FreshScroll(hwnd, s);
      // RowRect writes over the memory that held the handle, so the handle had to be copied out
      // first.
      return RowRect(hwnd, s, h, r, wParam != 0) ? TRUE : FALSE;
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (info == nullptr) return 0;
      FreshScroll(hwnd, s);
      info->hItem = HitTest(hwnd, s, info->pt, &info->flags);
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE:
      if (NodeOf(s, item) == nullptr) return FALSE;
      ScrollIntoView(hwnd, s, item);
      return TRUE;
    case TVM_GETVISIBLECOUNT: {
      FreshScroll(hwnd, s);
      RECT c{};
      GetClientRect(hwnd, &c);
      // Unlike RowsInView this can be 0, when the client area is lower than one row.
      return c.bottom / RowHeight(hwnd, s);
    }
    case TVM_SETIMAGELIST: {
      // Also keeps wParam inside the images array. The lists are only borrowed: the old one is
      // handed back to the caller and not destroyed.
      if (wParam != TVSIL_NORMAL && wParam != TVSIL_STATE) return 0;
      HIMAGELIST old = s->images[wParam];
      s->images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      MarkScrollStale(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST:
      return wParam == TVSIL_NORMAL || wParam == TVSIL_STATE ? reinterpret_cast<LRESULT>(s->images[wParam]) : 0;
    case TVM_GETINDENT:
      return s->indent;
    case TVM_SETINDENT:
      s->indent = std::max(static_cast<int>(wParam), 5);
      MarkScrollStale(hwnd, s);
      return 0;
    case TVM_GETITEMHEIGHT:
      return RowHeight(hwnd, s);
    case TVM_SETITEMHEIGHT: {
      const int old = RowHeight(hwnd, s);
      // Only the low 16 bits count, taken as signed. Zero or a negative value such as -1 returns
      // to the height derived from font and icon.
      s->itemHeight = static_cast<int>(static_cast<short>(wParam)) > 0 ? static_cast<int>(static_cast<short>(wParam)) : 0;
      MarkScrollStale(hwnd, s);
      return old;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      // The stored widths belong to the old font. They are measured again on next use, by which
      // time the default handler has taken the new font.
      for (auto& [key, node] : s->nodes) node.width = -1;
      DefWindowProcW(hwnd, msg, wParam, lParam);
      MarkScrollStale(hwnd, s);
      return 0;
    case WM_SIZE:
      MarkScrollStale(hwnd, s);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      ScrollTreeBy(hwnd, s, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam);
      return 0;
    case WM_MOUSEWHEEL: {
      // Three rows a notch (the platform's default of
      // SPI_GETWHEELSCROLLLINES), part notches kept for the next turn.
      FreshScroll(hwnd, s);
      // With a notch of 120, two turns of 80 give no scroll at first, then 160: one notch, three
      // rows up, and 40 kept. Division rounds towards zero, so turning the other way leaves a
      // negative rest in the same manner.
      s->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = s->wheelRest / WHEEL_DELTA;
      s->wheelRest -= notches * WHEEL_DELTA;
      if (notches != 0) {
        const std::vector<HTREEITEM> rows = Visible(s);
        ScrollToRow(hwnd, s, static_cast<long long>(FirstRow(s, rows)) - 3LL * notches);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      FreshScroll(hwnd, s);
      UINT flags = 0;
      HTREEITEM h = HitTest(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
      // A click on the button only opens or closes the branch; it sends no NM_CLICK and leaves the
      // selection alone.
      if (flags == TVHT_ONITEMBUTTON) {
        Expand(hwnd, s, h, TVE_TOGGLE);
        return 0;
      }
      NMHDR nm{};
      // The parent may destroy the window while it handles the notice, after which neither the
      // window nor its state may be used.
      if (SendNotify(hwnd, &nm, msg == WM_LBUTTONDOWN ? NM_CLICK : NM_DBLCLK) != 0 || !IsWindow(hwnd)) return 0;
      // Clicks in the indent or below the last row were reported to the parent but select nothing.
      if (h != nullptr && (flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) {
        Select(hwnd, s, h, TVC_BYMOUSE);
        if (msg == WM_LBUTTONDBLCLK) Expand(hwnd, s, h, TVE_TOGGLE);
      }
      return 0;
    }
    case WM_RBUTTONUP: {
      NMHDR nm{};
      // A non-zero answer ends the handling here. Otherwise the default handler runs, which in
      // Win32 produces WM_CONTEXTMENU.
      if (SendNotify(hwnd, &nm, NM_RCLICK) != 0) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_KEYDOWN: {
      NMTVKEYDOWN nm{};
      nm.wVKey = static_cast<WORD>(wParam);
      SendNotify(hwnd, &nm.hdr, TVN_KEYDOWN);
      if (!IsWindow(hwnd)) return 0;
      FreshScroll(hwnd, s);
      HTREEITEM at = s->selected;
      HTREEITEM to = nullptr;
      switch (wParam) {
        case VK_PRIOR:
        case VK_NEXT: {
          // A page of rows up or down, the view following.
          const std::vector<HTREEITEM> rows = Visible(s);
          if (rows.empty()) break;
          auto it = std::find(rows.begin(), rows.end(), at);
          const long long from = it == rows.end() ? 0 : it - rows.begin();
          // One row less than the view, so that a row of the old page stays in sight, but at least
          // 1 so that the key still moves in a tiny window.
          const long long page = std::max(1, RowsInView(hwnd, s) - 1);
          // From row 5 of 12 with a page of 9, Page Down would reach 14 and is held at 11. A
          // selection that is missing or hidden counts as row 0.
          const long long row = std::clamp<long long>(from + (wParam == VK_NEXT ? page : -page), 0,
                                                      static_cast<long long>(rows.size()) - 1);
          to = rows[static_cast<size_t>(row)];
          break;
        }
        // With no selection, both arrows start at the first root item. At either end NextOf gives
        // null and the selection stays.
        case VK_UP: to = at != nullptr ? NextOf(s, at, TVGN_PREVIOUSVISIBLE) : NextOf(s, nullptr, TVGN_ROOT); break;
        case VK_DOWN: to = at != nullptr ? NextOf(s, at, TVGN_NEXTVISIBLE) : NextOf(s, nullptr, TVGN_ROOT); break;
        case VK_HOME: to = NextOf(s, nullptr, TVGN_ROOT); break;
        case VK_END: to = NextOf(s, nullptr, TVGN_LASTVISIBLE); break;
        case VK_LEFT:
          if (at == nullptr) break;
          // Left closes an open item first and only the next press moves to its parent. Right
          // mirrors this: it opens, then moves to the first child.
          if (NodeOf(s, at)->state & TVIS_EXPANDED) Expand(hwnd, s, at, TVE_COLLAPSE);
          else to = NodeOf(s, at)->parent;
          break;
        case VK_RIGHT:
          if (at == nullptr) break;
          if (!(NodeOf(s, at)->state & TVIS_EXPANDED)) Expand(hwnd, s, at, TVE_EXPAND);
          else to = NextOf(s, at, TVGN_CHILD);
          break;
        default: break;
      }
      if (to != nullptr) Select(hwnd, s, to, TVC_BYKEYBOARD);
      return 0;
    }
    case WM_DESTROY:
      // Deletes item by item so that the parent still gets a TVN_DELETEITEMW for each and can
      // release its data.
      for (HTREEITEM h : std::vector<HTREEITEM>(s->roots)) DeleteTree(hwnd, s, h);
      return 0;
    default:
      if (ControlBasics(hwnd, msg, FocusNotice::kNotify, [&] { Paint(hwnd, s); })) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

void AppendDump(HWND hwnd, HTREEITEM h, int depth, std::vector<std::u16string>* texts, std::vector<bool>* chosen,
                std::vector<int>* depths, std::vector<bool>* dimmed) {
  // Walks one level by its siblings and goes down only into expanded items, which gives the same
  // order as the rows on screen. It asks through messages and not through the state. The four
  // lists grow together, so one index describes one item in all of them.
  for (; h != nullptr; h = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h)))) {
    WCHAR buffer[260] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_STATE;
    item.hItem = h;
    item.pszText = buffer;
    // Texts longer than 259 units are cut, as the last place is for the final zero.
    item.cchTextMax = 260;
    item.stateMask = TVIS_SELECTED | TVIS_EXPANDED | TVIS_CUT;
    SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    texts->emplace_back(buffer);
    chosen->push_back((item.state & TVIS_SELECTED) != 0);
    dimmed->push_back((item.state & TVIS_CUT) != 0);
    depths->push_back(depth);
    if (item.state & TVIS_EXPANDED) {
      AppendDump(hwnd, reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(h))),
                 depth + 1, texts, chosen, depths, dimmed);
    }
  }
}

// Gives the selected text, then the shown items, with one ">" per level, "*" for selected and "~"
// for cut. Quoting aside, an open root A with its selected child B reads sel=B items=[A,>*B]. An
// empty tree gives an empty string.
std::string DescribeTreeView(HWND hwnd) {
  std::vector<std::u16string> texts;
  std::vector<bool> chosen;
  std::vector<int> depths;
  std::vector<bool> dimmed;
  AppendDump(hwnd, reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, &texts, &chosen,
             &depths, &dimmed);
  if (texts.empty()) return {};
  std::string out;
  // Looks through all the collected items, so the selection is named even when it comes after the
  // 60 listed below.
  for (size_t i = 0; i < texts.size(); ++i) {
    if (chosen[i]) out = "sel=" + QuotedDumpText(texts[i]) + " ";
  }
  out += "items=[";
  for (size_t i = 0; i < texts.size() && i < 60; ++i) {
    if (i > 0) out += ",";
    out += std::string(static_cast<size_t>(depths[i]), '>');
    if (chosen[i]) out += "*";
    if (dimmed[i]) out += "~";
    out += QuotedDumpText(texts[i]);
  }
  // The rest is only counted: 75 items end in ",+15".
  if (texts.size() > 60) out += ",+" + std::to_string(texts.size() - 60);
  return out + "]";
}

// The initialiser runs when the program's static objects are set up, and its side effects are the
// point; the constant itself is not read. CS_DBLCLKS is needed because without it Windows sends no
// WM_LBUTTONDBLCLK to the class.
[[maybe_unused]] const bool kTreeViewRegistered = [] {
  RegisterSystemClass(WC_TREEVIEWW, &TreeViewProc, CS_DBLCLKS, 0);
  RegisterTreeDescriber(WC_TREEVIEWW, &DescribeTreeView);
  return true;
}();

}  // namespace
}  // namespace qvplat::user
