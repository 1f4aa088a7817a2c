// The booklet's centre-margin box (tenths of a millimetre, shown without
// decimals in millimetres). In inches it moves in steps of a tenth of an
// inch both ways: a stored width is shown rounded to the nearest step
// while it lies inside the range, and cut to the step below at either end
// (so that an end is never shown past itself); a shown width stores as
// its millimetres rounded to whole ones.
#pragma once

#include <cstdint>

#include "ui/display/controls/edits/spineditbox_decimal.h"

namespace Qvpf {

// The two conversions in inches; `inside`: the stored value lies strictly
// inside the adapter's range.
int32_t CenterMarginInchesToStored(int32_t shown);
int32_t CenterMarginStoredToInches(int32_t stored, bool inside);

class CSpinEditBox_CenterMarginWidth : public CSpinEditBox_Decimal {
 public:
  using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
  // Millimetres: the stored value itself. Inches: the functions above.
  // Points keep the decimal box's own conversion.
  int32_t FromDisplay(int32_t display) override;
  int32_t ToDisplay(int32_t stored) override;
};

}  // namespace Qvpf
