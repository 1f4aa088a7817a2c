// The tab strip of a property sheet ("SysTabControl32"): one tab a page,
// laid out left to right along the top edge, one of them current. A click
// on another tab asks the parent first (TCN_SELCHANGING; a non-zero answer
// keeps the current tab), then moves and says so (TCN_SELCHANGE).
// TCM_SETCURSEL moves without telling the parent.
#include <algorithm>
#include <cstdint>

#include "platform/comctl/comctl_internal.h"
#include "platform/prsht.h"

namespace qvplat::user {
namespace {

struct TabState : ControlState {
  std::vector<std::u16string> texts;
  std::vector<LPARAM> params;
  int current = -1;
  // The headers' widths as last measured and the font they were measured
  // in: placing one tab needs every tab's width, and a paint places them
  // all, so measuring each time was a device context and a text extent per
  // tab for each tab placed. Emptied when the texts change.
  std::vector<int> widths;
  HFONT widthsFont = nullptr;
};

constexpr int kTabHeight = 21;  // pixels: 14 dialog units of the 8-point font

// The widths of the tabs' headers: each text in the strip's font and a
// margin, measured again only when the texts or the font change.
const std::vector<int>& TabWidths(HWND hwnd, const TabState* state) {
  auto* s = const_cast<TabState*>(state);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  if (s->widths.size() == s->texts.size() && s->widthsFont == font) return s->widths;
  s->widths.clear();
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  for (const std::u16string& text : s->texts) {
    SIZE e{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &e);
    s->widths.push_back(static_cast<int>(e.cx) + 12);
  }
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  s->widthsFont = font;
  return s->widths;
}

// With TCS_MULTILINE (a property sheet's strip) the tabs take as many rows
// as their whole labels need, as the platform's do: each row filled from
// the left and then stretched to the strip's width, and the row of the
// current tab shown nearest the page (the rows turn round so that it is
// the bottom one). `rows` gets the number of rows.
bool MultiRowRect(HWND hwnd, const TabState* s, int index, RECT* out, int* rows) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int room = std::max<int>(static_cast<int>(client.right) - 4, 1);
  const int count = static_cast<int>(s->texts.size());
  const std::vector<int>& measured = TabWidths(hwnd, s);
  std::vector<int> widths, rowOf, starts;
  int row = 0, used = 0;
  starts.push_back(0);
  for (int i = 0; i < count; ++i) {
    const int w = std::min(measured[static_cast<size_t>(i)], room);
    if (used > 0 && used + w > room) {
      ++row;
      used = 0;
      starts.push_back(i);
    }
    widths.push_back(w);
    rowOf.push_back(row);
    used += w;
  }
  const int n = row + 1;
  if (rows != nullptr) *rows = n;
  if (out == nullptr || index < 0 || index >= count) return false;
  const int r = rowOf[static_cast<size_t>(index)];
  const int first = starts[static_cast<size_t>(r)];
  const int last = r + 1 < n ? starts[static_cast<size_t>(r + 1)] : count;
  long long total = 0, before = 0;
  for (int i = first; i < last; ++i) {
    total += widths[static_cast<size_t>(i)];
    if (i < index) before += widths[static_cast<size_t>(i)];
  }
  const long long width = widths[static_cast<size_t>(index)];
  // One row keeps its tabs' own widths; several fill the strip.
  const bool stretch = n > 1 && total > 0;
  const int left = 2 + static_cast<int>(stretch ? before * room / total : before);
  const int right = 2 + static_cast<int>(stretch ? (before + width) * room / total : before + width);
  const int currentRow = s->current >= 0 && s->current < count ? rowOf[static_cast<size_t>(s->current)] : n - 1;
  const int shownRow = ((r - currentRow - 1) % n + n) % n;
  *out = RECT{left, shownRow * kTabHeight, right, (shownRow + 1) * kTabHeight};
  return true;
}

int RowCount(HWND hwnd, const TabState* s) {
  if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & TCS_MULTILINE) || s->texts.empty()) return 1;
  int rows = 1;
  MultiRowRect(hwnd, s, -1, nullptr, &rows);
  return rows;
}

// The header of tab `index`, in client pixels: each tab is as wide as its
// text plus a margin. On one row, tabs that together do not fit the strip
// are narrowed in proportion until they do (their texts cut), so that
// every tab stays on the strip and can be clicked.
RECT TabRect(HWND hwnd, const TabState* s, int index) {
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & TCS_MULTILINE) {
    RECT r{0, 0, 0, 0};
    MultiRowRect(hwnd, s, index, &r, nullptr);
    return r;
  }
  const int charWidth = 6;
  const int count = static_cast<int>(s->texts.size());
  long long total = 0;
  for (int i = 0; i < count; ++i) total += static_cast<int>(s->texts[i].size()) * charWidth + 12;
  RECT client{};
  GetClientRect(hwnd, &client);
  const long long room = std::max<long long>(client.right - 4, count);
  const bool squeeze = total > room && total > 0;
  long long x = 0;
  for (int i = 0; i < count; ++i) {
    const long long width = static_cast<int>(s->texts[i].size()) * charWidth + 12;
    const int left = 2 + static_cast<int>(squeeze ? x * room / total : x);
    const int right = 2 + static_cast<int>(squeeze ? (x + width) * room / total : x + width);
    if (i == index) return RECT{left, 0, right, kTabHeight};
    x += width;
  }
  return RECT{0, 0, 0, 0};
}

