/*
 * Rebuilds the summary text from the current settings at each refresh and writes it to the
 * control's window. BuildSummary reads the settings, UsesInches picks the unit, and each shift is
 * converted if needed before FormatShift turns the integer into decimal text without floating
 * point.
 */
#include "ui/tabs/graphics/editbox_imageshiftsummary.h"

#include <cstdlib>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

int32_t TenthsMillimetreToHundredthsInch(int32_t value) {
  // Widening to 64 bits keeps the magnitude of the lowest int32_t and the product in range. For
  // 100 (10 mm), 100000 / 254 gives 393 tenths of a hundredth, and (393 + 5) / 10 gives 39.
  const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
  const int64_t hundredths = (magnitude * 1000 / 254 + 5) / 10;
  return static_cast<int32_t>(value < 0 ? -hundredths : hundredths);
}

CEditBox_ImageShiftSummary::CEditBox_ImageShiftSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                       const std::string& name)
    : CEditBox_Summary(owner, dataMgr, dialog, name) {}

LRESULT CEditBox_ImageShiftSummary::OnRefresh(CMsgInfo&) {
  CCtrlBase::RefreshContent(GetChangeFlags(), false);
  SetWindowTextW(m_controlWindow, BuildSummary().c_str());
  UpdateState();
  return 1;
}

bool CEditBox_ImageShiftSummary::UsesInches() {
  std::vector<std::string> values;
  // A failed read or an empty list means millimetres.
  return SUCCEEDED(m_dataMgr->GetFeatureAttributeList("Units", "*DefaultOption:", values)) && !values.empty() &&
         values.front() == "Inches";
}

WString CEditBox_ImageShiftSummary::FormatShift(int32_t value, bool inches) const {
  const int decimals = m_millimetreDecimals + (inches ? 1 : 0);
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
  WString fraction = Utf8ToWide(std::to_string(magnitude % scale));
  // Zeros pad the remainder on the left, so 5 hundredths reads 0.05; the remainder is below the
  // scale, so the pad count cannot go negative. The sign is added apart, because -5 tenths has a
  // whole part of 0 and would lose it.
  fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), WCH('0'));
  WString text = value < 0 ? WSTR("-") : WSTR("");
  text += Utf8ToWide(std::to_string(magnitude / scale)) + WSTR(".") + fraction;
  return text;
}

WString CEditBox_ImageShiftSummary::BuildSummary() {
  WString text;
  std::string position;
  if (SUCCEEDED(m_dataMgr->GetOptionString("SpecifyPrintPosition", position))) {
    WString title, name;
    m_dataMgr->GetFeatureDisplayNameString("PrintPositionTitle", title);
    m_dataMgr->GetOptionDisplayNameString("SpecifyPrintPosition", position, name);
    text += title + WSTR(": ") + name + WSTR("\r\n");
  }
  std::string adjust;
  if (FAILED(m_dataMgr->GetOptionString("PrintPosition", adjust)) || adjust != "Adjust") return text;
  const bool inches = UsesInches();
  auto shift = [&](const char* feature) {
    int32_t value = 0;
    // An unreadable shift counts as 0.
    if (FAILED(m_dataMgr->GetOptionInt(feature, value))) value = 0;
    return FormatShift(inches ? TenthsMillimetreToHundredthsInch(value) : value, inches);
  };
  const WString unit = inches ? WSTR("\"") : WSTR("mm");
  WString label;
  m_dataMgr->GetFeatureDisplayNameString("AdjustPrintPosition", label);
  text += label + WSTR(": X:") + shift("LeftRightShift") + unit + WSTR(", Y:") + shift("UpDownShift") + unit;
  return text;
}

}  // namespace Qvpf
