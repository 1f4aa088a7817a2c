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
// several). Separators, disabled items and items that open a sub-menu are
// never chosen.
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

struct MenuWindowState : ControlState {
  std::vector<test::MenuRecordItem> items;
  std::vector<RECT> rows;  // client rectangles of the items
  UINT flags = 0;
  int hot = -1;            // the highlighted item
  bool ended = false;
  UINT picked = 0;
};

HWND g_trackedMenu = nullptr;

bool IsSeparator(const test::MenuRecordItem& item) { return (item.type & MFT_SEPARATOR) != 0; }
bool IsChoosable(const test::MenuRecordItem& item) {
  return !IsSeparator(item) && !item.popup && !(item.state & (MF_GRAYED | MF_DISABLED));
}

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

void EndMenu(HWND hwnd, MenuWindowState* s, UINT picked) {
  s->ended = true;
  s->picked = picked;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void SetHotItem(HWND hwnd, MenuWindowState* s, int hot) {
  if (s->hot == hot) return;
  s->hot = hot;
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

void PaintMenu(HWND hwnd, MenuWindowState* s) {
  ControlPaint paint(hwnd);
  HDC dc = paint.Dc();
  const RECT c = paint.Client();
  FillSolid(dc, c, GetSysColor(COLOR_MENU));
  FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
  for (size_t i = 0; i < s->items.size() && i < s->rows.size(); ++i) {
    const test::MenuRecordItem& item = s->items[i];
    const RECT& r = s->rows[i];
    if (IsSeparator(item)) {
      const int y = (r.top + r.bottom) / 2;
      FillSolid(dc, RECT{r.left + 1, y - 1, r.right - 1, y}, GetSysColor(COLOR_3DSHADOW));
      FillSolid(dc, RECT{r.left + 1, y, r.right - 1, y + 1}, GetSysColor(COLOR_3DHILIGHT));
      continue;
    }
    const bool disabled = (item.state & (MF_GRAYED | MF_DISABLED)) != 0;
    const bool hot = static_cast<int>(i) == s->hot;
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

void MenuChar(HWND hwnd, MenuWindowState* s, char16_t c) {
  const char16_t wanted = ToLowerChar(c);
  std::vector<int> matches;
  for (size_t i = 0; i < s->items.size(); ++i) {
    if (!IsSeparator(s->items[i]) && MnemonicOf(s->items[i].text) == wanted) matches.push_back(static_cast<int>(i));
  }
  if (matches.empty()) return;
  if (matches.size() == 1) {
    SetHotItem(hwnd, s, matches.front());
    if (IsChoosable(s->items[static_cast<size_t>(matches.front())])) EndMenu(hwnd, s, s->items[static_cast<size_t>(matches.front())].id);
    return;
  }
  // Several items share it: each press moves to the next of them.
  auto next = std::upper_bound(matches.begin(), matches.end(), s->hot);
  SetHotItem(hwnd, s, next != matches.end() ? *next : matches.front());
}

LRESULT MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MenuWindowState* s = StateOf<MenuWindowState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      PaintMenu(hwnd, s);
      return 0;
    case WM_MOUSEMOVE: {
      const int at = MenuItemAt(s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      SetHotItem(hwnd, s, at >= 0 && !IsSeparator(s->items[static_cast<size_t>(at)]) ? at : -1);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      RECT c{};
      GetClientRect(hwnd, &c);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom) EndMenu(hwnd, s, 0);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (msg == WM_RBUTTONUP && !(s->flags & TPM_RIGHTBUTTON)) return 0;
      const int at = MenuItemAt(s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (at >= 0 && IsChoosable(s->items[static_cast<size_t>(at)])) EndMenu(hwnd, s, s->items[static_cast<size_t>(at)].id);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (wParam) {
        case VK_DOWN: SetHotItem(hwnd, s, NextMenuItem(s, 1)); break;
        case VK_UP: SetHotItem(hwnd, s, NextMenuItem(s, -1)); break;
        case VK_HOME: s->hot = -1; SetHotItem(hwnd, s, NextMenuItem(s, 1)); break;
        case VK_END: s->hot = -1; SetHotItem(hwnd, s, NextMenuItem(s, -1)); break;
        case VK_RETURN:
          if (s->hot >= 0 && IsChoosable(s->items[static_cast<size_t>(s->hot)])) EndMenu(hwnd, s, s->items[static_cast<size_t>(s->hot)].id);
          break;
        case VK_ESCAPE:
        case VK_MENU:
        case kVkF10: EndMenu(hwnd, s, 0); break;
        default: break;
      }
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (wParam >= 0x20) MenuChar(hwnd, s, static_cast<char16_t>(wParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the menu goes, as on the platform.
      if (reinterpret_cast<HWND>(lParam) != hwnd && !s->ended) EndMenu(hwnd, s, 0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

[[maybe_unused]] const bool kMenuClassRegistered = [] {
  RegisterSystemClass(kMenuClass, &MenuWindowProc, 0, 0);
  return true;
}();

// Lays the items out in rows; the size of the window that holds them.
SIZE LayOutMenu(MenuWindowState* s) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int labels = 0, accelerators = 0;
  for (const test::MenuRecordItem& item : s->items) {
    if (IsSeparator(item)) continue;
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
  const int width = kMenuBorder * 2 + kCheckColumn + labels + (accelerators > 0 ? accelerators + 16 : 0) + kArrowColumn;
  int y = kMenuBorder;
  s->rows.clear();
  for (const test::MenuRecordItem& item : s->items) {
    const int h = IsSeparator(item) ? kSeparatorHeight : kItemHeight;
    s->rows.push_back(RECT{kMenuBorder, y, width - kMenuBorder, y + h});
    y += h;
  }
  return SIZE{width, y + kMenuBorder};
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

}  // namespace

HWND TrackedMenuWindow() { return g_trackedMenu != nullptr && IsWindow(g_trackedMenu) ? g_trackedMenu : nullptr; }

MenuChoice TrackMenuWindow(const std::vector<test::MenuRecordItem>& items, UINT flags, POINT at, HWND owner,
                           UINT* picked) {
  *picked = 0;
  MenuChoice choice;
  HWND root = GetAncestor(owner, GA_ROOT);
  HWND popup = CreateWindowExW(WS_EX_TOPMOST, kMenuClass, nullptr, WS_POPUP, at.x, at.y, 1, 1,
                               root, nullptr, nullptr, nullptr);
  if (popup == nullptr) return TakeMenuChoice(owner);
  // Menus draw in the dialog font, as they were measured.
  SendMessageW(popup, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  MenuWindowState* s = StateOf<MenuWindowState>(popup);
  s->items = items;
  s->flags = flags;
  const SIZE size = LayOutMenu(s);
  const POINT place = MenuPlace(at, size, flags);
  SetWindowPos(popup, HWND_TOP, place.x, place.y, size.cx, size.cy, SWP_NOACTIVATE);
  ShowWindow(popup, SW_SHOWNA);
  HWND previousTracked = g_trackedMenu;
  g_trackedMenu = popup;
  SetCapture(popup);
  for (;;) {
    PumpUntilIdle(nullptr);
    s = StateOf<MenuWindowState>(popup);
    if (s == nullptr || s->ended) break;
    bool waited = false;
    choice = TakeMenuWindowStep(popup, &waited);
    if (choice.action || !waited) break;  // chosen by the script, or dismissed
  }
  if (s != nullptr) *picked = s->picked;
  g_trackedMenu = previousTracked;
  if (GetCapture() == popup) ReleaseCapture();
  if (IsWindow(popup)) DestroyWindow(popup);
  return choice;
}

}  // namespace qvplat::user
