// A length handed to the display code in two forms at once (thousandths of
// a millimetre and hundred-thousandths of an inch), and its number or text
// in one of four units with a chosen number of decimals.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvpf {

// Filled by the caller, who keeps the two values consistent: imperial =
// metric * 1,000,000 / 254,000, or metric = imperial * 254,000 / 1,000,000.
struct MeasureValue {
  char separator;     // printed between the integer part and the fraction
  uint32_t metric;    // thousandths of a millimetre
  uint32_t imperial;  // hundred-thousandths of an inch
  bool round;         // round half up at the last shown decimal
};

// A metric length (thousandths of a millimetre) in both forms, with "." as
// the separator; each saturates at 32 bits.
MeasureValue MeasureOfMetric(uint64_t metric, bool round);

// `aUnit`: 0 the raw metric value, 1 millimetres, 2 inches, 3 points.
inline constexpr int kMeasureRaw = 0;
inline constexpr int kMeasureMillimetres = 1;
inline constexpr int kMeasureInches = 2;
inline constexpr int kMeasurePoints = 3;

inline constexpr size_t kMeasureTextSize = 64;

// The value in the unit's fine steps (thousandths of a millimetre for 1,
// hundred-thousandths of an inch or of a point for 2 and 3, the raw metric
// value for 0), rounded half up at the last of `decimals` shown decimals
// when the record asks for it. 0 for any other unit. A result past 32
// bits saturates.
uint32_t GetMeasureValue(const MeasureValue& value, int decimals, int aUnit);

// The value as text, `decimals` digits after the record's separator (0: no
// separator), into `buffer` of kMeasureTextSize characters, always
// terminated. False, and an empty text, for an unknown unit.
bool FormatMeasureValue(const MeasureValue& value, char* buffer, int decimals, int aUnit);

}  // namespace Qvpf
