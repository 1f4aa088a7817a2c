// A window's own scroll bars (WS_HSCROLL, WS_VSCROLL): the range, page and
// position each keeps, shown while the range is larger than the page (as the
// platform shows them), in the frame between the borders and the client
// area. A press on a bar scrolls by a line (the arrows) or a page (the shaft)
// through WM_VSCROLL or WM_HSCROLL to the window, which moves its view and
// sets the position back. The bars are drawn with the window (GDI's window
// DCs draw them at BeginPaint).
#include <algorithm>

#include "platform/user/user_internal.h"
#include "platform/winerror.h"
#include "platform/wingdi.h"

namespace qvplat::user {
namespace {

bool IsOwnScrollBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// The largest position the page allows: the page's first unit shows the last.
int ScrollMaxPosition(const Window::ScrollBarData& b) {
  const int page = std::max(0, b.page);
  return std::max(b.min, page > 0 ? b.max - page + 1 : b.max);
}

bool ScrollBarNeeded(const Window::ScrollBarData& b) {
  const long long units = static_cast<long long>(b.max) - b.min + 1;
  return b.page > 0 ? units > b.page : b.max > b.min;
}

// The bar's rectangle in screen coordinates, or an empty one when hidden.
RECT OwnScrollBarRect(HWND hwnd, int bar) {
  WindowPtr w = FindQuiet(hwnd);
  if (!w || !w->scroll[bar].shown) return RECT{0, 0, 0, 0};
  RECT c{};
  GetClientRect(hwnd, &c);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  if (bar == SB_VERT) return RECT{o.x + c.right, o.y, o.x + c.right + GetSystemMetrics(SM_CXVSCROLL), o.y + c.bottom};
  return RECT{o.x, o.y + c.bottom, o.x + c.right, o.y + c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

}  // namespace

void ShowWindowScrollBars(HWND hwnd, int bar, bool show) {
  if (bar == SB_BOTH) {
    ShowWindowScrollBars(hwnd, SB_HORZ, show);
    ShowWindowScrollBars(hwnd, SB_VERT, show);
    return;
  }
  if (!IsOwnScrollBar(bar)) return;
  WindowPtr w = FindQuiet(hwnd);
  if (!w) return;
  RECT before{}, after{};
  GetClientRect(hwnd, &before);
  {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    Window::ScrollBarData& b = w->scroll[bar];
    if (b.shown == show) return;
    b.shown = show;
    const DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    w->style = show ? (w->style | flag) : (w->style & ~flag);
    w->frame = FrameOfStyle(w->style, w->exStyle, (w->style & WS_CHILD) != 0, w->scroll[SB_HORZ].shown,
                            w->scroll[SB_VERT].shown);
  }
  GetClientRect(hwnd, &after);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (after.right != before.right || after.bottom != before.bottom) {
    SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(after.right, after.bottom));
  }
}

bool ScrollBarShown(HWND hwnd, int bar) {
  if (!IsOwnScrollBar(bar)) return false;
  WindowPtr w = FindQuiet(hwnd);
  if (!w) return false;
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  return w->scroll[bar].shown;
}

void KeepScrollStylesWithoutBars(HWND hwnd) {
  WindowPtr w = FindQuiet(hwnd);
  if (!w) return;
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  w->scroll[SB_HORZ].shown = w->scroll[SB_VERT].shown = false;
  w->frame = FrameOfStyle(w->style, w->exStyle, (w->style & WS_CHILD) != 0, false, false);
}

LRESULT ScrollBarHit(HWND hwnd, POINT screen) {
  for (int bar : {SB_VERT, SB_HORZ}) {
    const RECT r = OwnScrollBarRect(hwnd, bar);
    if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) {
      return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
    }
  }
  return HTNOWHERE;
}

void PressScrollBar(HWND hwnd, LRESULT hit, POINT screen) {
  const int bar = hit == HTVSCROLL ? SB_VERT : hit == HTHSCROLL ? SB_HORZ : -1;
  if (bar < 0) return;
  WindowPtr w = FindQuiet(hwnd);
  if (!w || !w->scroll[bar].shown || w->scroll[bar].disabled || !IsWindowEnabled(hwnd)) return;
  const RECT r = OwnScrollBarRect(hwnd, bar);
  const bool vertical = bar == SB_VERT;
  const int arrow = vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
  const int start = vertical ? r.top : r.left, end = vertical ? r.bottom : r.right;
  const int at = vertical ? screen.y : screen.x;
  int code = -1;
  if (at < start + arrow) {
    code = SB_LINEUP;
  } else if (at >= end - arrow) {
    code = SB_LINEDOWN;
  } else {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &si);
    const int shaft = std::max(1, end - start - 2 * arrow);
    const long long units = std::max<long long>(1, static_cast<long long>(si.nMax) - si.nMin + 1);
    const int thumb = std::max(arrow / 2, static_cast<int>(shaft * std::min<long long>(units, si.nPage) / units));
    const int travel = std::max(1, shaft - thumb);
    const int range = std::max(1, ScrollMaxPosition(w->scroll[bar]) - si.nMin);
    const int thumbStart = start + arrow + static_cast<int>(static_cast<long long>(travel) * (si.nPos - si.nMin) / range);
    if (at < thumbStart) code = SB_PAGEUP;
    else if (at >= thumbStart + thumb) code = SB_PAGEDOWN;
  }
  if (code < 0) return;  // the thumb: dragging it is not provided
  const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(hwnd, msg, MAKEWPARAM(code, 0), 0);
  if (IsWindow(hwnd)) SendMessageW(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

}  // namespace qvplat::user

using qvplat::user::FindQuiet;
using qvplat::user::Window;
using qvplat::user::WindowPtr;

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
  WindowPtr w = qvplat::user::Find(hwnd);
  if (!w) return 0;
  if (lpsi == nullptr || (lpsi->cbSize != sizeof(SCROLLINFO) && lpsi->cbSize != sizeof(SCROLLINFO) - sizeof(int)) ||
      !qvplat::user::IsOwnScrollBar(nBar)) {
    // SB_CTL: there is no scroll-bar control class.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool show = false;
  int pos = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(qvplat::user::TableLock());
    Window::ScrollBarData& b = w->scroll[nBar];
    if (lpsi->fMask & SIF_RANGE) {
      b.min = lpsi->nMin;
      b.max = std::max(lpsi->nMin, lpsi->nMax);
    }
    if (lpsi->fMask & SIF_PAGE) b.page = static_cast<int>(std::min<UINT>(lpsi->nPage, 0x7FFFFFFF));
    const long long units = static_cast<long long>(b.max) - b.min + 1;
    b.page = static_cast<int>(std::min<long long>(b.page, units));
    if (lpsi->fMask & SIF_POS) b.pos = lpsi->nPos;
    b.pos = std::clamp(b.pos, b.min, qvplat::user::ScrollMaxPosition(b));
    b.track = b.pos;
    const bool needed = qvplat::user::ScrollBarNeeded(b);
    show = needed || (lpsi->fMask & SIF_DISABLENOSCROLL) != 0;
    b.disabled = !needed;
    pos = b.pos;
  }
  qvplat::user::ShowWindowScrollBars(hwnd, nBar, show);
  if (redraw && IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  WindowPtr w = qvplat::user::Find(hwnd);
  if (!w) return FALSE;
  if (lpsi == nullptr || !qvplat::user::IsOwnScrollBar(nBar) ||
      (lpsi->cbSize != sizeof(SCROLLINFO) && lpsi->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> guard(qvplat::user::TableLock());
  const Window::ScrollBarData& b = w->scroll[nBar];
  if (lpsi->fMask & SIF_RANGE) {
    lpsi->nMin = b.min;
    lpsi->nMax = b.max;
  }
  if (lpsi->fMask & SIF_PAGE) lpsi->nPage = static_cast<UINT>(b.page);
  if (lpsi->fMask & SIF_POS) lpsi->nPos = b.pos;
  if ((lpsi->fMask & SIF_TRACKPOS) && lpsi->cbSize == sizeof(SCROLLINFO)) lpsi->nTrackPos = b.track;
  return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hWnd, nBar, &si)) return 0;
  const int before = si.nPos;
  si.fMask = SIF_POS;
  si.nPos = nPos;
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return before;
}

int GetScrollPos(HWND hWnd, int nBar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  if (static_cast<long long>(nMaxPos) - nMinPos > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  if (!qvplat::user::Find(hWnd) || !qvplat::user::IsOwnScrollBar(nBar)) return FALSE;
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (lpMinPos == nullptr || lpMaxPos == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!GetScrollInfo(hWnd, nBar, &si)) return FALSE;
  *lpMinPos = si.nMin;
  *lpMaxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
  if (!qvplat::user::Find(hWnd)) return FALSE;
  if (wBar != SB_HORZ && wBar != SB_VERT && wBar != SB_BOTH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  qvplat::user::ShowWindowScrollBars(hWnd, wBar, bShow != FALSE);
  return TRUE;
}
