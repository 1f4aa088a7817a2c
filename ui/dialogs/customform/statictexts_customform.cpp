/*
 * Shows two texts: the selected form's size, copied from an option, and the allowed width and
 * length range. The range control reads its bounds at activation, formats them in the current unit
 * and fills them into a resource string. A refresh rebuilds that text only when the unit has
 * changed and uses the bounds already loaded, so activation has to come first. Bounds stay in
 * tenths of a millimetre until FormatFormLength turns them into text.
 */
#include "ui/dialogs/customform/statictexts_customform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "framework/util/units.h"
#include "platform/winsys.h"
#include "ui/dialogs/customform/customformkeys.h"
#include "ui/dialogs/customform/formrange.h"
#include "ui/display/measurevalue.h"

namespace Qvpf {
namespace {

constexpr UINT kRangeString = 20505;
constexpr UINT kFractionString = 50128;
// Indexed by the unit number that CurrentUnit returns: 0 millimetres, 1 inches, 2 points. The
// order must match.
constexpr UINT kUnitNames[] = {13093, 20506, 35235};
// The longest range text the formatter writes, with its NUL.
constexpr DWORD kRangeCapacity = 512;

WString Number(int32_t value) {
  // The longest value, -2147483648, needs 11 characters and the NUL.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return Utf8ToWide(buffer);
}

// An unreadable option or any other unit counts as millimetres.
int32_t CurrentUnit(IDataMgr* dataMgr) {
  std::string units;
  if (FAILED(dataMgr->GetOptionString("Units", units))) return 0;
  if (units == "Inches") return 1;
  if (units == "Point") return 2;
  return 0;
}

}  // namespace

// Checks every numbered insert first and formats only then, because the formatter cannot tell how
// many arguments it was given. "%1.%2" with "210" and "0" becomes "210.0"; "%3" with two inserts
// returns the text unfilled.
WString FillInserts(const WString& text, const std::vector<WString>& inserts) {
  // Written as i + 1 < size, since size - 1 would wrap around for an empty text.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != WCH('%')) continue;
    const WCHAR next = text[i + 1];
    if (next < WCH('0') || next > WCH('9')) {
      // Stepping over the second character keeps "%%1" from being read as insert 1.
      ++i;  // "%%", "%n" and the like: the formatter's own escapes
      continue;
    }
    size_t end = i + 1;
    uint32_t number = 0;
    // Stopping once the number reaches 100 keeps it below 1000, so a long run of digits cannot
    // overflow it.
    while (end < text.size() && text[end] >= WCH('0') && text[end] <= WCH('9') && number < 100) {
      number = number * 10 + static_cast<uint32_t>(text[end] - WCH('0'));
      ++end;
    }
    if (number == 0 || number > inserts.size()) return text;
    if (end < text.size() && text[end] == WCH('!')) return text;
    // The loop's own step then lands on the first character after the digits.
    i = end - 1;
  }
  std::vector<DWORD_PTR> arguments;
  arguments.reserve(inserts.size());
  // Only pointers are stored, so `inserts` must stay alive and unchanged until the formatter
  // returns.
  for (const WString& insert : inserts) arguments.push_back(reinterpret_cast<DWORD_PTR>(insert.c_str()));
  WString result(kRangeCapacity, WCH('\0'));
  // With the argument array flag the formatter reads an array of pointers in place of a va_list,
  // hence the cast. It returns the length without the NUL, or 0 on failure, and then the unfilled
  // text is given back.
  const DWORD written =
      FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, text.c_str(), 0, 0, result.data(),
                     kRangeCapacity, reinterpret_cast<va_list*>(arguments.data()));
  if (written == 0) return text;
  result.resize(written);
  return result;
}

