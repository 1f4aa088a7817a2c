/*
 * Widens the decimal range by half a step of the last shown digit.
 */
#include "ui/tabs/units/spineditbox_creepmarginsize.h"

#include <cstdint>
#include <limits>

namespace Qvpf {
namespace {

// Counts the decimal digits of a scale: 100 gives 2, 1 gives 0.
int32_t DigitsOf(int32_t scale) {
  int32_t digits = 0;
  for (int64_t s = scale; s >= 10; s /= 10) ++digits;
  return digits;
}

// The bound moved away from 0 by `half`, within the 32-bit range.
int32_t Widen(int32_t bound, int64_t half) {
  // The 64-bit sum cannot overflow before the clamp; a bound of 0 stays 0.
  int64_t v = bound;
  if (v > 0) v += half;
  if (v < 0) v -= half;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) v = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

void CSpinEditBox_CreepMarginSize::GetRange(int32_t& maximum, int32_t& minimum) {
  CSpinEditBox_Decimal::GetRange(maximum, minimum);
  const int32_t d = DigitsOf(GetScale());
  const int32_t k = GetDecimals();
  if (k >= d) return;
  // With scale 1000 and one decimal, half becomes 50, so 1250 widens to 1300.
  int64_t half = 5;
  for (int32_t i = 0; i < d - k - 1; ++i) half *= 10;
  maximum = Widen(maximum, half);
  minimum = Widen(minimum, half);
}

}  // namespace Qvpf
