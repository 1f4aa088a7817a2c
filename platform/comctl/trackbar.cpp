// The trackbar ("msctls_trackbar32"): a thumb on a channel between a minimum
// and a maximum, with ticks. The user moves it with the mouse (TB_THUMBTRACK
// while dragging, TB_THUMBPOSITION on release) or the keys (TB_LINEUP,
// TB_LINEDOWN, TB_PAGEUP, TB_PAGEDOWN, TB_TOP, TB_BOTTOM); every move ends
// with TB_ENDTRACK. They reach the parent as WM_HSCROLL (WM_VSCROLL for
// TBS_VERT). A range whose minimum lies above its maximum is refused.
#include <algorithm>

#include "platform/comctl/comctl_internal.h"

namespace qvplat::user {
namespace {

// Odd on purpose: ThumbRect takes 5 pixels on each side of the centre pixel, so a thumb at pixel
// 58 covers 53 up to, but not including, 64.
constexpr int kThumbWidth = 11;
constexpr int kChannelMargin = 8;

// The range messages keep min <= max and pos within both, which std::clamp and the scaling below
// rely on. The ticks stay in ascending order.
struct TrackbarState : ControlState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  int frequency = 1;
  std::vector<int> ticks;
  bool dragging = false;
};

bool Vertical(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & TBS_VERT) != 0; }

// The channel's extent along the trackbar, in pixels.
void ChannelSpan(HWND hwnd, int* from, int* to) {
  RECT c{};
  GetClientRect(hwnd, &c);
  // A client rectangle starts at 0, so its right or bottom is the length. The span is kept at
  // least one pixel long, even in a tiny window, because PosOf divides by it: a length of 10 gives
  // 8..9.
  const int length = Vertical(hwnd) ? c.bottom : c.right;
  *from = kChannelMargin;
  *to = std::max(*from + 1, length - kChannelMargin);
}

// Scales a position to the channel, rounded to the nearest pixel. With a channel of 8..208 and a
// range of 0..3, position 1 gives (1 * 200 + 1) / 3 = 67, so pixel 75.
int PixelOf(HWND hwnd, const TrackbarState* s, int pos) {
  int from = 0, to = 0;
  ChannelSpan(hwnd, &from, &to);
  // A range of a single value would divide by zero below; its thumb stands at the channel's start.
  if (s->max <= s->min) return from;
  return from + static_cast<int>((static_cast<long long>(pos - s->min) * (to - from) + (s->max - s->min) / 2) / (s->max - s->min));
}

// The inverse of PixelOf, also rounded to the nearest: in that channel of 8..208 with range 0..3,
// pixel 75 gives (67 * 3 + 100) / 200 = 1. Pixels beyond the channel are clamped first, so a drag
// past an end yields the minimum or maximum.
int PosOf(HWND hwnd, const TrackbarState* s, int pixel) {
  int from = 0, to = 0;
  ChannelSpan(hwnd, &from, &to);
  pixel = std::clamp(pixel, from, to);
  if (to == from) return s->min;
  return s->min + static_cast<int>((static_cast<long long>(pixel - from) * (s->max - s->min) + (to - from) / 2) / (to - from));
}

// The position travels in the high word of wParam, so just its low 16 bits arrive: 70000 is sent
// as 4464. A parent with a larger range has to ask with TBM_GETPOS. The other codes carry 0.
void Tell(HWND hwnd, const TrackbarState* s, int code) {
  const WORD pos = code == TB_THUMBPOSITION || code == TB_THUMBTRACK ? static_cast<WORD>(s->pos) : 0;
  SendMessageW(GetParent(hwnd), Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), pos),
               reinterpret_cast<LPARAM>(hwnd));
}