// 2100 tenths are 210 mm: unit 0 splits "210.0" into "210" and "0", unit 1 splits "8.27" into "8"
// and "27". The pattern joins the two parts again.
WString FormatFormLength(int32_t tenths, int32_t unit, const WString& fractionPattern,
                                const WString& separator) {
  // Points stay with the framework's conversion: it truncates to thousandths
  // of an inch first, so it can be one point below the measure's rounding.
  if (unit == 2) return Number(TenthsMmToPoints(tenths));
  // Millimetres with one decimal (exact) and hundredths of an inch rounded
  // half up. The measure is unsigned: the sign is put back in front, so
  // that -0.5 mm does not read as 0.5.
  const MeasureValue measure = MeasureOfMetric(static_cast<uint64_t>(std::abs(int64_t{tenths})) * 100, true);
  char buffer[kMeasureTextSize];
  const bool inches = unit == 1;
  FormatMeasureValue(measure, buffer, inches ? 2 : 1, inches ? kMeasureInches : kMeasureMillimetres);
  std::string whole = buffer;
  std::string fraction;
  if (const size_t dot = whole.find('.'); dot != std::string::npos) {
    fraction = whole.substr(dot + 1);
    whole.resize(dot);
  }
  if (tenths < 0) whole.insert(0, 1, '-');
  WString pattern = fractionPattern;
  // The separator goes into the pattern before the numbers do: "%1.%2" with a comma becomes
  // "%1,%2" and then "210,0".
  if (const size_t dot = pattern.find(WCH('.')); dot != WString::npos) pattern.replace(dot, 1, separator);
  return FillInserts(pattern, {Utf8ToWide(whole), Utf8ToWide(fraction)});
}

LRESULT CStaticText_FormSizeInfo::OnRefresh(CMsgInfo& message) {
  CStaticText::OnRefresh(message);
  WString text;
  // An option that cannot be read empties the text, so no earlier form's size stays on show.
  if (FAILED(m_dataMgr->GetOptionWide("CustomFormSizeInfo", text))) text.clear();
  SetDlgItemTextW(m_dialog, m_itemId, text.c_str());
  return 1;
}

bool CStaticText_FormInfo::LoadRange() {
  const FormSizeRange width = ReadFormSizeRange(m_dataMgr, "CustomFormWidth", true);
  const FormSizeRange length = ReadFormSizeRange(m_dataMgr, "CustomFormLength", false);
  // Both ranges are checked before a member is written, so a failure leaves the earlier bounds
  // whole.
  if (!width.valid || !length.valid) return false;
  m_minWidth = width.minimum;
  m_maxWidth = width.maximum;
  m_minLength = length.minimum;
  m_maxLength = length.maximum;
  return true;
}

// `unit` indexes kUnitNames unchecked and must be 0, 1 or 2. The inserts are smallest and largest
// width, unit name, smallest and largest length, unit name; the resource string depends on this
// order.
WString CStaticText_FormInfo::BuildText(int32_t unit) {
  const WString pattern = ResourceString(m_dataMgr, kFractionString);
  WString separator;
  if (FAILED(m_dataMgr->GetOptionWide("DecimalComma", separator))) separator = WSTR(".");
  const WString unitName = ResourceString(m_dataMgr, kUnitNames[unit]);
  auto shown = [&](int32_t value) { return FormatFormLength(value, unit, pattern, separator); };
  return FillInserts(ResourceString(m_dataMgr, kRangeString),
                     {shown(m_minWidth), shown(m_maxWidth), unitName, shown(m_minLength), shown(m_maxLength), unitName});
}

void CStaticText_FormInfo::Show() { SetDlgItemTextW(m_dialog, m_itemId, m_text.c_str()); }

LRESULT CStaticText_FormInfo::OnPageActivate(CMsgInfo& message) {
  CStaticText::OnPageActivate(message);
  if (!LoadRange()) return 0;
  std::vector<std::string> units;
  // The first text follows the default of "Units", with anything but inches shown in millimetres.
  // OnRefresh compares with the current option and rebuilds the text if the unit differs.
  const bool inches = SUCCEEDED(m_dataMgr->GetFeatureAttributeList("Units", "DefaultOption", units)) &&
                      !units.empty() && units.front() == "Inches";
  m_unit = inches ? 1 : 0;
  m_text = BuildText(m_unit);
  Show();
  return 1;
}

LRESULT CStaticText_FormInfo::OnRefresh(CMsgInfo& message) {
  CStaticText::OnRefresh(message);
  const int32_t unit = CurrentUnit(m_dataMgr);
  if (unit != m_unit) {
    m_unit = unit;
    m_text = BuildText(unit);
  }
  Show();
  return 1;
}

}  // namespace Qvpf
