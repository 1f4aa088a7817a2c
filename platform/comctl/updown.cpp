// The up-down control ("msctls_updown32"): a position in a range, moved by
// its arrows. Each press asks the parent first with UDN_DELTAPOS, whose
// non-zero answer blocks the move; a move then reaches the buddy's text
// (UDS_SETBUDDYINT) and the parent (WM_VSCROLL or WM_HSCROLL with
// SB_THUMBPOSITION, and SB_ENDSCROLL on release). The default range is 100
// down to 0, so the up arrow lowers the position until a range is set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/comctl/comctl_internal.h"

namespace qvplat::user {
namespace {

// Keeps each up-down window's range, position, number base and buddy, and answers the window's
// messages. UpDownProc takes the messages; arrow presses and arrow keys go to Step, which reads
// the buddy's text, asks the parent, moves the position, writes it back to the buddy and then
// tells the parent. Under UDS_SETBUDDYINT, setting a position, base or buddy rewrites the buddy's
// text, and getting the position reads that text first. The lower end may be greater than the
// upper, so each range check sorts the two ends first. The window class registers itself during
// static initialisation.
struct UpDownState : ControlState {
  int lower = 100;  // UDM_SETRANGE's nLower
  int upper = 0;    // UDM_SETRANGE's nUpper
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  bool pressed = false;
};

bool Horizontal(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_HORZ) != 0; }

// Does nothing without a buddy or UDS_SETBUDDYINT, so callers need not check either. Base 16 shows
// the position's bits as unsigned: -1 becomes 0xFFFFFFFF, which with its terminator still fits the
// buffer.
void ShowInBuddy(HWND hwnd, UpDownState* s) {
  if (s->buddy == nullptr || !(GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_SETBUDDYINT)) return;
  std::u16string text;
  if (s->base == 16) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(s->pos));
    for (const char* p = buffer; *p; ++p) text += static_cast<char16_t>(*p);
  } else {
    const std::string digits = std::to_string(std::abs(s->pos));
    std::string grouped;
    const bool group = !(GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_NOTHOUSANDS);
    for (size_t i = 0; i < digits.size(); ++i) {
      // A comma goes before a digit when the digits left, this one included, are a multiple of
      // three: 1234567 gets one at i = 1 (six left) and at i = 4 (three left), giving 1,234,567.
      // The i > 0 test keeps 123456 from starting with a comma.
      if (group && i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    // The sign joins after the grouping so that it is not counted as a digit.
    if (s->pos < 0) grouped = "-" + grouped;
    for (char c : grouped) text += static_cast<char16_t>(c);
  }
  SetWindowTextW(s->buddy, text.c_str());
}

// The position the buddy's text gives, when it is a number in the range.
void ReadBuddy(HWND hwnd, UpDownState* s) {
  // The position stays as it was when the text has no digit, holds a foreign character or gives a
  // number outside the range. Commas and spaces are skipped, so the 1,234 that ShowInBuddy writes
  // reads back as 1234.
  if (s->buddy == nullptr || !(GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_SETBUDDYINT)) return;
  WCHAR text[64] = {};
  GetWindowTextW(s->buddy, text, 64);
  long value = 0;
  bool any = false, negative = false;
  for (const WCHAR* p = text; *p; ++p) {
    // A minus counts before the first digit; in "12-3" it falls through to the last branch and
    // ends the read.
    if (*p == u'-' && !any) negative = true;
    else if (*p >= u'0' && *p <= u'9') {
      value = value * 10 + (*p - u'0');
      any = true;
      if (value > 0x7FFFFFFF) return;
    } else if (*p != u',' && *p != u' ') {
      return;
    }
  }
  if (!any) return;
  const int v = static_cast<int>(negative ? -value : value);
  if (v >= std::min(s->lower, s->upper) && v <= std::max(s->lower, s->upper)) s->pos = v;
}

// Starts from what the buddy shows now, so a number typed there is stepped from, not overwritten
// by the old position.
void Step(HWND hwnd, UpDownState* s, bool up) {
  ReadBuddy(hwnd, s);
  int delta = up ? 1 : -1;
  if (s->lower > s->upper) delta = -delta;  // an upside-down range
  NMUPDOWN nm{};
  nm.iPos = s->pos;
  nm.iDelta = delta;
  // The parent's handler may destroy this window, and the state must not be used after that.
  if (SendNotify(hwnd, &nm.hdr, UDN_DELTAPOS) != 0 || !IsWindow(hwnd)) return;  // blocked
  // The parent may have changed iDelta in the structure, to step by 10 for example.
  delta = nm.iDelta;
  const int low = std::min(s->lower, s->upper), high = std::max(s->lower, s->upper);
  // The sum is taken in 64 bits because a position near the int limit plus the parent's delta
  // could overflow an int. Past an end, UDS_WRAP jumps to the other end; otherwise the position
  // stops there.
  long long next = static_cast<long long>(s->pos) + delta;
  if (next > high) next = (GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_WRAP) ? low : high;
  if (next < low) next = (GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_WRAP) ? high : low;
  // At an end without wrapping nothing moves, so the parent gets no scroll message.
  if (next == s->pos) return;
  s->pos = static_cast<int>(next);
  ShowInBuddy(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  // The message carries just the low 16 bits of the position; a parent with a wider range has to
  // ask with UDM_GETPOS32.
  SendMessageW(GetParent(hwnd), Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s->pos)),
               reinterpret_cast<LPARAM>(hwnd));
}

