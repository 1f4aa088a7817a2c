#include "framework/util/units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(Units, TenthsMmToPointsRoundsInThreeSteps) {
  struct Case {
    std::int32_t tenths, points;
  };
  const Case cases[] = {
      {2100, 595},  {2970, 842},  {-2970, -842}, {0, 0},       {1, 0},     {-1, 0},
      {2159, 612},  {2794, 792},  {4200, 1191},  {3556, 1008}, {18, 5},    {17, 5},
      {-2100, -595}, {10, 3},    {2, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Qvpf::TenthsMmToPoints(c.tenths), c.points) << c.tenths;
}

TEST(Units, RenderFormRoundsOnceOrTruncates) {
  struct Case {
    std::int32_t tenths;
    bool nearest;
    std::int32_t points;
  };
  const Case cases[] = {
      {2100, true, 595},  {2970, false, 841}, {2970, true, 842}, {2100, false, 595},
      {-2970, false, -841}, {-2970, true, -842}, {0, true, 0},    {2, true, 1},
      {2, false, 0},      {1, true, 0},
  };
  // Rounding once differs from the framework's three steps for some lengths.
  for (const auto& c : cases) {
    EXPECT_EQ(Qvpf::TenthsMmToPointsForRender(c.tenths, c.nearest), c.points)
        << c.tenths << (c.nearest ? " nearest" : " truncated");
  }
  EXPECT_EQ(Qvpf::TenthsMmToPoints(16), 4);
  EXPECT_EQ(Qvpf::TenthsMmToPointsForRender(16, true), 5);
  EXPECT_EQ(Qvpf::TenthsMmToPoints(83), 23);
  EXPECT_EQ(Qvpf::TenthsMmToPointsForRender(83, true), 24);
}

TEST(Units, ExtremeInputsDoNotOverflow) {
  const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  // 2^31 tenths of a millimetre are about 608.7 million points.
  EXPECT_EQ(Qvpf::TenthsMmToPoints(hi), 608735522);
  EXPECT_EQ(Qvpf::TenthsMmToPoints(lo), -608735522);
  EXPECT_EQ(Qvpf::TenthsMmToPointsForRender(hi, false), 608735521);
  EXPECT_EQ(Qvpf::TenthsMmToPointsForRender(lo, true), -608735522);
}

}  // namespace
