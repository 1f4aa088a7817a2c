// Lengths as numbers and texts in the four units, with and without
// rounding, over worked values.
#include "ui/display/measurevalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Qvpf::MeasureValue;

std::string Text(const MeasureValue& value, int decimals, int unit) {
  char buffer[Qvpf::kMeasureTextSize];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_TRUE(Qvpf::FormatMeasureValue(value, buffer, decimals, unit));
  return buffer;
}

TEST(MeasureValueTest, FormatsTheWorkedValues) {
  const struct {
    uint32_t metric;
    uint32_t imperial;
    int unit;
    int decimals;
    bool round;
    char separator;
    const char* text;
  } cases[] = {
      {210000, 826771, 1, 1, true, '.', "210.0"},
      {210000, 826771, 2, 2, true, '.', "8.27"},
      {210000, 826771, 3, 1, true, '.', "595.3"},
      {210000, 826771, 1, 0, true, '.', "210"},
      {12345, 48602, 1, 2, true, '.', "12.35"},
      {12345, 48602, 1, 2, false, '.', "12.34"},
      {210000, 826771, 1, 1, true, ',', "210,0"},
      {0, 0, 1, 0, true, '.', "0"},
      {0, 0, 1, 2, true, '.', "0.00"},
      // Half a step of the last decimal rounds up, less does not.
      {12349, 0, 1, 1, true, '.', "12.3"},
      {12350, 0, 1, 1, true, '.', "12.4"},
      // With all three decimals of a millimetre there is nothing to round.
      {12345, 0, 1, 3, true, '.', "12.345"},
      {12345, 0, 1, 3, false, '.', "12.345"},
      // The raw value takes no scale and no fraction.
      {12345, 0, 0, 0, true, '.', "12345"},
      {12345, 0, 0, 2, true, '.', "12345.00"},
      {0, 123456, 2, 5, true, '.', "1.23456"},
  };
  for (const auto& c : cases) {
    const MeasureValue value{c.separator, c.metric, c.imperial, c.round};
    EXPECT_EQ(Text(value, c.decimals, c.unit), c.text) << c.metric << " unit " << c.unit << " dec " << c.decimals;
  }
}

TEST(MeasureValueTest, NumbersRoundOnlyAtAStepOfOneOrMore) {
  const MeasureValue value{'.', 12345, 826771, true};
  EXPECT_EQ(Qvpf::GetMeasureValue(value, 1, 1), 12395u);       // + 50
  EXPECT_EQ(Qvpf::GetMeasureValue(value, 3, 1), 12345u);       // n = 0
  EXPECT_EQ(Qvpf::GetMeasureValue(value, 5, 1), 12345u);       // n < 0
  EXPECT_EQ(Qvpf::GetMeasureValue(value, 0, 2), 876771u);      // + 50,000
  EXPECT_EQ(Qvpf::GetMeasureValue(value, 1, 3), 59532512u);    // 826,771 x 72 + 5,000
  EXPECT_EQ(Qvpf::GetMeasureValue(value, 4, 0), 12345u);       // the raw value never rounds
  EXPECT_EQ(Qvpf::GetMeasureValue({'.', 12345, 826771, false}, 0, 2), 826771u);
}

TEST(MeasureValueTest, LargeValuesSaturateInsteadOfWrapping) {
  // Ten times the value and the points' factor of 72 are past 32 bits.
  EXPECT_EQ(Qvpf::GetMeasureValue({'.', 500000000, 0, true}, 0, 1), 500000500u);
  EXPECT_EQ(Qvpf::GetMeasureValue({'.', 0, 100000000, false}, 0, 3), 4294967295u);
  EXPECT_EQ(Text({'.', 4294967295u, 0, false}, 0, 0), "4294967295");
}

TEST(MeasureValueTest, AnUnknownUnitGivesZeroAndAnEmptyTextWithoutThrowing) {
  const MeasureValue value{'.', 210000, 826771, true};
  for (int unit : {-1, 4, 99}) {
    EXPECT_EQ(Qvpf::GetMeasureValue(value, 1, unit), 0u);
    char buffer[Qvpf::kMeasureTextSize] = "old";
    EXPECT_FALSE(Qvpf::FormatMeasureValue(value, buffer, 1, unit));
    EXPECT_STREQ(buffer, "");
  }
}

}  // namespace
