// The creep margin: the range's bounds are rounded for display, so that a
// bound with more digits than the unit shows is still reachable by the
// shown number nearest to it.
#pragma once

#include "ui/display/controls/edits/spineditbox_decimal.h"

namespace Qvpf {

class CSpinEditBox_CreepMarginSize : public CSpinEditBox_Decimal {
 public:
  using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
  ~CSpinEditBox_CreepMarginSize() override = default;

  void GetRange(int32_t& maximum, int32_t& minimum) override;
};

}  // namespace Qvpf