void PaintTabs(HWND hwnd, TabState* s) {
  ControlPaint paint(hwnd);
  RECT body = paint.Client();
  body.top = RowCount(hwnd, s) * kTabHeight - 1;
  // The strip above the body in the face colour, the body white: each pixel
  // filled once.
  const RECT client = paint.Client();
  FillSolid(paint.Dc(), RECT{client.left, client.top, client.right, std::min(body.top, client.bottom)}, RGB(240, 240, 240));
  FillSolid(paint.Dc(), body, RGB(255, 255, 255));
  FrameSolid(paint.Dc(), body, RGB(160, 160, 160));
  for (int i = 0; i < static_cast<int>(s->texts.size()); ++i) {
    RECT r = TabRect(hwnd, s, i);
    if (i == s->current) r.bottom += 1;
    FillSolid(paint.Dc(), r, i == s->current ? RGB(255, 255, 255) : RGB(240, 240, 240));
    FrameSolid(paint.Dc(), r, RGB(160, 160, 160));
    // A narrowed tab cuts its text at its own edges rather than writing over
    // its neighbours.
    DrawLabel(paint.Dc(), s->texts[i], r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, RGB(0, 0, 0));
    // The keyboard's place: a frame inside the current tab while the strip
    // has the focus.
    if (i == s->current && GetFocus() == hwnd) FrameSolid(paint.Dc(), RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, RGB(0, 0, 0));
  }
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TabState* s = StateOf<TabState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const int count = static_cast<int>(s->texts.size());
  switch (msg) {
    case TCM_GETITEMCOUNT:
      return count;
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (item == nullptr) return -1;
      const int at = std::clamp(static_cast<int>(wParam), 0, count);
      std::u16string text = (item->mask & TCIF_TEXT) && item->pszText != nullptr ? std::u16string(item->pszText) : u"";
      s->texts.insert(s->texts.begin() + at, std::move(text));
      s->widths.clear();
      s->params.insert(s->params.begin() + at, (item->mask & TCIF_PARAM) ? item->lParam : 0);
      if (s->current >= at) ++s->current;
      if (s->current < 0) s->current = 0;
      Dirty(s);
      return at;
    }
    case TCM_DELETEITEM: {
      const int at = static_cast<int>(wParam);
      if (at < 0 || at >= count) return FALSE;
      s->texts.erase(s->texts.begin() + at);
      s->widths.clear();
      s->params.erase(s->params.begin() + at);
      if (s->current >= static_cast<int>(s->texts.size())) s->current = static_cast<int>(s->texts.size()) - 1;
      Dirty(s);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->texts.clear();
      s->widths.clear();
      s->params.clear();
      s->current = -1;
      Dirty(s);
      return TRUE;
    case TCM_GETITEMRECT: {
      const int at = static_cast<int>(wParam);
      if (at < 0 || at >= count || lParam == 0) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = TabRect(hwnd, s, at);
      return TRUE;
    }
    case TCM_GETCURSEL:
      return s->current;
    case TCM_GETROWCOUNT:
      return RowCount(hwnd, s);
    case TCM_SETCURSEL: {
      const int at = static_cast<int>(wParam);
      if (at < 0 || at >= count) return -1;
      const int old = s->current;
      s->current = at;
      Dirty(s);
      return old;
    }
    case TCM_GETITEMW: {
      const int at = static_cast<int>(wParam);
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (at < 0 || at >= count || item == nullptr) return FALSE;
      if ((item->mask & TCIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
        const size_t n = std::min(s->texts[at].size(), static_cast<size_t>(item->cchTextMax - 1));
        std::copy_n(s->texts[at].data(), n, item->pszText);
        item->pszText[n] = 0;
      }
      if (item->mask & TCIF_PARAM) item->lParam = s->params[at];
      return TRUE;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      // Left and Right move to the tab beside the current one, asking the
      // parent first as a click does.
      if (wParam != VK_LEFT && wParam != VK_RIGHT) return 0;
      const int to = s->current + (wParam == VK_RIGHT ? 1 : -1);
      if (to < 0 || to >= count) return 0;
      NMHDR nm{};
      if (SendNotify(hwnd, &nm, TCN_SELCHANGING) != 0) return 0;
      TabState* again = StateOf<TabState>(hwnd);
      if (again == nullptr || to >= static_cast<int>(again->texts.size())) return 0;
      again->current = to;
      Dirty(again);
      NMHDR changed{};
      SendNotify(hwnd, &changed, TCN_SELCHANGE);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Dirty(s);
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      for (int i = 0; i < count; ++i) {
        const RECT r = TabRect(hwnd, s, i);
        if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
        if (i == s->current) return 0;
        NMHDR nm{};
        if (SendNotify(hwnd, &nm, TCN_SELCHANGING) != 0) return 0;
        TabState* again = StateOf<TabState>(hwnd);
        if (again == nullptr || i >= static_cast<int>(again->texts.size())) return 0;
        again->current = i;
        Dirty(again);
        NMHDR changed{};
        SendNotify(hwnd, &changed, TCN_SELCHANGE);
        return 0;
      }
      return 0;
    }
    case WM_PAINT:
      PaintTabs(hwnd, s);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::string DescribeTabs(HWND hwnd) {
  TabState* s = StateOf<TabState>(hwnd);
  if (s == nullptr || s->texts.empty()) return {};
  std::vector<bool> chosen(s->texts.size(), false);
  if (s->current >= 0) chosen[static_cast<size_t>(s->current)] = true;
  return "sel=" + std::to_string(s->current) + " " + DumpItems(s->texts, chosen);
}

[[maybe_unused]] const bool kTabRegistered = [] {
  RegisterSystemClass(WC_TABCONTROLW, &TabProc, 0, 0);
  RegisterTreeDescriber(WC_TABCONTROLW, &DescribeTabs);
  return true;
}();

}  // namespace
}  // namespace qvplat::user
