/*
 * Shows the whole number an adapter stores as decimal text in the chosen unit, and reads it back.
 * RefreshValue takes the stored value through ToDisplay, SetValue and FormatValue into the box; on
 * leaving, IsInvalidText parses the text into m_value and StoredInRange converts that for the
 * adapter. GetScale, GetDecimals and both conversions must go by the same unit, so they all ask
 * GetUnitIndex. Conversion rounds, so m_shownText records what was shown, and a box left unedited
 * writes nothing.
 */
#include "ui/display/controls/edits/editbox_decimal.h"

#include <algorithm>
#include <limits>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/units.h"
#include "ui/display/msginfo.h"
#include "ui/display/textformat.h"

namespace Qvpf {
namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// The integer part of log10(scale): the digits a display value keeps after
// the shown number's point.
int32_t ScaleDigits(int32_t scale) {
  // 1000 gives 3, 250 gives 2, and anything below 10 gives 0.
  int32_t digits = 0;
  for (int64_t s = scale; s >= 10; s /= 10) ++digits;
  return digits;
}

int64_t PowerOfTen(int32_t exponent) {
  int64_t p = 1;
  for (int32_t i = 0; i < exponent; ++i) p *= 10;
  return p;
}

// Digits only, at most 10 of them (so the sum fits 64 bits); the magnitude.
bool ReadDigits(const WCHAR* first, const WCHAR* last, int64_t& magnitude) {
  magnitude = 0;
  for (const WCHAR* p = first; p != last; ++p) {
    if (*p < WCH('0') || *p > WCH('9')) return false;
    magnitude = magnitude * 10 + (*p - WCH('0'));
    // Tested after each digit, so the next multiplication by 10 starts from 2147483648 at most and
    // stays within 64 bits. An empty range passes as 0.
    if (magnitude > kInt32Max + int64_t{1}) return false;
  }
  return true;
}

// Appends the decimal digits of `value`, at least `width` of them.
void AppendDigits(WString& out, uint64_t value, int width) {
  // A 64-bit value has at most 20 digits. They are collected last digit first and written out in
  // reverse, and the do loop gives 0 its one digit.
  WCHAR digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<WCHAR>(WCH('0') + value % 10);
    value /= 10;
  } while (value != 0);
  while (n < width) digits[n++] = WCH('0');
  while (n > 0) out += digits[--n];
}

}  // namespace

CEditBox_Decimal::CEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                   uint16_t decimals, int32_t factor, bool unitAware)
    : CEditBox_Value(owner, dataMgr, dialog, name, factor), m_decimals(decimals), m_unitAware(unitAware) {
  if (FAILED(m_dataMgr->GetOptionWide("DecimalComma", m_separator))) m_separator.clear();
  // Without a readable separator a text with a point is still a number.
  if (m_separator.empty()) m_separator = WSTR(".");
}

