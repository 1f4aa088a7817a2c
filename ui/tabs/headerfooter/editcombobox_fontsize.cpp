/*
 * Parses and shows sizes as whole tenths of a point, with a configurable decimal separator.
 * RefreshContent and GetSeparator keep m_separator filled; FormatText writes with it and
 * NormaliseText reads with it, so both follow the same one. The base class reaches these overrides
 * through its virtual calls.
 */
#include "ui/tabs/headerfooter/editcombobox_fontsize.h"

#include <cstdint>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

const WString& CEditComboBox_FontSize::GetSeparator() {
  // The option is read only while nothing is stored; a failed or empty read gives ".", so the
  // result is never empty.
  if (m_separator.empty() && (FAILED(m_dataMgr->GetOptionWide("DecimalComma", m_separator)) || m_separator.empty()))
    m_separator = WSTR(".");
  return m_separator;
}

WString CEditComboBox_FontSize::FormatText(const WString& text) {
  WString out = CEditComboBox_HFFontSize::FormatText(text);
  const WString& separator = GetSeparator();
  if (separator == WSTR(".")) return out;
  WString replaced;
  for (WCHAR c : out) {
    if (c == WCH('.'))
      replaced += separator;
    else
      replaced += c;
  }
  return replaced;
}

void CEditComboBox_FontSize::RefreshContent(uint32_t flags, bool valueChanged) {
  CEditComboBox_HFFontSize::RefreshContent(flags, valueChanged);
  WString separator;
  if (SUCCEEDED(m_dataMgr->GetOptionWide("DecimalComma", separator)) && !separator.empty()) m_separator = separator;
}

bool CEditComboBox_FontSize::NormaliseText(const WString& text, WString& normalised) {
  if (text.empty() || !LengthFits(text)) return false;
  const WString& separator = GetSeparator();
  const size_t at = text.find(separator);
  const WString whole = text.substr(0, at);
  // "12" and "12." both leave the fraction empty and give 120 tenths; a second separator lands in
  // the fraction and is refused.
  const WString fraction = at == WString::npos ? WString() : text.substr(at + separator.size());
  // One decimal place at most, digits only around one separator.
  if (whole.empty() || fraction.size() > 1) return false;
  int64_t tenths = 0;
  for (WCHAR c : whole) {
    if (c < WCH('0') || c > WCH('9')) return false;
    // Keeps long input from overflowing: with a maximum of 72, no digit is appended once the
    // number passes 720.
    if (tenths > int64_t{m_maximum} * 10) return false;
    tenths = tenths * 10 + (c - WCH('0'));
  }
  tenths *= 10;
  if (!fraction.empty()) {
    if (fraction[0] < WCH('0') || fraction[0] > WCH('9')) return false;
    tenths += fraction[0] - WCH('0');
  }
  // Checked before rounding: the bounds are whole points, so rounding down to a half cannot go
  // below the minimum.
  if (tenths < int64_t{m_minimum} * 10 || tenths > int64_t{m_maximum} * 10) return false;
  // Down to a multiple of 0.5.
  const int64_t digit = tenths % 10;
  tenths -= digit < 5 ? digit : digit - 5;
  normalised = Utf8ToWide(std::to_string(tenths / 10)) + separator + Utf8ToWide(std::to_string(tenths % 10));
  return true;
}

WString CEditComboBox_FontSize::RangeText(int32_t bound) { return Utf8ToWide(std::to_string(bound)); }

}  // namespace Qvpf
