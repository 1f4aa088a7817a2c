/*
 * Translates setting identifiers between the external and the internal numbering. A short list of
 * runs is expanded by the compiler into two constant arrays: one grouped by range and ascending by
 * external number, the other sorted by internal number for the way back. Static assertions stop
 * the build when the expansion disagrees with the declared ranges, so the searches can rely on
 * sorted, unique data. Both look-ups are binary searches that answer 0 for an identifier without a
 * partner, and nothing has to be initialised at run time.
 */
#include "ui/settingsif/ddmids.h"

#include <algorithm>
#include <array>

namespace Qvpf {

namespace {

// The table is written as runs: consecutive external identifiers that map
// to consecutive internal ones, each with the range it belongs to. The
// pairs are generated from these runs when the program is compiled and
// checked against each range's bounds and declared count, so that a typing
// slip in a run cannot change the public numbering unnoticed.
struct IdRun {
  uint8_t range;  // 1 to 16
  // Both ends are inclusive, and the internal end follows from the length: {2, 289, 290, 1832}
  // gives 289 -> 1832 and 290 -> 1833.
  uint16_t externalFirst;
  uint16_t externalLast;
  uint16_t internalFirst;
};

// `pairs` can be smaller than the span of the bounds, because a range may have gaps: 513 to 578
// spans 66 numbers but holds 65 pairs, 570 having none.
struct RangeBounds {
  uint16_t lowest;
  uint16_t highest;
  uint16_t pairs;
};

// Index i describes the range that the runs call i + 1. The ranges are not in ascending order
// (4097 comes before 449), so a range is found by scanning, not by binary search.
constexpr RangeBounds kRanges[kDdmIdRangeCount] = {
    {1, 25, 25},         {257, 303, 47},   {304, 351, 48},   {352, 399, 48},   {400, 447, 48},   {4097, 4129, 33},
    {449, 512, 64},      {961, 980, 20},   {513, 578, 65},   {2305, 2560, 256}, {769, 831, 63},  {897, 928, 32},
    {1025, 1113, 89},    {1281, 1674, 275}, {36865, 36874, 10}, {8193, 29258, 66},
};

// Within one range the runs must stand in ascending external order, since the expansion keeps
// their order and does not sort. A new run starts wherever either side stops being consecutive:
// 337 maps to 1829 and so splits the run around it.
constexpr IdRun kRuns[] = {
    {1, 1, 25, 1},
    {2, 257, 288, 257},     {2, 289, 290, 1832},    {2, 291, 303, 291},
    {3, 304, 336, 304},     {3, 337, 337, 1829},    {3, 338, 346, 338},     {3, 347, 347, 1831},
    {3, 348, 351, 348},
    {4, 352, 377, 352},     {4, 378, 378, 1830},    {4, 379, 399, 379},
    {5, 400, 414, 400},     {5, 415, 434, 1834},    {5, 435, 447, 435},
    {6, 4097, 4104, 448},   {6, 4105, 4129, 458},
    {7, 449, 462, 1281},    {7, 463, 463, 4129},    {7, 464, 499, 1296},    {7, 500, 512, 1335},
    {8, 961, 980, 1348},
    {9, 513, 548, 1793},    {9, 549, 552, 1855},    {9, 553, 568, 1861},    {9, 569, 569, 1878},
    {9, 571, 578, 1880},
    {10, 2305, 2560, 2305},
    {11, 769, 800, 4097},   {11, 801, 810, 4353},   {11, 811, 812, 4366},   {11, 813, 822, 4130},
    {11, 823, 823, 4368},   {11, 824, 825, 4140},   {11, 826, 826, 4369},   {11, 827, 829, 4142},
    {11, 830, 831, 4370},
    {12, 897, 928, 4609},
    {13, 1025, 1025, 5121}, {13, 1026, 1026, 1333}, {13, 1027, 1027, 5123}, {13, 1028, 1028, 1332},
    {13, 1029, 1029, 4365}, {13, 1030, 1031, 5126}, {13, 1032, 1032, 1334}, {13, 1033, 1036, 5129},
    {13, 1037, 1037, 456},  {13, 1038, 1042, 5134}, {13, 1043, 1044, 1859}, {13, 1045, 1054, 5141},
    {13, 1055, 1055, 457},  {13, 1056, 1057, 5152}, {13, 1058, 1058, 4363}, {13, 1059, 1061, 5155},
    {13, 1062, 1062, 4364}, {13, 1063, 1113, 5159},
    {14, 1281, 1281, 8201}, {14, 1297, 1298, 8202}, {14, 1307, 1310, 8204}, {14, 1311, 1320, 5889},
    {14, 1321, 1330, 5909}, {14, 1331, 1340, 5929}, {14, 1341, 1415, 6145}, {14, 1416, 1425, 6401},
    {14, 1426, 1429, 8208}, {14, 1430, 1439, 5899}, {14, 1536, 1545, 5919}, {14, 1546, 1555, 5939},
    {14, 1556, 1556, 8212}, {14, 1557, 1661, 6220}, {14, 1662, 1671, 6411}, {14, 1672, 1674, 8213},
    {15, 36865, 36868, 29186}, {15, 36869, 36869, 29185}, {15, 36870, 36874, 29190},
    {16, 8193, 8198, 29195},  {16, 8199, 8215, 29202},  {16, 8216, 8216, 29221},  {16, 8217, 8231, 29231},
    {16, 8232, 8233, 29247},  {16, 8234, 8239, 29252},  {16, 8240, 8241, 29259},  {16, 9473, 9473, 29201},
    {16, 9474, 9475, 29219},  {16, 9476, 9484, 29222},  {16, 9485, 9485, 29246},  {16, 9486, 9488, 29249},
    {16, 9489, 9489, 29258},
};

// Every range's pairs followed by its {0, 0}, the ranges one after another.
using PairStore = std::array<DdmIdPair, kDdmIdPairCount + kDdmIdRangeCount>;

// Expands the runs range by range. Too many pairs would index past the array, which is a compile
// error during constant evaluation; too few leave zeros at the end, which the count check rejects.
constexpr PairStore BuildPairs() {
  PairStore pairs{};
  size_t n = 0;
  for (size_t range = 0; range < kDdmIdRangeCount; ++range) {
    for (const IdRun& run : kRuns) {
      if (run.range != range + 1) continue;
      // The counter is wider than the identifiers, so that a run ending at 65535 would still
      // terminate.
      for (uint32_t e = run.externalFirst; e <= run.externalLast; ++e)
        pairs[n++] = {static_cast<uint16_t>(e), static_cast<uint16_t>(run.internalFirst + (e - run.externalFirst))};
    }
    pairs[n++] = {0, 0};
  }
  return pairs;
}

constexpr PairStore kPairs = BuildPairs();

// Where each range's pairs start in kPairs.
constexpr std::array<size_t, kDdmIdRangeCount> BuildStarts() {
  std::array<size_t, kDdmIdRangeCount> starts{};
  size_t n = 0;
  for (size_t range = 0; range < kDdmIdRangeCount; ++range) {
    starts[range] = n;
    // The extra one is the range's {0, 0}: 25 pairs put the second range at 26, and its 47 pairs
    // put the third at 74.
    n += kRanges[range].pairs + 1;
  }
  return starts;
}

// Derived from the declared counts, not from the runs, so these positions are right only while
// RangesMatchTheirCounts holds.
constexpr std::array<size_t, kDdmIdRangeCount> kStarts = BuildStarts();

// Each range holds exactly its declared number of pairs, all inside its
// bounds, in strictly ascending external order.
constexpr bool RangesMatchTheirCounts() {
  size_t total = 0;
  for (size_t range = 0; range < kDdmIdRangeCount; ++range) {
    size_t count = 0;
    uint32_t previous = 0;
    for (size_t i = kStarts[range]; kPairs[i].external != 0; ++i) {
      const DdmIdPair& pair = kPairs[i];
      if (pair.external < kRanges[range].lowest || pair.external > kRanges[range].highest) return false;
      // Strict ascent is what the binary search needs, and it also excludes a duplicate external
      // identifier.
      if (pair.external <= previous || pair.internal == 0) return false;
      previous = pair.external;
      ++count;
    }
    if (count != kRanges[range].pairs) return false;
    total += count;
  }
  // Ties the sum of the ranges to the constant that sizes both arrays.
  return total == kDdmIdPairCount;
}

// No two ranges share an external identifier, so the first containing
// range is the only one that can hold it.
constexpr bool RangesDoNotOverlap() {
  // Two ranges overlap when each starts no later than the other ends: for 400-447 and 449-512 the
  // second test, 449 <= 447, fails.
  for (size_t a = 0; a < kDdmIdRangeCount; ++a)
    for (size_t b = a + 1; b < kDdmIdRangeCount; ++b)
      if (kRanges[a].lowest <= kRanges[b].highest && kRanges[b].lowest <= kRanges[a].highest) return false;
  return true;
}

// The internal side sorted, for the reverse look-up.
using ReverseStore = std::array<DdmIdPair, kDdmIdPairCount>;

// Leaves out the 16 end pairs, so exactly kDdmIdPairCount entries remain; a 0 among them would
// sort to the front as if it were an identifier.
constexpr ReverseStore BuildReverse() {
  ReverseStore reverse{};
  size_t n = 0;
  for (const DdmIdPair& pair : kPairs)
    if (pair.external != 0) reverse[n++] = pair;
  std::sort(reverse.begin(), reverse.end(),
            [](const DdmIdPair& a, const DdmIdPair& b) { return a.internal < b.internal; });
  return reverse;
}

constexpr ReverseStore kReverse = BuildReverse();

// One-to-one: no internal identifier is reached twice (the external side
// is strictly ascending within each range and ranges do not overlap).
constexpr bool InternalIdsAreUnique() {
  // After sorting, equal internal identifiers are neighbours, so comparing adjacent entries is
  // enough.
  for (size_t i = 1; i < kReverse.size(); ++i)
    if (kReverse[i].internal == kReverse[i - 1].internal) return false;
  return true;
}

static_assert(RangesMatchTheirCounts(), "a range's pairs differ from its declared bounds or count");
static_assert(RangesDoNotOverlap(), "two identifier ranges overlap");
static_assert(InternalIdsAreUnique(), "an internal identifier is reached from two external ones");

}  // namespace

// The rows are written by hand: when a range is added, add its row before the end entry, because a
// missing row would silently become a zero one. The pointers refer to static data and stay valid
// for the whole run.
const DdmIdRange DdmIdRangeTable[kDdmIdRangeCount + 1] = {
    {&kPairs[kStarts[0]], kRanges[0].lowest, kRanges[0].highest},
    {&kPairs[kStarts[1]], kRanges[1].lowest, kRanges[1].highest},
    {&kPairs[kStarts[2]], kRanges[2].lowest, kRanges[2].highest},
    {&kPairs[kStarts[3]], kRanges[3].lowest, kRanges[3].highest},
    {&kPairs[kStarts[4]], kRanges[4].lowest, kRanges[4].highest},
    {&kPairs[kStarts[5]], kRanges[5].lowest, kRanges[5].highest},
    {&kPairs[kStarts[6]], kRanges[6].lowest, kRanges[6].highest},
    {&kPairs[kStarts[7]], kRanges[7].lowest, kRanges[7].highest},
    {&kPairs[kStarts[8]], kRanges[8].lowest, kRanges[8].highest},
    {&kPairs[kStarts[9]], kRanges[9].lowest, kRanges[9].highest},
    {&kPairs[kStarts[10]], kRanges[10].lowest, kRanges[10].highest},
    {&kPairs[kStarts[11]], kRanges[11].lowest, kRanges[11].highest},
    {&kPairs[kStarts[12]], kRanges[12].lowest, kRanges[12].highest},
    {&kPairs[kStarts[13]], kRanges[13].lowest, kRanges[13].highest},
    {&kPairs[kStarts[14]], kRanges[14].lowest, kRanges[14].highest},
    {&kPairs[kStarts[15]], kRanges[15].lowest, kRanges[15].highest},
    {nullptr, 0, 0},
};

// For example, 450 lies in 449-512 and gives 1282, 570 lies in a range but has no pair and gives
// 0, and 448 lies between two ranges and gives 0.
uint16_t ExternalToInternalId(uint16_t external) {
  if (external == 0) return 0;
  for (size_t range = 0; range < kDdmIdRangeCount; ++range) {
    if (external < kRanges[range].lowest || external > kRanges[range].highest) continue;
    const DdmIdPair* first = &kPairs[kStarts[range]];
    // Stops before the {0, 0}, whose 0 would break the ascending order the search depends on.
    const DdmIdPair* last = first + kRanges[range].pairs;
    const DdmIdPair* found = std::lower_bound(
        first, last, external, [](const DdmIdPair& pair, uint16_t id) { return pair.external < id; });
    // lower_bound yields the first pair not below the identifier, which in a gap is the next one,
    // hence the equality test.
    return found != last && found->external == external ? found->internal : 0;
  }
  return 0;
}

// Searches all ranges at once, as internal numbers of one external range are scattered: 1829 gives
// 337, while 337 itself lands on the entry for 338 and gives 0.
uint16_t InternalToExternalId(uint16_t internal) {
  if (internal == 0) return 0;
  const auto found = std::lower_bound(kReverse.begin(), kReverse.end(), internal,
                                      [](const DdmIdPair& pair, uint16_t id) { return pair.internal < id; });
  return found != kReverse.end() && found->internal == internal ? found->external : 0;
}

}  // namespace Qvpf
