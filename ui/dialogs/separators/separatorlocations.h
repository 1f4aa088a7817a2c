// The separator locations: the pages a separator sheet goes before, typed
// as page numbers separated by commas and kept as the twenty integer
// features "SeparatorLocation01" to "SeparatorLocation20", which the
// rendering plug-in reads for the job. A stored list holds its numbers in
// ascending order in the first features and 0 (no location) in the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"

namespace Qvpf {

class IDataMgr;

inline constexpr size_t kSeparatorLocationCount = 20;
inline constexpr int32_t kSeparatorLocationMin = 2;
inline constexpr int32_t kSeparatorLocationMax = 9999;
// The longest text of the list that is read; the rest is not looked at.
inline constexpr size_t kSeparatorTextLimit = 255;

// The results of ParseSeparatorLocations.
enum SeparatorListCheck : int32_t {
  kSeparatorListValid = 0,
  kSeparatorListNoNumber = 1,     // nothing but commas
  kSeparatorListBadCharacter = 2, // a character other than digits and commas
  kSeparatorListOutOfRange = 3,   // a number below 2 or above 9999 (or too long for 32 bits)
  kSeparatorListTooMany = 4,      // more than twenty numbers
};

// The names "SeparatorLocation01" .. "SeparatorLocation20", in order.
const std::array<std::string, kSeparatorLocationCount>& SeparatorLocationFeatures();

// Checks a typed list and collects its numbers in typed order (empty
// groups skipped, repeats kept). On code 3 the numbers before the bad one
// stay in `numbers`.
int32_t ParseSeparatorLocations(const WString& text, std::vector<int32_t>& numbers);

// The stored list as text: the values other than 0 in feature order,
// joined by "," without blanks; empty when all are 0.
WString SeparatorLocationsToText(const std::array<std::string, kSeparatorLocationCount>& features,
                                        IDataMgr* dataMgr);

// Writes a parsed list: sorted ascending into the first features, 0 into
// the rest. At most twenty numbers are taken.
void StoreSeparatorLocations(std::vector<int32_t> numbers,
                             const std::array<std::string, kSeparatorLocationCount>& features, IDataMgr* dataMgr);

}  // namespace Qvpf
