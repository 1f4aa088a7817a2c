// The tab-margin-shift units: a template shift ("LetterTemplate",
// "A4Template") has the unit of its template, so the group switches to it;
// the group is redrawn at every refresh.
#pragma once

#include "ui/tabs/units/unitsrules.h"

namespace Qvpf {

class CRadioButtons_TabMarginShiftUnits : public CUnitsRuleControl<CRadioButtons_Units, CCstHandler_TabMarginShift> {
 public:
  using CUnitsRuleControl::CUnitsRuleControl;
  ~CRadioButtons_TabMarginShiftUnits() override = default;

  // The base flags with kChangeBinding always set.
  uint32_t GetChangeFlags() override;
};

}  // namespace Qvpf
