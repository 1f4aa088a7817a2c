// A tracked pop-up menu shown as a window of the menu class "#32768", for a
// display that draws the windows and routes the person's input to them (the
// headless window system has no such window: its menus answer the input
// driver's `menu:ID`).
//
// The window is a top-level pop-up owned by the owner's root, placed at the
// point TrackPopupMenu names (kept on the screen), and it holds the mouse
// capture while it is up, as the platform's menu loop does: a press outside
// it dismisses the menu and goes no further, a release on an item chooses
// it. The keyboard reaches it while the focus stays where it was: the
// arrows move the highlight, Enter chooses, Escape and Alt dismiss, a
// character chooses the item it is the mnemonic of (or moves to the next of
// several). Separators and disabled items are never chosen.
//
// An item that opens a sub-menu opens it in a window of its own beside the
// item: at once on a press or with Right, Enter or its mnemonic (its first
// item highlighted then), and when the mouse rests on it for the menu show
// delay; the innermost window holds the capture and takes the keys, Left
// and Escape close it. The windows of one tracked menu share the mouse: a
// message reaching any of them goes to the one under its screen point.
//
// Owner-drawn items (MFT_OWNERDRAW) are measured and drawn by the menu's
// owner, as on the platform: WM_MEASUREITEM before the window is laid out,
// WM_DRAWITEM each time it is painted (ODA_DRAWENTIRE) and when an item's
// highlight changes (ODA_SELECT), all with ODT_MENU.
#include <algorithm>

#include "platform/comctl/comctl_internal.h"
#include "platform/internal.h"
#include "platform/user/user_internal.h"

