// The date-time picker ("SysDateTimePick32") without its calendar: a date
// and time shown in a format (the short date by default), changed by
// DTM_SETSYSTEMTIME or, by the user, with the Up and Down keys, which move
// the day and tell the parent DTN_DATETIMECHANGE. DTS_SHOWNONE allows no
// date at all (GDT_NONE).
#include <algorithm>
#include <cstdio>

#include "platform/comctl/comctl_internal.h"
#include "platform/winsys.h"

namespace qvplat::user {
namespace {

struct DateTimeState : ControlState {
  SYSTEMTIME time{};
  bool none = false;
  std::u16string format;  // empty: from the style
  bool hasMin = false, hasMax = false;
  SYSTEMTIME min{}, max{};
};

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

int DayOfWeek(int y, int m, int d) {
  static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
}

bool Valid(const SYSTEMTIME& t) {
  return t.wYear >= 1601 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
         t.wDay <= DaysIn(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

long long Order(const SYSTEMTIME& t) {
  return ((((static_cast<long long>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string Format(const SYSTEMTIME& t, const std::u16string& format) {
  static const char* const kMonths[12] = {"January", "February", "March", "April", "May", "June", "July",
                                          "August", "September", "October", "November", "December"};
  static const char* const kDaysOfWeek[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::u16string out;
  for (size_t i = 0; i < format.size();) {
    const char16_t c = format[i];
    if (c == u'\'') {
      const size_t end = format.find(u'\'', i + 1);
      out += format.substr(i + 1, (end == std::u16string::npos ? format.size() : end) - i - 1);
      i = end == std::u16string::npos ? format.size() : end + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    char buffer[32] = {};
    const int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    switch (c) {
      case u'd':
        if (run >= 4) std::snprintf(buffer, sizeof buffer, "%s", kDaysOfWeek[DayOfWeek(t.wYear, t.wMonth, t.wDay)]);
        else if (run == 3) std::snprintf(buffer, sizeof buffer, "%.3s", kDaysOfWeek[DayOfWeek(t.wYear, t.wMonth, t.wDay)]);
        else std::snprintf(buffer, sizeof buffer, run == 2 ? "%02u" : "%u", static_cast<unsigned>(t.wDay));
        break;
      case u'M':
        if (run >= 4) std::snprintf(buffer, sizeof buffer, "%s", kMonths[t.wMonth - 1]);
        else if (run == 3) std::snprintf(buffer, sizeof buffer, "%.3s", kMonths[t.wMonth - 1]);
        else std::snprintf(buffer, sizeof buffer, run == 2 ? "%02u" : "%u", static_cast<unsigned>(t.wMonth));
        break;
      case u'y':
        if (run >= 3) std::snprintf(buffer, sizeof buffer, "%04u", static_cast<unsigned>(t.wYear));
        else std::snprintf(buffer, sizeof buffer, run == 2 ? "%02u" : "%u", static_cast<unsigned>(t.wYear % 100));
        break;
      case u'h': std::snprintf(buffer, sizeof buffer, run >= 2 ? "%02d" : "%d", hour12); break;
      case u'H': std::snprintf(buffer, sizeof buffer, run >= 2 ? "%02u" : "%u", static_cast<unsigned>(t.wHour)); break;
      case u'm': std::snprintf(buffer, sizeof buffer, run >= 2 ? "%02u" : "%u", static_cast<unsigned>(t.wMinute)); break;
      case u's': std::snprintf(buffer, sizeof buffer, run >= 2 ? "%02u" : "%u", static_cast<unsigned>(t.wSecond)); break;
      case u't': std::snprintf(buffer, sizeof buffer, "%s", run >= 2 ? (t.wHour < 12 ? "AM" : "PM") : (t.wHour < 12 ? "A" : "P")); break;
      default:
        out.append(run, c);
        i += run;
        continue;
    }
    out += Widen(buffer);
    i += run;
  }
  return out;
}

std::u16string FormatOf(HWND hwnd, const DateTimeState* s) {
  if (!s->format.empty()) return s->format;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return u"h:mm:ss tt";
  if (style & DTS_LONGDATEFORMAT) return u"dddd, MMMM d, yyyy";
  return u"M/d/yyyy";
}

void Clamp(DateTimeState* s) {
  if (s->hasMin && Order(s->time) < Order(s->min)) s->time = s->min;
  if (s->hasMax && Order(s->time) > Order(s->max)) s->time = s->max;
}

void AddDays(SYSTEMTIME* t, int days) {
  int y = t->wYear, m = t->wMonth, d = t->wDay + days;
  while (d < 1) {
    if (--m < 1) { m = 12; --y; }
    d += DaysIn(y, m);
  }
  while (d > DaysIn(y, m)) {
    d -= DaysIn(y, m);
    if (++m > 12) { m = 1; ++y; }
  }
  if (y < 1601 || y > 9999) return;
  t->wYear = static_cast<WORD>(y);
  t->wMonth = static_cast<WORD>(m);
  t->wDay = static_cast<WORD>(d);
  t->wDayOfWeek = static_cast<WORD>(DayOfWeek(y, m, d));
}

void Changed(HWND hwnd, DateTimeState* s) {
  InvalidateRect(hwnd, nullptr, TRUE);
  NMDATETIMECHANGE nm{};
  nm.dwFlags = s->none ? GDT_NONE : GDT_VALID;
  nm.st = s->time;
  SendNotify(hwnd, &nm.nmhdr, DTN_DATETIMECHANGE);
}

void Paint(HWND hwnd, const DateTimeState* s) {
  ControlPaint paint(hwnd);
  HDC dc = paint.Dc();
  const RECT c = paint.Client();
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  FillSolid(dc, c, GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  const int button = GetSystemMetrics(SM_CXVSCROLL);
  const RECT arrow{c.right - button, 0, c.right, c.bottom};
  FillSolid(dc, arrow, GetSysColor(COLOR_3DFACE));
  FrameSolid(dc, arrow, GetSysColor(COLOR_3DSHADOW));
  DrawArrow(dc, arrow, false, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (!s->none) {
    DrawLabel(dc, Format(s->time, FormatOf(hwnd, s)), RECT{3, 0, arrow.left - 2, c.bottom},
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  }
  FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
}

LRESULT DateTimeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DateTimeState* s = StateOf<DateTimeState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      GetLocalTime(&s->time);
      return 0;
    case DTM_GETSYSTEMTIME: {
      auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (out == nullptr) return GDT_ERROR;
      if (s->none) return GDT_NONE;
      *out = s->time;
      return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
      if (static_cast<int>(wParam) == GDT_NONE) {
        if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & DTS_SHOWNONE)) return FALSE;
        s->none = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (static_cast<int>(wParam) != GDT_VALID || in == nullptr || !Valid(*in)) return FALSE;
      s->time = *in;
      s->time.wDayOfWeek = static_cast<WORD>(DayOfWeek(in->wYear, in->wMonth, in->wDay));
      s->none = false;
      Clamp(s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case DTM_GETRANGE: {
      auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (out == nullptr) return 0;
      if (s->hasMin) out[0] = s->min;
      if (s->hasMax) out[1] = s->max;
      return (s->hasMin ? GDTR_MIN : 0) | (s->hasMax ? GDTR_MAX : 0);
    }
    case DTM_SETRANGE: {
      const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if ((wParam & (GDTR_MIN | GDTR_MAX)) && in == nullptr) return FALSE;
      if ((wParam & GDTR_MIN) && !Valid(in[0])) return FALSE;
      if ((wParam & GDTR_MAX) && !Valid(in[1])) return FALSE;
      if ((wParam & GDTR_MIN) && (wParam & GDTR_MAX) && Order(in[0]) > Order(in[1])) return FALSE;
      s->hasMin = (wParam & GDTR_MIN) != 0;
      s->hasMax = (wParam & GDTR_MAX) != 0;
      if (s->hasMin) s->min = in[0];
      if (s->hasMax) s->max = in[1];
      Clamp(s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case DTM_SETFORMATW: {
      const auto* format = reinterpret_cast<LPCWSTR>(lParam);
      s->format = format != nullptr ? std::u16string(format) : std::u16string();
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case DTM_GETMONTHCAL:
      return 0;  // no calendar
    case WM_GETTEXT: {
      const std::u16string text = s->none ? std::u16string() : Format(s->time, FormatOf(hwnd, s));
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (out == nullptr || wParam == 0) return 0;
      const size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(text.data(), n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return s->none ? 0 : static_cast<LRESULT>(Format(s->time, FormatOf(hwnd, s)).size());
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      return 0;
    case WM_KEYDOWN: {
      if (wParam != VK_UP && wParam != VK_DOWN) return 0;
      const SYSTEMTIME before = s->time;
      AddDays(&s->time, wParam == VK_UP ? 1 : -1);
      Clamp(s);
      s->none = false;
      if (Order(before) != Order(s->time)) Changed(hwnd, s);
      return 0;
    }
    default:
      if (ControlBasics(hwnd, msg, FocusNotice::kNotify, [&] { Paint(hwnd, s); })) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::string DescribeDateTime(HWND hwnd) {
  SYSTEMTIME t{};
  if (SendMessageW(hwnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)) != GDT_VALID) return "date=none";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "date=%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return buffer;
}

[[maybe_unused]] const bool kDateTimeRegistered = [] {
  RegisterSystemClass(DATETIMEPICK_CLASSW, &DateTimeProc, 0, 0);
  RegisterTreeDescriber(DATETIMEPICK_CLASSW, &DescribeDateTime);
  return true;
}();

}  // namespace
}  // namespace qvplat::user
