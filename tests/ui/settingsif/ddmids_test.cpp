// The public numbering of the settings interface: the table's shape, both
// directions of the translation and the identifiers at its edges.
#include <gtest/gtest.h>

#include <set>

#include "ui/settingsif/ddmids.h"

namespace {

using Qvpf::DdmIdRangeTable;
using Qvpf::ExternalToInternalId;
using Qvpf::InternalToExternalId;

// Sixteen ranges then the end entry; every pair inside its range's bounds;
// each direction the inverse of the other for all 1,189 pairs.
TEST(DdmIdsTest, TableIsOneToOneAndEachPairTranslatesBothWays) {
  EXPECT_EQ(DdmIdRangeTable[Qvpf::kDdmIdRangeCount].pairs, nullptr);
  std::set<uint16_t> externals, internals;
  size_t count = 0;
  for (size_t r = 0; r < Qvpf::kDdmIdRangeCount; ++r) {
    const Qvpf::DdmIdRange& range = DdmIdRangeTable[r];
    ASSERT_NE(range.pairs, nullptr) << r;
    for (const Qvpf::DdmIdPair* pair = range.pairs; pair->external != 0 || pair->internal != 0; ++pair) {
      EXPECT_GE(pair->external, range.lowest);
      EXPECT_LE(pair->external, range.highest);
      EXPECT_EQ(ExternalToInternalId(pair->external), pair->internal) << pair->external;
      EXPECT_EQ(InternalToExternalId(pair->internal), pair->external) << pair->internal;
      externals.insert(pair->external);
      internals.insert(pair->internal);
      ++count;
    }
  }
  EXPECT_EQ(count, 1189u);
  EXPECT_EQ(externals.size(), 1189u);
  EXPECT_EQ(internals.size(), 1189u);
}

TEST(DdmIdsTest, EdgesOfTheTable) {
  struct Case {
    uint16_t external;
    uint16_t internal;  // 0: unknown
  };
  const Case cases[] = {
      {448, 0},       // between ranges
      {570, 0},       // the gap of range 9
      {1282, 0},      // a gap of range 14
      {9490, 0},      // past the pairs of range 16, inside its bounds
      {29258, 0},     // its declared upper bound
      {0, 0},
      {65535, 0},
      {1026, 1333},
      {36868, 29189}, {36869, 29185}, {36870, 29190},
      {803, 4355},    // the two the Unidrv core compares before a write
      {1428, 8210},
      {1, 1},         {25, 25},  {257, 257}, {4097, 448}, {2560, 2560}, {9489, 29258},
  };
  for (const Case& c : cases) EXPECT_EQ(ExternalToInternalId(c.external), c.internal) << c.external;
  EXPECT_EQ(InternalToExternalId(1333), 1026);
  EXPECT_EQ(InternalToExternalId(29185), 36869);
  EXPECT_EQ(InternalToExternalId(0), 0);
  // Internal identifiers with no external one.
  EXPECT_EQ(InternalToExternalId(1456), 0);
  EXPECT_EQ(InternalToExternalId(1295), 0);
  EXPECT_EQ(InternalToExternalId(65535), 0);
}

}  // namespace