namespace qvplat::user {
namespace {

constexpr char16_t kMenuClass[] = u"#32768";
// The item heights and margins of a menu in the dialog font at 96 DPI: the
// check column on the left, the sub-menu arrow's on the right.
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 22;
constexpr int kArrowColumn = 22;
constexpr int kMenuBorder = 2;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr WPARAM kVkF10 = 0x79;
// The platform's default menu show delay (SPI_GETMENUSHOWDELAY): how long
// the mouse rests on an item before its sub-menu opens, or before the
// sub-menu of another item closes.
constexpr UINT kMenuShowDelay = 400;
constexpr UINT_PTR kShowTimer = 1;

// The windows of one tracked menu: the menu itself first, then each open
// sub-menu after the one it opened from.
struct MenuTracking {
  HWND owner = nullptr;
  UINT flags = 0;
  bool ended = false;
  UINT picked = 0;
  std::vector<HWND> windows;
};

struct MenuWindowState : ControlState {
  MenuTracking* tracking = nullptr;
  HMENU menu = nullptr;
  std::vector<test::MenuRecordItem> items;
  std::vector<RECT> rows;  // client rectangles of the items
  int hot = -1;            // the highlighted item
  int opened = -1;         // the item whose sub-menu is open
};

MenuTracking* g_tracking = nullptr;

bool IsSeparator(const test::MenuRecordItem& item) { return (item.type & MFT_SEPARATOR) != 0; }
bool IsOwnerDrawn(const test::MenuRecordItem& item) { return !IsSeparator(item) && (item.type & MFT_OWNERDRAW) != 0; }
bool IsDisabled(const test::MenuRecordItem& item) { return (item.state & (MF_GRAYED | MF_DISABLED)) != 0; }
bool IsChoosable(const test::MenuRecordItem& item) { return !IsSeparator(item) && !item.popup && !IsDisabled(item); }
bool OpensSubMenu(const test::MenuRecordItem& item) { return item.popup && item.subMenu != nullptr && !IsDisabled(item); }

// The item's text before and after its tab (the accelerator's column).
std::pair<std::u16string, std::u16string> TextColumns(const std::u16string& text) {
  const size_t tab = text.find(u'\t');
  if (tab == std::u16string::npos) return {text, {}};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

int MenuItemAt(const MenuWindowState* s, POINT client) {
  for (size_t i = 0; i < s->rows.size(); ++i) {
    const RECT& r = s->rows[i];
    if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

// The place of a window among those of its tracked menu (0 for the menu
// itself), or -1.
int LevelOf(const MenuTracking* t, HWND hwnd) {
  if (t == nullptr) return -1;
  const auto it = std::find(t->windows.begin(), t->windows.end(), hwnd);
  return it != t->windows.end() ? static_cast<int>(it - t->windows.begin()) : -1;
}

void EndTracking(MenuTracking* t, UINT picked) {
  if (t == nullptr || t->ended) return;
  t->ended = true;
  t->picked = picked;
}

void DrawOwnerDrawnItem(HWND owner, HMENU menu, HDC dc, const test::MenuRecordItem& item, const RECT& row, bool hot,
                        UINT action);

// An owner-drawn item whose highlight changed is drawn at once with
// ODA_SELECT, as the platform tells the owner of the change.
void DrawSelectionChange(HWND hwnd, MenuWindowState* s, int index) {
  if (index < 0 || static_cast<size_t>(index) >= s->items.size() || s->tracking == nullptr) return;
  const test::MenuRecordItem item = s->items[static_cast<size_t>(index)];
  if (!IsOwnerDrawn(item) || static_cast<size_t>(index) >= s->rows.size()) return;
  const bool hot = index == s->hot || index == s->opened;
  const RECT row = s->rows[static_cast<size_t>(index)];
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  DrawOwnerDrawnItem(s->tracking->owner, s->menu, dc, item, row, hot, ODA_SELECT);
  ReleaseDC(hwnd, dc);
}

void SetHotItem(HWND hwnd, MenuWindowState* s, int hot) {
  if (s->hot == hot) return;
  const int before = s->hot;
  s->hot = hot;
  DrawSelectionChange(hwnd, s, before);
  if (MenuWindowState* now = StateOf<MenuWindowState>(hwnd)) DrawSelectionChange(hwnd, now, hot);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The next item the arrows reach from the highlighted one (separators are
// passed over), `step` +1 down or -1 up, wrapping round.
int NextMenuItem(const MenuWindowState* s, int step) {
  const int n = static_cast<int>(s->items.size());
  int at = s->hot;
  for (int k = 0; k < n; ++k) {
    at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
    if (!IsSeparator(s->items[static_cast<size_t>(at)])) return at;
  }
  return -1;
}

// Closes the sub-menus deeper than `level`; the capture goes back to the
// window at `level`.
void CloseDeeper(MenuTracking* t, size_t level) {
  if (t == nullptr || level >= t->windows.size()) return;
  while (t->windows.size() > level + 1) {
    HWND inner = t->windows.back();
    t->windows.pop_back();
    // The capture moves first, so that the closing window does not take
    // its loss for a dismissal.
    if (GetCapture() == inner && IsWindow(t->windows[level])) SetCapture(t->windows[level]);
    if (MenuWindowState* is = StateOf<MenuWindowState>(inner)) is->tracking = nullptr;
    if (IsWindow(inner)) DestroyWindow(inner);
  }
  HWND at = t->windows[level];
  if (MenuWindowState* s = StateOf<MenuWindowState>(at); s != nullptr && s->opened >= 0) {
    s->opened = -1;
    InvalidateRect(at, nullptr, TRUE);
  }
}

void DrawMenuCheck(HDC dc, const RECT& row, bool radio, COLORREF color) {
  const int cx = row.left + kCheckColumn / 2;
  const int cy = (row.top + row.bottom) / 2;
  HBRUSH brush = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (radio) {
    Ellipse(dc, cx - 3, cy - 3, cx + 4, cy + 4);
  } else {
    for (int dy = 0; dy < 2; ++dy) {
      MoveToEx(dc, cx - 4, cy - 1 + dy, nullptr);
      LineTo(dc, cx - 1, cy + 2 + dy);
      LineTo(dc, cx + 5, cy - 4 + dy);
    }
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void DrawSubMenuArrow(HDC dc, const RECT& row, COLORREF color) {
  const int cx = row.right - kArrowColumn / 2;
  const int cy = (row.top + row.bottom) / 2;
  POINT pts[3] = {POINT{cx - 2, cy - 4}, POINT{cx - 2, cy + 4}, POINT{cx + 2, cy}};
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, pts, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

// An owner-drawn item is drawn by the menu's owner, the whole row with the
// check column; the DC is handed back as it was given.
void DrawOwnerDrawnItem(HWND owner, HMENU menu, HDC dc, const test::MenuRecordItem& item, const RECT& row, bool hot,
                        UINT action) {
  if (owner == nullptr) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.itemID = item.id;
  dis.itemAction = action;
  if (hot) dis.itemState |= ODS_SELECTED;
  if (item.state & MF_GRAYED) dis.itemState |= ODS_GRAYED;
  if (item.state & MF_DISABLED) dis.itemState |= ODS_DISABLED;
  if (item.state & MF_CHECKED) dis.itemState |= ODS_CHECKED;
  dis.hwndItem = reinterpret_cast<HWND>(menu);
  dis.hDC = dc;
  dis.rcItem = row;
  dis.itemData = item.data;
  const int saved = SaveDC(dc);
  SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  if (saved != 0) RestoreDC(dc, saved);
}

void PaintMenu(HWND hwnd, MenuWindowState* s) {
  ControlPaint paint(hwnd);
  HDC dc = paint.Dc();
  const RECT c = paint.Client();
  FillSolid(dc, c, GetSysColor(COLOR_MENU));
  FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
  // The rows are copied: an owner's WM_DRAWITEM may do anything, even
  // close the menu.
  const std::vector<test::MenuRecordItem> items = s->items;
  const std::vector<RECT> rows = s->rows;
  const HWND owner = s->tracking != nullptr ? s->tracking->owner : nullptr;
  for (size_t i = 0; i < items.size() && i < rows.size(); ++i) {
    const test::MenuRecordItem& item = items[i];
    const RECT& r = rows[i];
    if (IsSeparator(item)) {
      const int y = (r.top + r.bottom) / 2;
      FillSolid(dc, RECT{r.left + 1, y - 1, r.right - 1, y}, GetSysColor(COLOR_3DSHADOW));
      FillSolid(dc, RECT{r.left + 1, y, r.right - 1, y + 1}, GetSysColor(COLOR_3DHILIGHT));
      continue;
    }
    s = StateOf<MenuWindowState>(hwnd);
    const bool hot = s != nullptr && (static_cast<int>(i) == s->hot || static_cast<int>(i) == s->opened);
    if (IsOwnerDrawn(item)) {
      DrawOwnerDrawnItem(owner, s != nullptr ? s->menu : nullptr, dc, item, r, hot, ODA_DRAWENTIRE);
      continue;
    }
    const bool disabled = IsDisabled(item);
    if (hot) FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    const COLORREF color = disabled ? GetSysColor(COLOR_GRAYTEXT)
                           : hot    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                    : GetSysColor(COLOR_MENUTEXT);
    if (item.state & MF_CHECKED) DrawMenuCheck(dc, r, (item.type & MFT_RADIOCHECK) != 0, color);
    const auto [label, accelerator] = TextColumns(item.text);
    DrawLabel(dc, label, RECT{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom},
              DT_SINGLELINE | DT_VCENTER | DT_LEFT, color);
    if (!accelerator.empty())
      DrawLabel(dc, accelerator, RECT{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom},
                DT_SINGLELINE | DT_VCENTER | DT_RIGHT, color);
    if (item.popup) DrawSubMenuArrow(dc, r, color);
  }
}

// Lays the items out in rows (the owner measures its owner-drawn ones);
// the size of the window that holds them.
SIZE LayOutMenu(MenuWindowState* s, HWND owner) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int labels = 0, accelerators = 0;
  for (const test::MenuRecordItem& item : s->items) {
    if (IsSeparator(item) || IsOwnerDrawn(item)) continue;
    const auto [label, accelerator] = TextColumns(item.text);
    for (const auto& [text, widest] : {std::pair{label, &labels}, std::pair{accelerator, &accelerators}}) {
      if (text.empty()) continue;
      RECT r{0, 0, 0, 0};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
      *widest = std::max<int>(*widest, r.right - r.left);
    }
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int width = kMenuBorder * 2 + kCheckColumn + labels + (accelerators > 0 ? accelerators + 16 : 0) + kArrowColumn;
  // The owner gives an owner-drawn item's size before the menu is shown;
  // the platform widens it by a check mark. The answer is bounded by the
  // screen, so no row grows past what a window can hold.
  std::vector<int> heights;
  for (const test::MenuRecordItem& item : s->items) {
    int h = IsSeparator(item) ? kSeparatorHeight : kItemHeight;
    if (IsOwnerDrawn(item) && owner != nullptr) {
      MEASUREITEMSTRUCT mis{};
      mis.CtlType = ODT_MENU;
      mis.itemID = item.id;
      mis.itemHeight = kItemHeight;
      mis.itemData = item.data;
      SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      h = static_cast<int>(std::min<UINT>(mis.itemHeight, kScreenHeight));
      const int itemWidth = static_cast<int>(std::min<UINT>(mis.itemWidth, kScreenWidth));
      width = std::max(width, kMenuBorder * 2 + itemWidth + GetSystemMetrics(SM_CXMENUCHECK));
    }
    heights.push_back(h);
  }
  int y = kMenuBorder;
  s->rows.clear();
  for (const int h : heights) {
    s->rows.push_back(RECT{kMenuBorder, y, width - kMenuBorder, y + h});
    y += h;
  }
  return SIZE{width, std::min(y + kMenuBorder, kScreenHeight)};
}

// The window's place for the point and the alignment flags, kept on the
// screen: a menu that does not fit below (or right of) the point opens
// above (or left of) it.
POINT MenuPlace(POINT at, SIZE size, UINT flags) {
  POINT p = at;
  if (flags & TPM_RIGHTALIGN) p.x -= size.cx;
  else if (flags & TPM_CENTERALIGN) p.x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN) p.y -= size.cy;
  else if (flags & TPM_VCENTERALIGN) p.y -= size.cy / 2;
  if (p.y + size.cy > kScreenHeight && at.y - size.cy >= 0) p.y = at.y - size.cy;
  if (p.x + size.cx > kScreenWidth && at.x - size.cx >= 0) p.x = at.x - size.cx;
  p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(0, kScreenWidth - size.cx));
  p.y = std::clamp<LONG>(p.y, 0, std::max<LONG>(0, kScreenHeight - size.cy));
  return p;
}

// A sub-menu's place: right of its parent's window, its first item level
// with the item that opened it; left of the parent when it does not fit on
// the right, and moved up when it would pass the screen's bottom.
POINT SubMenuPlace(const RECT& parent, LONG itemTop, SIZE size) {
  POINT p{parent.right, itemTop - kMenuBorder};
  if (p.x + size.cx > kScreenWidth && parent.left - size.cx >= 0) p.x = parent.left - size.cx;
  p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(0, kScreenWidth - size.cx));
  p.y = std::clamp<LONG>(p.y, 0, std::max<LONG>(0, kScreenHeight - size.cy));
  return p;
}

// A menu window of the tracking for `menu`'s items, laid out, not yet
// placed or shown.
HWND CreateMenuWindow(MenuTracking* t, HMENU menu, SIZE* size) {
  HWND root = GetAncestor(t->owner, GA_ROOT);
  HWND popup = CreateWindowExW(WS_EX_TOPMOST, kMenuClass, nullptr, WS_POPUP, 0, 0, 1, 1, root, nullptr, nullptr,
                               nullptr);
  if (popup == nullptr) return nullptr;
  // Menus draw in the dialog font, as they were measured.
  SendMessageW(popup, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  MenuWindowState* s = StateOf<MenuWindowState>(popup);
  s->tracking = t;
  s->menu = menu;
  s->items = MenuEntries(menu);
  *size = LayOutMenu(s, t->owner);
  return popup;
}

// Opens the sub-menu of item `index` of the menu window (nothing for an
// item that opens none or is disabled); its first item is highlighted when
// the keyboard opened it.
void OpenSubMenu(HWND hwnd, int index, bool highlightFirst) {
  MenuWindowState* s = StateOf<MenuWindowState>(hwnd);
  if (s == nullptr || index < 0 || static_cast<size_t>(index) >= s->items.size()) return;
  MenuTracking* t = s->tracking;
  const int level = LevelOf(t, hwnd);
  if (level < 0 || t->ended || !OpensSubMenu(s->items[static_cast<size_t>(index)])) return;
  KillTimer(hwnd, kShowTimer);
  if (s->opened == index && t->windows.size() > static_cast<size_t>(level) + 1) {
    // Already open: the keyboard goes into it.
    HWND inner = t->windows[static_cast<size_t>(level) + 1];
    if (MenuWindowState* is = StateOf<MenuWindowState>(inner); is != nullptr && highlightFirst && is->hot < 0)
      SetHotItem(inner, is, NextMenuItem(is, 1));
    return;
  }
  CloseDeeper(t, static_cast<size_t>(level));
  const HMENU sub = s->items[static_cast<size_t>(index)].subMenu;
  // The owner hears of it first and may fill or change the sub-menu.
  SendMessageW(t->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(index, FALSE));
  s = StateOf<MenuWindowState>(hwnd);
  if (s == nullptr || t->ended || !IsMenu(sub) || LevelOf(t, hwnd) != level) return;
  SIZE size{};
  HWND inner = CreateMenuWindow(t, sub, &size);
  if (inner == nullptr) return;
  RECT parent{};
  GetWindowRect(hwnd, &parent);
  POINT itemTop{0, s->rows[static_cast<size_t>(index)].top};
  ClientToScreen(hwnd, &itemTop);
  const POINT place = SubMenuPlace(parent, itemTop.y, size);
  SetWindowPos(inner, HWND_TOP, place.x, place.y, size.cx, size.cy, SWP_NOACTIVATE);
  t->windows.push_back(inner);
  s->opened = index;
  s->hot = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  ShowWindow(inner, SW_SHOWNA);
  SetCapture(inner);
  if (highlightFirst) {
    if (MenuWindowState* is = StateOf<MenuWindowState>(inner)) SetHotItem(inner, is, NextMenuItem(is, 1));
  }
}

// The keyboard's choice of item `index`: its sub-menu opens, or it is
// chosen when it can be.
void ChooseByKey(HWND hwnd, MenuWindowState* s, int index) {
  if (index < 0 || static_cast<size_t>(index) >= s->items.size()) return;
  const test::MenuRecordItem& item = s->items[static_cast<size_t>(index)];
  if (item.popup) {
    OpenSubMenu(hwnd, index, true);
  } else if (IsChoosable(item)) {
    EndTracking(s->tracking, item.id);
  }
}

void MenuChar(HWND hwnd, MenuWindowState* s, char16_t c) {
  const char16_t wanted = ToLowerChar(c);
  std::vector<int> matches;
  for (size_t i = 0; i < s->items.size(); ++i) {
    if (!IsSeparator(s->items[i]) && MnemonicOf(s->items[i].text) == wanted) matches.push_back(static_cast<int>(i));
  }
  if (matches.empty()) return;
  if (matches.size() == 1) {
    SetHotItem(hwnd, s, matches.front());
    ChooseByKey(hwnd, s, matches.front());
    return;
  }
  // Several items share it: each press moves to the next of them.
  auto next = std::upper_bound(matches.begin(), matches.end(), s->hot);
  SetHotItem(hwnd, s, next != matches.end() ? *next : matches.front());
}

// The mouse over menu window `hwnd` at a client point: the highlight
// follows it; resting on an item that opens a sub-menu opens it after the
// show delay, and resting on another item closes the open one after it.
void MouseOver(HWND hwnd, MenuWindowState* s, POINT client) {
  const int at = MenuItemAt(s, client);
  const int hot = at >= 0 && !IsSeparator(s->items[static_cast<size_t>(at)]) ? at : -1;
  MenuTracking* t = s->tracking;
  const int level = LevelOf(t, hwnd);
  if (level < 0) return;
  // The menus it opened from keep the items that lead here lit, with no
  // change pending (the mouse crossed other items on its way); the deeper
  // ones lose their highlight and stay open.
  for (size_t k = 0; k < t->windows.size(); ++k) {
    if (static_cast<int>(k) == level) continue;
    HWND other = t->windows[k];
    MenuWindowState* os = StateOf<MenuWindowState>(other);
    if (os == nullptr) continue;
    if (static_cast<int>(k) < level) {
      KillTimer(other, kShowTimer);
      SetHotItem(other, os, os->opened);
    } else {
      SetHotItem(other, os, -1);
    }
  }
  if (hot < 0 && s->opened >= 0) {
    // Off the items of a menu with an open sub-menu: its item stays lit.
    SetHotItem(hwnd, s, s->opened);
    KillTimer(hwnd, kShowTimer);
    return;
  }
  SetHotItem(hwnd, s, hot);
  const bool opens = hot >= 0 && OpensSubMenu(s->items[static_cast<size_t>(hot)]);
  if (hot >= 0 && hot == s->opened) {
    KillTimer(hwnd, kShowTimer);
  } else if (opens || s->opened >= 0) {
    SetTimer(hwnd, kShowTimer, kMenuShowDelay, nullptr);
  } else {
    KillTimer(hwnd, kShowTimer);
  }
}

// A mouse message that reached one of the tracking's windows: it goes to
// the window under its screen point, the innermost first.
void RouteMouse(HWND hwnd, MenuWindowState* s, UINT msg, LPARAM lParam) {
  MenuTracking* t = s->tracking;
  if (t == nullptr || t->ended) return;
  POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(hwnd, &screen);
  HWND target = nullptr;
  for (auto it = t->windows.rbegin(); it != t->windows.rend() && target == nullptr; ++it) {
    RECT r{};
    if (IsWindow(*it) && GetWindowRect(*it, &r) && screen.x >= r.left && screen.x < r.right && screen.y >= r.top &&
        screen.y < r.bottom)
      target = *it;
  }
  const bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                     msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK;
  MenuWindowState* ts = target != nullptr ? StateOf<MenuWindowState>(target) : nullptr;
  if (ts == nullptr) {
    // Outside every menu: a press dismisses them all and goes no further.
    if (press) EndTracking(t, 0);
    if (msg == WM_MOUSEMOVE && !t->windows.empty()) {
      HWND inner = t->windows.back();
      if (MenuWindowState* is = StateOf<MenuWindowState>(inner); is != nullptr && is->opened < 0)
        SetHotItem(inner, is, -1);
    }
    return;
  }
  POINT client = screen;
  ScreenToClient(target, &client);
  const int at = MenuItemAt(ts, client);
  switch (msg) {
    case WM_MOUSEMOVE:
      MouseOver(target, ts, client);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      // A press on an item that opens a sub-menu opens it at once.
      if (at >= 0 && ts->items[static_cast<size_t>(at)].popup) OpenSubMenu(target, at, false);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (msg == WM_RBUTTONUP && !(t->flags & TPM_RIGHTBUTTON)) break;
      if (at >= 0 && IsChoosable(ts->items[static_cast<size_t>(at)])) EndTracking(t, ts->items[static_cast<size_t>(at)].id);
      break;
    default:
      break;
  }
}

LRESULT MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MenuWindowState* s = StateOf<MenuWindowState>(hwnd);
  if (s == nullptr || s->tracking == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  MenuTracking* t = s->tracking;
  switch (msg) {
    case WM_PAINT:
      PaintMenu(hwnd, s);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      RouteMouse(hwnd, s, msg, lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kShowTimer) {
        // The mouse rested: the open sub-menu of another item closes, the
        // one of the item under it opens.
        KillTimer(hwnd, kShowTimer);
        const int level = LevelOf(t, hwnd);
        if (level < 0 || t->ended) return 0;
        if (s->opened >= 0 && s->opened != s->hot) CloseDeeper(t, static_cast<size_t>(level));
        s = StateOf<MenuWindowState>(hwnd);
        if (s != nullptr && s->hot >= 0 && s->hot != s->opened) OpenSubMenu(hwnd, s->hot, false);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const int level = LevelOf(t, hwnd);
      switch (wParam) {
        case VK_DOWN: SetHotItem(hwnd, s, NextMenuItem(s, 1)); break;
        case VK_UP: SetHotItem(hwnd, s, NextMenuItem(s, -1)); break;
        case VK_HOME: s->hot = -1; SetHotItem(hwnd, s, NextMenuItem(s, 1)); break;
        case VK_END: s->hot = -1; SetHotItem(hwnd, s, NextMenuItem(s, -1)); break;
        case VK_RIGHT:
          if (s->hot >= 0 && s->items[static_cast<size_t>(s->hot)].popup) OpenSubMenu(hwnd, s->hot, true);
          break;
        case VK_RETURN: ChooseByKey(hwnd, s, s->hot); break;
        case VK_LEFT:
        case VK_ESCAPE:
          // A sub-menu closes back to its parent; Escape in the menu itself
          // dismisses it. The window may be gone after this.
          if (level > 0) {
            CloseDeeper(t, static_cast<size_t>(level) - 1);
          } else if (wParam == VK_ESCAPE) {
            EndTracking(t, 0);
          }
          break;
        case VK_MENU:
        case kVkF10: EndTracking(t, 0); break;
        default: break;
      }
      return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      if (wParam >= 0x20) MenuChar(hwnd, s, static_cast<char16_t>(wParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the menu goes, as on the platform
      // (a sub-menu of its own taking it is no loss).
      if (LevelOf(t, reinterpret_cast<HWND>(lParam)) < 0) EndTracking(t, 0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

[[maybe_unused]] const bool kMenuClassRegistered = [] {
  RegisterSystemClass(kMenuClass, &MenuWindowProc, 0, 0);
  return true;
}();

}  // namespace

HWND TrackedMenuWindow() {
  if (g_tracking == nullptr) return nullptr;
  for (auto it = g_tracking->windows.rbegin(); it != g_tracking->windows.rend(); ++it)
    if (IsWindow(*it)) return *it;
  return nullptr;
}

MenuChoice TrackMenuWindow(HMENU menu, UINT flags, POINT at, HWND owner, UINT* picked) {
  *picked = 0;
  MenuChoice choice;
  MenuTracking tracking;
  tracking.owner = owner;
  tracking.flags = flags;
  SIZE size{};
  HWND popup = CreateMenuWindow(&tracking, menu, &size);
  if (popup == nullptr) return TakeMenuChoice(owner);
  const POINT place = MenuPlace(at, size, flags);
  SetWindowPos(popup, HWND_TOP, place.x, place.y, size.cx, size.cy, SWP_NOACTIVATE);
  tracking.windows.push_back(popup);
  ShowWindow(popup, SW_SHOWNA);
  MenuTracking* previous = g_tracking;
  g_tracking = &tracking;
  SetCapture(popup);
  for (;;) {
    PumpUntilIdle(nullptr);
    if (tracking.ended || !IsWindow(popup)) break;
    bool waited = false;
    choice = TakeMenuWindowStep(TrackedMenuWindow(), &waited);
    if (choice.action || !waited) break;  // chosen by the script, or dismissed
  }
  *picked = tracking.picked;
  // Every window goes, the innermost first, none of them taken for a
  // dismissal any more.
  tracking.ended = true;
  const std::vector<HWND> windows = tracking.windows;
  g_tracking = previous;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (GetCapture() == *it) ReleaseCapture();
    if (IsWindow(*it)) {
      if (MenuWindowState* s = StateOf<MenuWindowState>(*it)) s->tracking = nullptr;
      DestroyWindow(*it);
    }
  }
  return choice;
}

}  // namespace qvplat::user