void AttachBuddy(HWND hwnd, UpDownState* s, HWND buddy) {
  // The property is removed from the old buddy only while it still names this control, since
  // another up-down may have claimed that buddy since.
  if (s->buddy != nullptr && IsWindow(s->buddy) && GetPropW(s->buddy, kUpDownOfBuddyProp) == hwnd)
    RemovePropW(s->buddy, kUpDownOfBuddyProp);
  s->buddy = buddy;
  if (buddy == nullptr) return;
  SetPropW(buddy, kUpDownOfBuddyProp, hwnd);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    RECT b{};
    GetWindowRect(buddy, &b);
    POINT tl{b.left, b.top};
    // SetWindowPos takes a child's place in its parent's client coordinates, so the buddy's screen
    // corner is converted first.
    ScreenToClient(GetParent(hwnd), &tl);
    RECT me{};
    GetWindowRect(hwnd, &me);
    const int width = me.right - me.left;
    const int height = b.bottom - b.top;
    // The control takes its width out of the buddy's: a buddy 100 wide beside a control 16 wide
    // shrinks to 84, and with UDS_ALIGNRIGHT the control starts at 84. A buddy narrower than the
    // control ends at width 0, not below.
    const int buddyWidth = std::max<int>(0, b.right - b.left - width);
    if (style & UDS_ALIGNRIGHT) {
      SetWindowPos(buddy, nullptr, tl.x, tl.y, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hwnd, nullptr, tl.x + buddyWidth, tl.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(buddy, nullptr, tl.x + width, tl.y, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hwnd, nullptr, tl.x, tl.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ShowInBuddy(hwnd, s);
}

void Paint(HWND hwnd) {
  ControlPaint paint(hwnd);
  HDC dc = paint.Dc();
  const RECT c = paint.Client();
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const COLORREF arrow = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  FillSolid(dc, c, GetSysColor(COLOR_3DFACE));
  if (Horizontal(hwnd)) {
    const int mid = c.right / 2;
    FrameSolid(dc, RECT{0, 0, mid, c.bottom}, GetSysColor(COLOR_3DSHADOW));
    FrameSolid(dc, RECT{mid, 0, c.right, c.bottom}, GetSysColor(COLOR_3DSHADOW));
    DrawArrow(dc, RECT{0, 0, mid, c.bottom}, true, arrow);
    DrawArrow(dc, RECT{mid, 0, c.right, c.bottom}, false, arrow);
  } else {
    const int mid = c.bottom / 2;
    FrameSolid(dc, RECT{0, 0, c.right, mid}, GetSysColor(COLOR_3DSHADOW));
    FrameSolid(dc, RECT{0, mid, c.right, c.bottom}, GetSysColor(COLOR_3DSHADOW));
    DrawArrow(dc, RECT{0, 0, c.right, mid}, true, arrow);
    DrawArrow(dc, RECT{0, mid, c.right, c.bottom}, false, arrow);
  }
}

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  UpDownState* s = StateOf<UpDownState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      if (GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_AUTOBUDDY) AttachBuddy(hwnd, s, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE:
      s->upper = static_cast<short>(LOWORD(lParam));
      s->lower = static_cast<short>(HIWORD(lParam));
      // A position outside the new range moves to its nearest end. The buddy's text is not
      // rewritten here.
      s->pos = std::clamp(s->pos, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
      return 0;
    case UDM_SETRANGE32:
      s->lower = static_cast<int>(wParam);
      s->upper = static_cast<int>(lParam);
      s->pos = std::clamp(s->pos, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = s->lower;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = s->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = s->pos;
      const int want = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
      s->pos = std::clamp(want, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
      ShowInBuddy(hwnd, s);
      // The answer is the position held before, without reading the buddy.
      return old;
    }
    case UDM_GETPOS: {
      ReadBuddy(hwnd, s);
      return MAKELONG(static_cast<WORD>(s->pos), 0);
    }
    case UDM_GETPOS32:
      ReadBuddy(hwnd, s);
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return s->pos;
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      AttachBuddy(hwnd, s, reinterpret_cast<HWND>(wParam));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      const int old = s->base;
      s->base = static_cast<int>(wParam);
      ShowInBuddy(hwnd, s);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
    case WM_LBUTTONDOWN: {
      RECT c{};
      GetClientRect(hwnd, &c);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The same halves as Paint draws: with a height of 21, rows 0 to 9 are up and 10 to 20 are
      // down. In a horizontal control the right half is up.
      const bool up = Horizontal(hwnd) ? p.x >= c.right / 2 : p.y < c.bottom / 2;
      s->pressed = true;
      SetCapture(hwnd);
      Step(hwnd, s, up);
      return 0;
    }
    case WM_LBUTTONUP:
      if (!s->pressed) return 0;
      // Cleared before the capture goes, because ReleaseCapture sends WM_CAPTURECHANGED to this
      // window.
      s->pressed = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      SendMessageW(GetParent(hwnd), Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->pos)),
                   reinterpret_cast<LPARAM>(hwnd));
      return 0;
    case WM_KEYDOWN:
      if (GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_ARROWKEYS) {
        if (wParam == VK_UP || wParam == VK_RIGHT) Step(hwnd, s, true);
        if (wParam == VK_DOWN || wParam == VK_LEFT) Step(hwnd, s, false);
      }
      return 0;
    case WM_CAPTURECHANGED:
      s->pressed = false;
      return 0;
    default:
      if (ControlBasics(hwnd, msg, FocusNotice::kNone, [&] { Paint(hwnd); })) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::string DescribeUpDown(HWND hwnd) {
  int low = 0, high = 0;
  // The ends come as lower and upper, not sorted, so a control with the default range prints
  // range=100..0.
  SendMessageW(hwnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  const auto pos = static_cast<int>(SendMessageW(hwnd, UDM_GETPOS32, 0, 0));
  std::string out = "pos=" + std::to_string(pos) + " range=" + std::to_string(low) + ".." + std::to_string(high);
  if (auto buddy = reinterpret_cast<HWND>(SendMessageW(hwnd, UDM_GETBUDDY, 0, 0))) {
    out += " buddy=#" + std::to_string(GetDlgCtrlID(buddy));
  }
  return out;
}

[[maybe_unused]] const bool kUpDownRegistered = [] {
  RegisterSystemClass(UPDOWN_CLASSW, &UpDownProc, 0, 0);
  RegisterTreeDescriber(UPDOWN_CLASSW, &DescribeUpDown);
  return true;
}();

}  // namespace
}  // namespace qvplat::user