// Returns true when the clamped position differs from the old one; callers use that to decide
// whether the parent hears of the move.
bool MoveTo(HWND hwnd, TrackbarState* s, int pos) {
  pos = std::clamp(pos, s->min, s->max);
  if (pos == s->pos) return false;
  s->pos = pos;
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

// Centred on the position's pixel along the channel. The horizontal thumb ends 8 pixels above the
// bottom, leaving room for the ticks Paint draws 2 to 5 pixels below it.
RECT ThumbRect(HWND hwnd, const TrackbarState* s) {
  RECT c{};
  GetClientRect(hwnd, &c);
  const int at = PixelOf(hwnd, s, s->pos);
  if (Vertical(hwnd)) return RECT{2, at - kThumbWidth / 2, c.right - 2, at + kThumbWidth / 2 + 1};
  return RECT{at - kThumbWidth / 2, 2, at + kThumbWidth / 2 + 1, std::max<LONG>(c.bottom - 8, 10)};
}

// The 2 stands for the ticks at the minimum and maximum, which are counted here and added in Paint
// rather than stored by RebuildAutoTicks.
int TickCount(HWND hwnd, const TrackbarState* s) {
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & TBS_NOTICKS) return 0;
  return static_cast<int>(s->ticks.size()) + 2;
}

// Must run after a change of range or frequency. With TBS_AUTOTICKS it replaces the whole list,
// ticks set by TBM_SETTIC included; without the style the list is left alone.
void RebuildAutoTicks(HWND hwnd, TrackbarState* s) {
  if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & TBS_AUTOTICKS)) return;
  s->ticks.clear();
  if (s->frequency <= 0) return;
  // Range 0..100 with frequency 20 gives 20, 40, 60 and 80; both ends are left out. The counter is
  // 64 bits wide so that a step past a maximum near the int limit cannot overflow.
  for (long long t = static_cast<long long>(s->min) + s->frequency; t < s->max; t += s->frequency) s->ticks.push_back(static_cast<int>(t));
}

void Paint(HWND hwnd, TrackbarState* s) {
  ControlPaint paint(hwnd);
  HDC dc = paint.Dc();
  const RECT c = paint.Client();
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  FillSolid(dc, c, GetSysColor(COLOR_3DFACE));
  int from = 0, to = 0;
  ChannelSpan(hwnd, &from, &to);
  const RECT thumb = ThumbRect(hwnd, s);
  if (Vertical(hwnd)) {
    const int mid = (thumb.left + thumb.right) / 2;
    FrameSolid(dc, RECT{mid - 2, from, mid + 2, to + 1}, GetSysColor(COLOR_3DSHADOW));
  } else {
    const int mid = (thumb.top + thumb.bottom) / 2;
    FrameSolid(dc, RECT{from, mid - 2, to + 1, mid + 2}, GetSysColor(COLOR_3DSHADOW));
    if (TickCount(hwnd, s) > 0) {
      // A copy, so that adding the two ends does not change the stored ticks.
      std::vector<int> all = s->ticks;
      all.push_back(s->min);
      all.push_back(s->max);
      for (int t : all) {
        const int x = PixelOf(hwnd, s, t);
        FillSolid(dc, RECT{x, thumb.bottom + 2, x + 1, thumb.bottom + 5}, GetSysColor(COLOR_BTNTEXT));
      }
    }
  }
  // Drawn last, so that the thumb covers the channel.
  if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & TBS_NOTHUMB)) {
    FillSolid(dc, thumb, GetSysColor(enabled ? (s->dragging ? COLOR_3DSHADOW : COLOR_HIGHLIGHT) : COLOR_3DSHADOW));
    FrameSolid(dc, thumb, GetSysColor(COLOR_3DDKSHADOW));
  }
}

LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TrackbarState* s = StateOf<TrackbarState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      RebuildAutoTicks(hwnd, s);
      return 0;
    case TBM_GETPOS:
      return s->pos;
    case TBM_GETRANGEMIN:
      return s->min;
    case TBM_GETRANGEMAX:
      return s->max;
    case TBM_SETPOS:
    case TBM_SETPOSNOTIFY:
      // MoveTo has to come first in the condition: TBM_SETPOS must move the thumb too, though it
      // tells the parent nothing.
      if (MoveTo(hwnd, s, static_cast<int>(lParam)) && msg == TBM_SETPOSNOTIFY) Tell(hwnd, s, TB_THUMBPOSITION);
      return 0;
    case TBM_SETRANGE: {
      // The casts to short keep the sign, so a low word of 0xFFF6 is -10.
      const int low = static_cast<short>(LOWORD(lParam)), high = static_cast<short>(HIWORD(lParam));
      if (low > high) return 0;  // refused: nothing changes
      s->min = low;
      s->max = high;
      s->pos = std::clamp(s->pos, s->min, s->max);
      RebuildAutoTicks(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case TBM_SETRANGEMIN:
      // Each end is checked against the other as it stands now. To go from 0..100 to 200..300, the
      // maximum must be raised first, or the new minimum is refused.
      if (static_cast<int>(lParam) > s->max) return 0;
      s->min = static_cast<int>(lParam);
      s->pos = std::clamp(s->pos, s->min, s->max);
      RebuildAutoTicks(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMAX:
      if (static_cast<int>(lParam) < s->min) return 0;
      s->max = static_cast<int>(lParam);
      s->pos = std::clamp(s->pos, s->min, s->max);
      RebuildAutoTicks(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETTIC: {
      const int t = static_cast<int>(lParam);
      if (t < s->min || t > s->max) return FALSE;
      // A tick that is there already is not added twice, but still reports success.
      if (std::find(s->ticks.begin(), s->ticks.end(), t) == s->ticks.end()) s->ticks.push_back(t);
      std::sort(s->ticks.begin(), s->ticks.end());
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TBM_GETTIC:
      // The index counts stored ticks, without the two ends that TBM_GETNUMTICS adds.
      if (static_cast<int>(wParam) < 0 || wParam >= s->ticks.size()) return -1;
      return s->ticks[wParam];
    case TBM_CLEARTICS:
      s->ticks.clear();
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETNUMTICS:
      return TickCount(hwnd, s);
    case TBM_SETTICFREQ:
      s->frequency = static_cast<int>(wParam);
      RebuildAutoTicks(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: {
      const int old = s->page;
      // -1 asks for the default, a fifth of the range but at least 1: 20 for 0..100, and 1 for
      // 0..3.
      s->page = static_cast<int>(lParam) == -1 ? std::max(1, (s->max - s->min) / 5) : static_cast<int>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return s->page;
    case TBM_SETLINESIZE: {
      const int old = s->line;
      s->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return s->line;
    case TBM_GETTHUMBRECT:
      if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = ThumbRect(hwnd, s);
      return 0;
    case TBM_GETCHANNELRECT: {
      if (lParam == 0) return 0;
      int from = 0, to = 0;
      ChannelSpan(hwnd, &from, &to);
      // Across the trackbar the channel reports the thumb's extent, along it the span of
      // ChannelSpan.
      const RECT t = ThumbRect(hwnd, s);
      *reinterpret_cast<RECT*>(lParam) = Vertical(hwnd) ? RECT{t.left, from, t.right, to} : RECT{from, t.top, to, t.bottom};
      return 0;
    }
    case WM_GETDLGCODE:
      // Keeps the dialog's keyboard handling from using the arrow keys to move between controls.
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const RECT t = ThumbRect(hwnd, s);
      if (p.x >= t.left && p.x < t.right && p.y >= t.top && p.y < t.bottom) {
        s->dragging = true;
        // With the capture, moves and the release still arrive when the mouse leaves the window.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      // A press beside the thumb moves it a page that way.
      const int at = Vertical(hwnd) ? p.y : p.x;
      // Compared with the thumb's centre, since a press above or below a horizontal thumb also
      // comes here.
      const bool before = at < PixelOf(hwnd, s, s->pos);
      MoveTo(hwnd, s, s->pos + (before ? -s->page : s->page));
      // Sent even when the thumb was at the end already and did not move, unlike the keys.
      Tell(hwnd, s, before ? TB_PAGEUP : TB_PAGEDOWN);
      Tell(hwnd, s, TB_ENDTRACK);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->dragging) {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (MoveTo(hwnd, s, PosOf(hwnd, s, Vertical(hwnd) ? p.y : p.x))) Tell(hwnd, s, TB_THUMBTRACK);
      }
      return 0;
    case WM_LBUTTONUP:
      if (!s->dragging) return 0;
      // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once,
      // which would otherwise send a TB_ENDTRACK of its own.
      s->dragging = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      Tell(hwnd, s, TB_THUMBPOSITION);
      Tell(hwnd, s, TB_ENDTRACK);
      return 0;
    case WM_CAPTURECHANGED:
      // The capture was taken away in mid-drag. The thumb stays where it got to, and the parent
      // gets TB_ENDTRACK without TB_THUMBPOSITION.
      if (s->dragging) {
        s->dragging = false;
        Tell(hwnd, s, TB_ENDTRACK);
      }
      return 0;
    case WM_KEYDOWN: {
      int code = -1;
      int to = s->pos;
      switch (wParam) {
        case VK_LEFT: case VK_UP: code = TB_LINEUP; to -= s->line; break;
        case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; to += s->line; break;
        case VK_PRIOR: code = TB_PAGEUP; to -= s->page; break;
        case VK_NEXT: code = TB_PAGEDOWN; to += s->page; break;
        case VK_HOME: code = TB_TOP; to = s->min; break;
        case VK_END: code = TB_BOTTOM; to = s->max; break;
        default: return 0;
      }
      // MoveTo clamps the target, so a page of 20 from 95 in 0..100 stops at 100. A key that moves
      // nothing sends no code here, but its release still sends TB_ENDTRACK.
      if (MoveTo(hwnd, s, to)) Tell(hwnd, s, code);
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END) {
        Tell(hwnd, s, TB_ENDTRACK);
      }
      return 0;
    default:
      if (ControlBasics(hwnd, msg, FocusNotice::kRepaint, [&] { Paint(hwnd, s); })) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::string DescribeTrackbar(HWND hwnd) {
  return "pos=" + std::to_string(SendMessageW(hwnd, TBM_GETPOS, 0, 0)) + " range=" +
         std::to_string(SendMessageW(hwnd, TBM_GETRANGEMIN, 0, 0)) + ".." +
         std::to_string(SendMessageW(hwnd, TBM_GETRANGEMAX, 0, 0));
}

// The variable exists for its initializer, which registers the class and its describer during
// static initialization.
[[maybe_unused]] const bool kTrackbarRegistered = [] {
  RegisterSystemClass(TRACKBAR_CLASSW, &TrackbarProc, 0, 0);
  RegisterTreeDescriber(TRACKBAR_CLASSW, &DescribeTrackbar);
  return true;
}();

}  // namespace

// The client point of a trackbar's thumb at `pos` (for the input driver).
POINT TrackbarPointOf(HWND hwnd, int pos) {
  TrackbarState* s = StateOf<TrackbarState>(hwnd);
  RECT c{};
  GetClientRect(hwnd, &c);
  if (s == nullptr) return POINT{0, 0};
  // Gives just the middle across the trackbar, which does not depend on the position; the point
  // along it comes from `pos`, clamped to the range.
  const RECT t = ThumbRect(hwnd, s);
  const int at = PixelOf(hwnd, s, std::clamp(pos, s->min, s->max));
  return Vertical(hwnd) ? POINT{(t.left + t.right) / 2, at} : POINT{at, (t.top + t.bottom) / 2};
}

}  // namespace qvplat::user
