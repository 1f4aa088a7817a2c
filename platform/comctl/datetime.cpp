// The date-time picker ("SysDateTimePick32") without its calendar: a date
// and time shown in a format (the short date by default), changed by
// DTM_SETSYSTEMTIME or by the user, field by field, as the platform's
// picker is: the fields are the format's runs (hour, minute, day, ...);
// one of them, the first until the user chooses another, has the keyboard;
// a click chooses the field under the mouse, Left and Right move to the
// next field (past the last one back to the first), Up and Down (and the
// keypad's + and -) step the field's value within its own range, Home and
// End set its lowest and highest value, and digits are typed in segments
// of two (four for a year); a segment that makes no valid value is refused
// and the field shows its value from before. Each change tells the parent
// DTN_DATETIMECHANGE. With DTS_UPDOWN the picker has an up-down child in
// place of its drop-down arrow, whose presses step the field as Up and
// Down do. DTS_SHOWNONE allows no date at all (GDT_NONE).
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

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
  size_t field = 0;   // the field with the keyboard, counted among the fields only
  int typed = 0;      // the digits of the segment being typed
  int typedCount = 0;
  SYSTEMTIME beforeTyping{};
  HWND upDown = nullptr;
};

// One run of the format: a literal text (field 0) or a field letter and the
// length of its run; `text` is what it shows.
struct Piece {
  char16_t field = 0;
  size_t run = 0;
  std::u16string text;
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

std::vector<Piece> Pieces(const SYSTEMTIME& t, const std::u16string& format) {
  static const char* const kMonths[12] = {"January", "February", "March", "April", "May", "June", "July",
                                          "August", "September", "October", "November", "December"};
  static const char* const kDaysOfWeek[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::vector<Piece> out;
  auto literal = [&](const std::u16string& text) {
    if (text.empty()) return;
    if (out.empty() || out.back().field != 0) out.push_back(Piece{});
    out.back().text += text;
  };
  for (size_t i = 0; i < format.size();) {
    const char16_t c = format[i];
    if (c == u'\'') {
      const size_t end = format.find(u'\'', i + 1);
      literal(format.substr(i + 1, (end == std::u16string::npos ? format.size() : end) - i - 1));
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
        literal(std::u16string(run, c));
        i += run;
        continue;
    }
    out.push_back(Piece{c, run, Widen(buffer)});
    i += run;
  }
  return out;
}

std::u16string Format(const SYSTEMTIME& t, const std::u16string& format) {
  std::u16string out;
  for (const Piece& p : Pieces(t, format)) out += p.text;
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

void SetDay(SYSTEMTIME* t) {
  t->wDay = static_cast<WORD>(std::min<int>(t->wDay, DaysIn(t->wYear, t->wMonth)));
  t->wDayOfWeek = static_cast<WORD>(DayOfWeek(t->wYear, t->wMonth, t->wDay));
}

int Wrap(int v, int low, int high) {
  const int n = high - low + 1;
  return low + ((v - low) % n + n) % n;
}

std::vector<Piece> FieldsOf(HWND hwnd, const DateTimeState* s) {
  std::vector<Piece> fields;
  for (Piece& p : Pieces(s->time, FormatOf(hwnd, s))) {
    if (p.field != 0) fields.push_back(std::move(p));
  }
  return fields;
}

// A field's value moved by `delta` within the field: past its end it starts
// again at its beginning, and the other fields keep their values (the day
// only comes down to the last of a shorter month).
void StepField(SYSTEMTIME* t, const Piece& f, int delta) {
  switch (f.field) {
    case u'd':
      if (f.run >= 3) AddDays(t, delta);
      else t->wDay = static_cast<WORD>(Wrap(t->wDay + delta, 1, DaysIn(t->wYear, t->wMonth)));
      break;
    case u'M': t->wMonth = static_cast<WORD>(Wrap(t->wMonth + delta, 1, 12)); break;
    case u'y': t->wYear = static_cast<WORD>(std::clamp(t->wYear + delta, 1601, 9999)); break;
    case u'H': t->wHour = static_cast<WORD>(Wrap(t->wHour + delta, 0, 23)); break;
    case u'h': t->wHour = static_cast<WORD>(t->wHour / 12 * 12 + Wrap(t->wHour % 12 + delta, 0, 11)); break;
    case u'm': t->wMinute = static_cast<WORD>(Wrap(t->wMinute + delta, 0, 59)); break;
    case u's': t->wSecond = static_cast<WORD>(Wrap(t->wSecond + delta, 0, 59)); break;
    case u't':
      if (delta % 2 != 0) t->wHour = static_cast<WORD>((t->wHour + 12) % 24);
      break;
    default: break;
  }
  SetDay(t);
}

// Home (low) and End (high): the field's first or last value.
void LimitField(SYSTEMTIME* t, const Piece& f, bool high) {
  switch (f.field) {
    case u'd': t->wDay = static_cast<WORD>(high ? DaysIn(t->wYear, t->wMonth) : 1); break;
    case u'M': t->wMonth = static_cast<WORD>(high ? 12 : 1); break;
    case u'y': t->wYear = static_cast<WORD>(high ? 9999 : 1601); break;
    case u'H': t->wHour = static_cast<WORD>(high ? 23 : 0); break;
    case u'h': t->wHour = static_cast<WORD>(t->wHour / 12 * 12 + (high ? 11 : 0)); break;
    case u'm': t->wMinute = static_cast<WORD>(high ? 59 : 0); break;
    case u's': t->wSecond = static_cast<WORD>(high ? 59 : 0); break;
    case u't': t->wHour = static_cast<WORD>(t->wHour % 12 + (high ? 12 : 0)); break;
    default: break;
  }
  SetDay(t);
}

// A digit typed into a numeric field. The segment's value is shown as soon
// as it is valid; a whole segment that is not (a month 14, an hour 25) is
// refused and the field shows its value from before the segment.
void TypeDigit(DateTimeState* s, const Piece& f, int digit) {
  const bool numeric = (f.field == u'd' || f.field == u'M') ? f.run <= 2 : std::u16string_view(u"yhHms").find(f.field) !=
                                                                                     std::u16string_view::npos;
  if (!numeric) return;
  if (s->typedCount == 0) {
    s->beforeTyping = s->time;
    s->typed = 0;
  }
  s->typed = s->typed * 10 + digit;
  ++s->typedCount;
  const int width = f.field == u'y' && f.run >= 3 ? 4 : 2;
  const bool whole = s->typedCount >= width;
  const int v = s->typed;
  SYSTEMTIME t = s->time;
  bool valid = false;
  switch (f.field) {
    case u'd': valid = v >= 1 && v <= DaysIn(t.wYear, t.wMonth), t.wDay = static_cast<WORD>(v); break;
    case u'M': valid = v >= 1 && v <= 12, t.wMonth = static_cast<WORD>(v); break;
    case u'y':
      valid = width == 2 || (whole && v >= 1601 && v <= 9999);
      t.wYear = static_cast<WORD>(width == 2 ? 2000 + v : v);
      break;
    case u'H': valid = v <= 23, t.wHour = static_cast<WORD>(v); break;
    case u'h': valid = v >= 1 && v <= 12, t.wHour = static_cast<WORD>(t.wHour / 12 * 12 + v % 12); break;
    case u'm': valid = v <= 59, t.wMinute = static_cast<WORD>(v); break;
    case u's': valid = v <= 59, t.wSecond = static_cast<WORD>(v); break;
    default: break;
  }
  if (valid) {
    SetDay(&t);
    s->time = t;
  } else if (whole) {
    s->time = s->beforeTyping;
  }
  if (whole) s->typedCount = 0;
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
  RECT text{3, 0, c.right - button - 2, c.bottom};
  if (s->upDown == nullptr) {
    const RECT arrow{c.right - button, 0, c.right, c.bottom};
    FillSolid(dc, arrow, GetSysColor(COLOR_3DFACE));
    FrameSolid(dc, arrow, GetSysColor(COLOR_3DSHADOW));
    DrawArrow(dc, arrow, false, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
  if (!s->none && dc != nullptr) {
    // Piece by piece, the field with the keyboard highlighted while the
    // picker has the focus.
    const bool focused = GetFocus() == hwnd;
    size_t field = 0;
    for (const Piece& p : Pieces(s->time, FormatOf(hwnd, s))) {
      SIZE size{};
      GetTextExtentPoint32W(dc, p.text.c_str(), static_cast<int>(p.text.size()), &size);
      const RECT r{text.left, text.top, std::min<LONG>(text.left + size.cx, text.right), text.bottom};
      const bool chosen = focused && p.field != 0 && field == s->field;
      if (chosen) FillSolid(dc, RECT{r.left, r.top + 2, r.right, r.bottom - 2}, GetSysColor(COLOR_HIGHLIGHT));
      COLORREF color = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
      if (chosen) color = GetSysColor(COLOR_HIGHLIGHTTEXT);
      DrawLabel(dc, p.text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, color);
      if (p.field != 0) ++field;
      text.left = r.right;
    }
  }
  FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
}

// The field under client point x, counted among the fields; `fallback` when
// the point is on no field.
size_t FieldAt(HWND hwnd, const DateTimeState* s, int x, size_t fallback) {
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return fallback;
  HGDIOBJ old = nullptr;
  if (auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
  size_t found = fallback, field = 0;
  int left = 3;
  for (const Piece& p : Pieces(s->time, FormatOf(hwnd, s))) {
    SIZE size{};
    GetTextExtentPoint32W(dc, p.text.c_str(), static_cast<int>(p.text.size()), &size);
    if (p.field != 0) {
      if (x >= left && x < left + size.cx) found = field;
      ++field;
    }
    left += size.cx;
  }
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return found;
}

// A change the user made: kept within the range, shown, told.
void UserChange(HWND hwnd, DateTimeState* s, const SYSTEMTIME& before, bool wasNone) {
  Clamp(s);
  s->none = false;
  InvalidateRect(hwnd, nullptr, TRUE);
  if (wasNone || Order(before) != Order(s->time)) Changed(hwnd, s);
}

LRESULT DateTimeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DateTimeState* s = StateOf<DateTimeState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      GetLocalTime(&s->time);
      if (GetWindowLongPtrW(hwnd, GWL_STYLE) & DTS_UPDOWN) {
        RECT c{};
        GetClientRect(hwnd, &c);
        const int width = GetSystemMetrics(SM_CXVSCROLL);
        s->upDown = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, c.right - width, 0, width, c.bottom,
                                    hwnd, nullptr, nullptr, nullptr);
        // Up counts up; the presses are answered here and never move it.
        if (s->upDown != nullptr) SendMessageW(s->upDown, UDM_SETRANGE32, 0, 100);
      }
      return 0;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr == nullptr || hdr->hwndFrom != s->upDown || s->upDown == nullptr || hdr->code != UDN_DELTAPOS) return 0;
      const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const std::vector<Piece> fields = FieldsOf(hwnd, s);
      if (!fields.empty()) {
        const SYSTEMTIME before = s->time;
        const bool wasNone = s->none;
        s->typedCount = 0;
        StepField(&s->time, fields[std::min(s->field, fields.size() - 1)], nm->iDelta);
        UserChange(hwnd, s, before, wasNone);
      }
      return 1;
    }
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
      s->field = FieldAt(hwnd, s, GET_X_LPARAM(lParam), s->field);
      s->typedCount = 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN: {
      const std::vector<Piece> fields = FieldsOf(hwnd, s);
      if (fields.empty()) return 0;
      s->field = std::min(s->field, fields.size() - 1);
      const Piece& f = fields[s->field];
      const SYSTEMTIME before = s->time;
      const bool wasNone = s->none;
      switch (wParam) {
        case VK_LEFT:
        case VK_RIGHT:
          s->field = (s->field + (wParam == VK_RIGHT ? 1 : fields.size() - 1)) % fields.size();
          s->typedCount = 0;
          InvalidateRect(hwnd, nullptr, TRUE);
          return 0;
        case VK_UP:
        case VK_ADD:
        case VK_DOWN:
        case VK_SUBTRACT:
          StepField(&s->time, f, wParam == VK_UP || wParam == VK_ADD ? 1 : -1);
          break;
        case VK_HOME:
        case VK_END:
          LimitField(&s->time, f, wParam == VK_END);
          break;
        default:
          return 0;
      }
      s->typedCount = 0;
      UserChange(hwnd, s, before, wasNone);
      return 0;
    }
    case WM_CHAR: {
      if (wParam < u'0' || wParam > u'9') return 0;
      const std::vector<Piece> fields = FieldsOf(hwnd, s);
      if (fields.empty()) return 0;
      s->field = std::min(s->field, fields.size() - 1);
      const SYSTEMTIME before = s->time;
      const bool wasNone = s->none;
      TypeDigit(s, fields[s->field], static_cast<int>(wParam - u'0'));
      UserChange(hwnd, s, before, wasNone);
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
