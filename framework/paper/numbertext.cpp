/*
 * Turns the leading decimal number of a text into a 32-bit integer, with one scanner behind both a
 * clamping and a checking variant.
 */
#include "framework/paper/numbertext.h"

#include <limits>

namespace Qvpf {

namespace {

constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

// Reads blanks, a sign and digits; `digits` tells whether any digit came,
// `overflow` whether the value left the 32-bit range (the value is then
// clamped).
int64_t Scan(const std::string& text, bool& digits, bool& overflow) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  digits = false;
  overflow = false;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    if (!overflow) {
      value = value * 10 + (text[i] - '0');
      // The limit is one above the maximum because 2147483648 is still valid with a minus sign.
      // After an overflow further digits are passed over without being added, so the 64-bit value
      // cannot overflow.
      if (value > kMax + 1) overflow = true;
    }
  }
  if (negative) value = -value;
  // Catches a positive 2147483648, which the loop lets through.
  if (overflow || value > kMax || value < kMin) {
    overflow = true;
    value = negative ? kMin : kMax;
  }
  return value;
}

}  // namespace

int32_t LeadingDecimalToInt(const std::string& text) {
  bool digits = false;
  bool overflow = false;
  return static_cast<int32_t>(Scan(text, digits, overflow));
}

bool LeadingDecimalToIntChecked(const std::string& text, int32_t& value) {
  bool digits = false;
  bool overflow = false;
  const int64_t v = Scan(text, digits, overflow);
  // Text after the digits is no error: "12mm" gives 12. On failure the caller's value is
  // unchanged.
  if (!digits || overflow) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool NarrowToInt32(int64_t value, int32_t& out) {
  if (value < kMin || value > kMax) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace Qvpf
