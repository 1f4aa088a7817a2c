// Page-list texts of the add-inserts and add-exceptions dialogs ("2, 5-7",
// "-3", "9-") as (first, last) pairs.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace Qvpf {

// A range that starts at the beginning of the document, and one that runs
// to its end.
inline constexpr int32_t kOpenStartPage = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kOpenEndPage = std::numeric_limits<int32_t>::max();

using PageRange = std::pair<int32_t, int32_t>;

// Appends one pair per item of the list, in text order: "3 - 5" is (3, 5),
// "3 5" two pages, "5-7-9" (5, 7) and (open start, 9). Characters other
// than digits, blanks, commas, signs and "-" are passed over; every item
// uses at least one character of the text, and nothing past it is read.
void ParsePageList(std::string_view text, std::vector<PageRange>& pairs);

// The decimal number at the start of the text (leading blanks and one sign
// allowed, 0 without digits), clamped to 32 bits; `used` receives the
// characters read up to the last digit (0 when there is none).
int32_t ReadDecimal(std::string_view text, size_t* used = nullptr);

}  // namespace Qvpf
