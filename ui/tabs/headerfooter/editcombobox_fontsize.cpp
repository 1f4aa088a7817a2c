#include "ui/tabs/headerfooter/editcombobox_fontsize.h"

#include <cstdint>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

const std::u16string& CEditComboBox_FontSize::GetSeparator() {
  if (m_separator.empty() && (FAILED(m_dataMgr->GetOptionWide("DecimalComma", m_separator)) || m_separator.empty()))
    m_separator = u".";
  return m_separator;
}

std::u16string CEditComboBox_FontSize::FormatText(const std::u16string& text) {
  std::u16string out = CEditComboBox_HFFontSize::FormatText(text);
  const std::u16string& separator = GetSeparator();
  if (separator == u".") return out;
  std::u16string replaced;
  for (char16_t c : out) {
    if (c == u'.')
      replaced += separator;
    else
      replaced += c;
  }
  return replaced;
}

void CEditComboBox_FontSize::RefreshContent(uint32_t flags, bool valueChanged) {
  CEditComboBox_HFFontSize::RefreshContent(flags, valueChanged);
  std::u16string separator;
  if (SUCCEEDED(m_dataMgr->GetOptionWide("DecimalComma", separator)) && !separator.empty()) m_separator = separator;
}

bool CEditComboBox_FontSize::NormaliseText(const std::u16string& text, std::u16string& normalised) {
  if (text.empty() || !LengthFits(text)) return false;
  const std::u16string& separator = GetSeparator();
  const size_t at = text.find(separator);
  const std::u16string whole = text.substr(0, at);
  const std::u16string fraction = at == std::u16string::npos ? std::u16string() : text.substr(at + separator.size());
  // One decimal place at most, digits only around one separator.
  if (whole.empty() || fraction.size() > 1) return false;
  int64_t tenths = 0;
  for (char16_t c : whole) {
    if (c < u'0' || c > u'9') return false;
    if (tenths > int64_t{m_maximum} * 10) return false;
    tenths = tenths * 10 + (c - u'0');
  }
  tenths *= 10;
  if (!fraction.empty()) {
    if (fraction[0] < u'0' || fraction[0] > u'9') return false;
    tenths += fraction[0] - u'0';
  }
  if (tenths < int64_t{m_minimum} * 10 || tenths > int64_t{m_maximum} * 10) return false;
  // Down to a multiple of 0.5.
  const int64_t digit = tenths % 10;
  tenths -= digit < 5 ? digit : digit - 5;
  normalised = Utf8ToWide(std::to_string(tenths / 10)) + separator + Utf8ToWide(std::to_string(tenths % 10));
  return true;
}

std::u16string CEditComboBox_FontSize::RangeText(int32_t bound) { return Utf8ToWide(std::to_string(bound)); }

}  // namespace Qvpf
