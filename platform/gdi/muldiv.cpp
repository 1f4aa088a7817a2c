// MulDiv: the scaling helper that layouts use for point sizes.
#include <climits>
#include <cstdint>

#include "platform/wingdi.h"

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
  int64_t denominator = nDenominator;
  if (denominator < 0) {
    denominator = -denominator;
    product = -product;
  }
  // Adding half to the magnitude rounds halves away from zero: 7 * 1 / 2 gives 4, and -7 * 1 / 2
  // gives -4.
  const int64_t half = denominator / 2;
  const int64_t result = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  // An overflow returns -1, just as a zero denominator does.
  if (result > INT_MAX || result < INT_MIN) return -1;
  return static_cast<int>(result);
}
