// The numbering of the application settings interface: applications name a
// setting by its external identifier, the adapters serve internal ones. The
// relation is one-to-one, fixed and public (applications are built against
// the external values), and 0 is never an identifier on either side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvpf {

struct DdmIdPair {
  uint16_t external;
  uint16_t internal;
};

// One range of external identifiers and its pairs, in ascending external
// order and ended by {0, 0}. The end entry of the table has no pairs.
struct DdmIdRange {
  const DdmIdPair* pairs;
  uint16_t lowest;
  uint16_t highest;
};

inline constexpr size_t kDdmIdRangeCount = 16;
inline constexpr size_t kDdmIdPairCount = 1189;

// The 16 ranges in their fixed order, then the end entry.
extern const DdmIdRange DdmIdRangeTable[kDdmIdRangeCount + 1];

// The internal identifier of an application's identifier; 0 when the
// identifier lies in no range, or in a range without a pair for it.
uint16_t ExternalToInternalId(uint16_t external);
// The application's identifier of an internal one; 0 when it has none.
uint16_t InternalToExternalId(uint16_t internal);

}  // namespace Qvpf
