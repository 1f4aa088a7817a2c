/*
 * Switches the units group to a template's unit while answering the query for change flags, so the
 * query can also write a setting.
 */
#include "ui/tabs/units/radiobuttons_tabmarginshiftunits.h"

namespace Qvpf {

uint32_t CRadioButtons_TabMarginShiftUnits::GetChangeFlags() {
  const uint32_t flags = CUnitsRuleControl::GetChangeFlags();
  std::string shift;
  if (m_adapter != nullptr && SUCCEEDED(m_dataMgr->GetOptionString("TabMarginShift", shift))) {
    const char* unit = shift == "LetterTemplate" ? "Inches" : shift == "A4Template" ? "Millimeter" : nullptr;
    // Another shift, such as "NoShift", gives a count of 0, so the unit stays.
    const unsigned count = unit != nullptr ? m_adapter->GetOptionCount() : 0;
    for (unsigned i = 0; i < count; ++i) {
      if (m_adapter->GetOptionName(i) != unit) continue;
      m_adapter->SetCurrentIndex(i);
      m_adapter->WriteValue();
      break;
    }
  }
  return flags | kChangeBinding;
}

}  // namespace Qvpf
