// A window's own scroll bars (WS_HSCROLL, WS_VSCROLL): the range, page and
// position each keeps, shown while the range is larger than the page (as the
// platform shows them), in the frame between the borders and the client
// area. A press on a bar scrolls by a line (the arrows) or a page (the shaft)
// through WM_VSCROLL or WM_HSCROLL to the window, which moves its view and
// sets the position back; the thumb is dragged (SB_THUMBTRACK as it moves,
// SB_THUMBPOSITION where it is let go). The bars are drawn with the window (GDI's window
// DCs draw them at BeginPaint).
#include <algorithm>

#include "platform/commctrl.h"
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
    std::lock_guard<TableMutex> guard(TableLock());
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
  std::lock_guard<TableMutex> guard(TableLock());
  return w->scroll[bar].shown;
}

void KeepScrollStylesWithoutBars(HWND hwnd) {
  WindowPtr w = FindQuiet(hwnd);
  if (!w) return;
  std::lock_guard<TableMutex> guard(TableLock());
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

namespace {

// The parts of a bar along its length, in screen coordinates.
struct BarGeometry {
  int start = 0, end = 0, arrow = 0;
  int thumbStart = 0, thumb = 0, travel = 1;
  int min = 0, maxPos = 0;
};

BarGeometry GeometryOf(HWND hwnd, const Window& w, int bar) {
  BarGeometry g;
  const RECT r = OwnScrollBarRect(hwnd, bar);
  const bool vertical = bar == SB_VERT;
  g.arrow = vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
  g.start = vertical ? r.top : r.left;
  g.end = vertical ? r.bottom : r.right;
  std::lock_guard<TableMutex> guard(TableLock());
  const Window::ScrollBarData& b = w.scroll[bar];
  const int shaft = std::max(1, g.end - g.start - 2 * g.arrow);
  const long long units = std::max<long long>(1, static_cast<long long>(b.max) - b.min + 1);
  const long long page = b.page > 0 ? b.page : 0;
  g.thumb = std::max(g.arrow / 2, static_cast<int>(shaft * std::min<long long>(units, page) / units));
  g.travel = std::max(1, shaft - g.thumb);
  g.min = b.min;
  g.maxPos = ScrollMaxPosition(b);
  const int range = std::max(1, g.maxPos - g.min);
  g.thumbStart = g.start + g.arrow + static_cast<int>(static_cast<long long>(g.travel) * (b.pos - b.min) / range);
  return g;
}

// A thumb being dragged: the window holds the capture and the mouse
// messages go to the drag (as into the platform's own tracking loop) until
// the button comes up.
struct ThumbDrag {
  HWND hwnd = nullptr;
  int bar = SB_VERT;
  int grab = 0;  // pixels from the thumb's start to the point pressed
  int pos = 0;   // the position the thumb stands for now
};
thread_local ThumbDrag t_drag;

int DragPosition(const BarGeometry& g, int at) {
  const long long offset = static_cast<long long>(at) - t_drag.grab - (g.start + g.arrow);
  const long long range = static_cast<long long>(g.maxPos) - g.min;
  const long long pos = g.min + (offset * range + (offset >= 0 ? g.travel / 2 : -(g.travel / 2))) / g.travel;
  return static_cast<int>(std::clamp<long long>(pos, g.min, g.maxPos));
}

void SendScroll(HWND hwnd, int bar, int code, int pos) {
  const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(hwnd, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

void SetTrackPosition(HWND hwnd, int bar, int pos) {
  WindowPtr w = FindQuiet(hwnd);
  if (!w) return;
  std::lock_guard<TableMutex> guard(TableLock());
  w->scroll[bar].track = pos;
}

}  // namespace

void PressScrollBar(HWND hwnd, LRESULT hit, POINT screen) {
  const int bar = hit == HTVSCROLL ? SB_VERT : hit == HTHSCROLL ? SB_HORZ : -1;
  if (bar < 0) return;
  WindowPtr w = FindQuiet(hwnd);
  if (!w || !w->scroll[bar].shown || w->scroll[bar].disabled || !IsWindowEnabled(hwnd)) return;
  const BarGeometry g = GeometryOf(hwnd, *w, bar);
  const int at = bar == SB_VERT ? screen.y : screen.x;
  int code = -1;
  if (at < g.start + g.arrow) {
    code = SB_LINEUP;
  } else if (at >= g.end - g.arrow) {
    code = SB_LINEDOWN;
  } else if (at < g.thumbStart) {
    code = SB_PAGEUP;
  } else if (at >= g.thumbStart + g.thumb) {
    code = SB_PAGEDOWN;
  }
  if (code < 0) {
    // The thumb: it follows the mouse until the button comes up.
    t_drag = ThumbDrag{hwnd, bar, at - g.thumbStart, GetScrollPos(hwnd, bar)};
    SetTrackPosition(hwnd, bar, t_drag.pos);
    SetCapture(hwnd);
    return;
  }
  SendScroll(hwnd, bar, code, 0);
  if (IsWindow(hwnd)) SendScroll(hwnd, bar, SB_ENDSCROLL, 0);
}

bool DragScrollThumb(const MSG& m) {
  if (t_drag.hwnd == nullptr) return false;
  const HWND hwnd = t_drag.hwnd;
  WindowPtr w = FindQuiet(hwnd);
  if (!w || GetCapture() != hwnd) {
    // The capture went elsewhere (a modal window opened, the window is
    // gone): the drag ends where it stood.
    t_drag = ThumbDrag{};
    return false;
  }
  POINT screen{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  if (m.hwnd != nullptr) ClientToScreen(m.hwnd, &screen);
  const int bar = t_drag.bar;
  if (m.message == WM_MOUSEMOVE) {
    const int pos = DragPosition(GeometryOf(hwnd, *w, bar), bar == SB_VERT ? screen.y : screen.x);
    if (pos != t_drag.pos) {
      t_drag.pos = pos;
      SetTrackPosition(hwnd, bar, pos);
      SendScroll(hwnd, bar, SB_THUMBTRACK, pos);
    }
  } else if (m.message == WM_LBUTTONUP) {
    const int pos = t_drag.pos;
    t_drag = ThumbDrag{};
    ReleaseCapture();
    SendScroll(hwnd, bar, SB_THUMBPOSITION, pos);
    if (IsWindow(hwnd)) SendScroll(hwnd, bar, SB_ENDSCROLL, 0);
  }
  return true;  // no mouse message reaches a window while its thumb is dragged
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
    std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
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
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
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