// With scale 100, "12.5" gives whole 12 and part 5, padded to 50, so the value is 12 * 100 + 50 =
// 1250. `value` is written only on success.
bool CEditBox_Decimal::ParseDecimal(const WString& text, int32_t& value, int32_t scale, uint16_t decimals,
                                    const WString& separator, bool allowMoreDecimals) {
  if (text.empty() || separator.empty() || scale <= 0) return false;
  const WCHAR* begin = text.data();
  const WCHAR* end = begin + text.size();
  const bool negative = text[0] == WCH('-');
  const WCHAR* digits = negative ? begin + 1 : begin;
  const size_t e = text.find(separator);
  int64_t v = 0;
  if (e == WString::npos) {
    int64_t whole = 0;
    if (digits == end || !ReadDigits(digits, end, whole)) return false;
    v = whole * scale;
  } else {
    const WCHAR* fraction = begin + e + separator.size();
    const size_t shown = static_cast<size_t>(end - fraction);
    // With two decimals "1.234" is refused, unless the caller allows more; then the digits beyond
    // the scale are cut, not rounded.
    if (!allowMoreDecimals && shown > decimals) return false;
    // A separator first, or a second one.
    if (e == 0 || text.find_last_of(separator) != e + separator.size() - 1) return false;
    int64_t whole = 0;
    if (!ReadDigits(digits, begin + e, whole)) return false;
    // The fraction padded with 0 or cut to the digits of the scale.
    const int32_t places = ScaleDigits(scale);
    int64_t part = 0;
    const WCHAR* stop = fraction + std::min<size_t>(shown, static_cast<size_t>(places));
    if (!ReadDigits(fraction, stop, part)) return false;
    for (size_t i = shown; i < static_cast<size_t>(places); ++i) part *= 10;
    // The cut digits must still be digits.
    int64_t ignored = 0;
    // Nine digits are at most 999999999, below the limit of ReadDigits, so a long tail is tested
    // for digits without being refused for its size.
    for (const WCHAR* p = stop; p < end; p += 9)
      if (!ReadDigits(p, std::min(p + 9, end), ignored)) return false;
    v = part + int64_t{scale} * whole;
  }
  // The same bound holds for both signs, so the negation below fits 32 bits, and -2147483648 is
  // refused.
  if (v > kInt32Max) return false;
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

// Cuts and does not round: 1234 at scale 1000 with two decimals has a step of 10 and a fraction of
// 234 / 10 = 23, giving "1.23". SetValue does the rounding beforehand.
WString CEditBox_Decimal::FormatDecimal(int32_t value, int32_t scale, uint16_t decimals,
                                               const WString& separator, bool omitZeroFraction) {
  if (scale <= 0) scale = 1;
  WString out;
  if (decimals == 0) {
    // Integer division, the sign kept.
    const int64_t whole = int64_t{value} / scale;
    // The sign follows the quotient, so -50 at scale 100 shows as 0 without a minus.
    if (whole < 0) out += WCH('-');
    AppendDigits(out, static_cast<uint64_t>(whole < 0 ? -whole : whole), 1);
    return out;
  }
  decimals = std::min<uint16_t>(decimals, 3);
  // Widened before the negation, because the magnitude of the smallest 32-bit value does not fit
  // 32 bits.
  const int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
  const int64_t whole = magnitude / scale;
  // At scale 10 with three decimals the quotient is 0; the floor of 1 prevents a division by zero
  // in the next line.
  const int64_t step = std::max<int64_t>(scale / PowerOfTen(decimals), 1);
  const int64_t fraction = (magnitude % scale) / step;
  if (value < 0) out += WCH('-');
  AppendDigits(out, static_cast<uint64_t>(whole), 1);
  if (fraction != 0 || !omitZeroFraction) {
    out += separator;
    // Padded on the left: 105 at scale 100 with two decimals has the fraction 5, which must read
    // "1.05" and not "1.5".
    AppendDigits(out, static_cast<uint64_t>(fraction), decimals);
  }
  return out;
}

// An unreadable or unknown "Units" option counts as millimetres.
int32_t CEditBox_Decimal::GetUnitIndex() {
  std::string unit;
  if (FAILED(m_dataMgr->GetOptionString("Units", unit))) return kUnitMillimetres;
  if (unit == "Inches") return kUnitInches;
  if (unit == "Point") return kUnitPoints;
  return kUnitMillimetres;
}

int32_t CEditBox_Decimal::GetScale() {
  switch (m_unitAware ? GetUnitIndex() : kUnitMillimetres) {
    case kUnitInches: return m_factor * 10;
    case kUnitPoints: return m_factor / 10;
    default: return m_factor;
  }
}

uint16_t CEditBox_Decimal::GetDecimals() {
  switch (m_unitAware ? GetUnitIndex() : kUnitMillimetres) {
    case kUnitInches: return static_cast<uint16_t>(m_decimals + 1);
    // Taking 1 from 0 would wrap to 65535 in the unsigned result.
    case kUnitPoints: return m_decimals > 0 ? static_cast<uint16_t>(m_decimals - 1) : 0;
    default: return m_decimals;
  }
}

// A display step of an inch is 2.54 stored steps and one of a point
// 254/72 of them, whatever the factor (the display scale follows it): the
// conversions round the exact quotient half up, once, so that a typed value
// comes back as the nearest stored one.
int32_t CEditBox_Decimal::FromDisplay(int32_t display) {
  // Rounding the magnitude and restoring the sign afterwards treats both signs alike: in inches 1
  // becomes (254 + 50) / 100 = 3, and -1 becomes -3.
  const int64_t m = display < 0 ? -int64_t{display} : int64_t{display};
  int64_t stored = m;
  switch (m_unitAware ? GetUnitIndex() : kUnitMillimetres) {
    case kUnitInches: stored = (m * 254 + 50) / 100; break;
    case kUnitPoints: stored = (m * 254 + 36) / 72; break;
    default: break;
  }
  return SaturateToInt32(display < 0 ? -stored : stored);
}

// Inches are coarser than stored steps, so values can merge: 2 and 3 both show as 1, and
// FromDisplay turns that into 3.
int32_t CEditBox_Decimal::ToDisplay(int32_t stored) {
  const int64_t m = stored < 0 ? -int64_t{stored} : int64_t{stored};
  int64_t display = m;
  switch (m_unitAware ? GetUnitIndex() : kUnitMillimetres) {
    case kUnitInches: display = (m * 100 + 127) / 254; break;
    case kUnitPoints: display = (m * 72 + 127) / 254; break;
    default: return stored;
  }
  return SaturateToInt32(stored < 0 ? -display : display);
}

void CEditBox_Decimal::GetRange(int32_t& maximum, int32_t& minimum) {
  maximum = ToDisplay(GetMaximum());
  minimum = ToDisplay(GetMinimum());
}

WString CEditBox_Decimal::FormatValue(int32_t display) {
  return FormatDecimal(display, GetScale(), GetDecimals(), m_separator, false);
}

// Leaves the parsed number in m_value when the text is valid, which OnKillFocus then stores; a
// refused text leaves m_value as it was. The range is compared in display steps, the unit the text
// is typed in.
bool CEditBox_Decimal::IsInvalidText(WString& text) {
  if (text.empty() || text == WSTR("-")) return true;
  const size_t start = text[0] == WCH('-') ? 1 : 0;
  for (size_t i = start; i < text.size(); ++i) {
    const WCHAR c = text[i];
    if ((c < WCH('0') || c > WCH('9')) && m_separator.find(c) == WString::npos) return true;
  }
  int32_t v = 0;
  if (!ParseDecimal(text, v, GetScale(), GetDecimals(), m_separator, false)) return true;
  int32_t maximum = 0;
  int32_t minimum = 0;
  GetRange(maximum, minimum);
  if (v < minimum || v > maximum) return true;
  m_value = v;
  return false;
}

void CEditBox_Decimal::SetValue(int32_t display) {
  int32_t v = display;
  // FormatDecimal would cut the digits it does not show, so a unit-aware box rounds them here
  // first.
  if (m_unitAware && v != 0) {
    int32_t maximum = 0;
    int32_t minimum = 0;
    GetRange(maximum, minimum);
    const int32_t shown = GetDecimals();
    const int32_t digits = ScaleDigits(GetScale());
    if (shown < digits) {
      // The hidden digits round the shown number, halves away from 0, as
      // long as the result stays within the range.
      const int64_t half = PowerOfTen(digits - shown - 1) * 5;
      // With three scale digits and two shown, half is 5: 1237 becomes 1242 and is then cut to
      // 1.24. Near a limit the value stays unrounded, so that the box never shows a number outside
      // its own range.
      if (v > 0 && v + half <= maximum) v = static_cast<int32_t>(v + half);
      if (v < 0 && v - half >= minimum) v = static_cast<int32_t>(v - half);
    }
  }
  m_shownText = FormatValue(v);
  SetText(m_shownText);
}

bool CEditBox_Decimal::IsUntouched() { return GetText() == m_shownText; }

int32_t CEditBox_Decimal::StoredInRange(int32_t display) {
  // A display limit converted back can pass the stored one: a maximum of 1000 shows as 394 in
  // inches, which gives 1001 and is clamped to 1000. The inner minimum keeps the bounds in the
  // order std::clamp requires.
  return std::clamp(FromDisplay(display), std::min(GetMinimum(), GetMaximum()), GetMaximum());
}

void CEditBox_Decimal::RefreshValue() {
  // No refused text is kept here: the box returns to the adapter's value, or to 0 without an
  // adapter.
  m_value = ToDisplay(m_adapter != nullptr ? m_adapter->GetValue() : 0);
  SetValue(m_value);
  UpdateState();
}

LRESULT CEditBox_Decimal::OnKillFocus(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  WString text = GetText();
  // Must run before StoredInRange, since it fills m_value. ShouldCommit is asked only for a
  // refused text; a valid one is written even while the page is being left.
  if (!IsInvalidText(text)) {
    // Writing an unedited box would change the stored value by rounding alone, such as 2 to 3 in
    // inches.
    if (IsUntouched()) return 1;
    m_adapter->SetValue(StoredInRange(m_value));
    m_adapter->WriteValue();
    message.PostRefresh();
  } else if (ShouldCommit(&message)) {
    StopDeltaPos();
    ShowRangeErrorGuarded();
    // The adapter still holds the last good value, because a refused text is not passed to it on
    // this path.
    SetDlgItemTextW(m_dialog, m_itemId, FormatValue(ToDisplay(m_adapter->GetValue())).c_str());
    SetFocus(m_controlWindow);
  }
  return 1;
}

WString CEditBox_Decimal::GetTitleText() {
  WString title = CEditBox_Value::GetTitleText();
  m_titleText = title;
  if (title.find(WSTR("%s")) == WString::npos) return title;
  int32_t maximum = 0;
  int32_t minimum = 0;
  GetRange(maximum, minimum);
  // The order must match the kUnit constants, since GetUnitIndex picks the entry.
  static constexpr const char* kUnitNames[] = {"Units_Millimeter", "Units_Inches", "Units_Points"};
  WString unitName;
  if (!m_dataMgr->GetFeatureDisplayNameString(kUnitNames[GetUnitIndex()], unitName)) unitName.clear();
  WString rangeFormat;
  if (!m_dataMgr->GetFeatureDisplayNameString("InputRange", rangeFormat)) rangeFormat.clear();
  // The format takes the minimum first, while GetRange gives the maximum first.
  const WString range =
      FormatStringArgs(rangeFormat, {FormatValue(minimum), FormatValue(maximum), unitName}, kRangeTextCapacity);
  m_titleText = FormatStringArgs(title, {range}, kDecimalTitleCapacity);
  return m_titleText;
}

}  // namespace Qvpf
