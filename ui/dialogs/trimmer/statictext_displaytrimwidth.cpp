/*
 * Builds the range text beside the trim-width box. On each refresh the ends come from the adapter
 * in tenths of a millimetre, are converted when the unit is inches, and are formatted with the
 * local decimal sign before they go into the description's pattern.
 */
#include "ui/dialogs/trimmer/statictext_displaytrimwidth.h"

#include <cstdio>
#include <memory>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/winwindow.h"
#include "ui/dialogs/trimmer/dspinfo_trimwidth.h"
#include "ui/display/controls/edits/editbox_decimal.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/textformat.h"

namespace Qvpf {

// Works on the magnitude, so negative lengths round like positive ones, and in 64 bits, so the
// lowest 32-bit value can be negated. 1455 gives 5728, then 5733 / 10 = 573, which is 5.73 inches.
int32_t TenthsMmToHundredthsInch(int32_t tenths) {
  const int64_t m = tenths < 0 ? -int64_t{tenths} : int64_t{tenths};
  const int64_t hundredths = (m * 1000 / 254 + 5) / 10;
  return SaturateToInt32(tenths < 0 ? -hundredths : hundredths);
}

// Only places the point, so inches must already be in hundredths: 1455 in millimetres gives
// "145.5", 5 in inches gives "0.05".
WString FormatTrimLength(int32_t value, bool inches, const WString& separator) {
  const int64_t m = value < 0 ? -int64_t{value} : int64_t{value};
  char text[32];
  if (inches)
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(m / 100), static_cast<long long>(m % 100));
  else
    std::snprintf(text, sizeof text, "%lld.%1lld", static_cast<long long>(m / 10), static_cast<long long>(m % 10));
  WString out = Utf8ToWide(text);
  // The point is replaced after formatting, so the separator may be longer than one character.
  const size_t point = out.find(WCH('.'));
  if (point != WString::npos) out.replace(point, 1, separator);
  return out;
}

bool CStaticText_DisplayTrimWidth::Initialize(CToolTip* toolTip) {
  // An adapter already made means the text was set up before; nothing is bound twice.
  if (m_adapter != nullptr) return true;
  m_adapter = std::make_unique<CDspInfo_TrimWidth>(m_dataMgr);
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  if (IsAvailable()) return true;
  ApplyState(kDspHidden, nullptr);
  return false;
}

LRESULT CStaticText_DisplayTrimWidth::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  std::string units;
  if (FAILED(m_dataMgr->GetOptionString("Units", units))) units.clear();
  const bool inches = units == "Inches";
  // Without an adapter both ends are 0 and the text shows an empty range.
  int32_t minimum = m_adapter != nullptr ? m_adapter->GetMinValue() : 0;
  int32_t maximum = m_adapter != nullptr ? m_adapter->GetMaxValue() : 0;
  if (inches) {
    minimum = TenthsMmToHundredthsInch(minimum);
    maximum = TenthsMmToHundredthsInch(maximum);
  }
  WString separator;
  // A missing or empty separator falls back to a point; otherwise the digits would run together,
  // "145.5" becoming "1455".
  if (FAILED(m_dataMgr->GetOptionWide("DecimalComma", separator)) || separator.empty()) separator = WSTR(".");
  WString unitName;
  if (!m_dataMgr->GetFeatureDisplayNameString(inches ? "Units_Inches" : "Units_Millimeter", unitName)) unitName.clear();
  WString format;
  if (!m_dataMgr->GetFeatureDisplayNameString("InputRange", format)) format.clear();
  m_displayText = FormatStringArgs(
      format, {FormatTrimLength(minimum, inches, separator), FormatTrimLength(maximum, inches, separator), unitName},
      kRangeTextCapacity);
  if (m_controlWindow != nullptr) SetWindowTextW(m_controlWindow, m_displayText.c_str());
  UpdateState();
  return 1;
}

}  // namespace Qvpf
