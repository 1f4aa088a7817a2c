// Number texts of the description and of option names, as the paper code
// reads them.
#pragma once

#include <cstdint>
#include <string>

namespace Qvpf {

// The usual decimal conversion of an attribute text: blanks skipped, an
// optional sign, then the leading digits; 0 when there are none. A value
// beyond the 32-bit range is clamped to it.
int32_t LeadingDecimalToInt(const std::string& text);

// The same, but false when the text holds no digit after the optional sign
// or the value does not fit in 32 bits.
bool LeadingDecimalToIntChecked(const std::string& text, int32_t& value);

// A 64-bit intermediate result as a 32-bit length; false when it does not
// fit.
bool NarrowToInt32(int64_t value, int32_t& out);

}  // namespace Qvpf
