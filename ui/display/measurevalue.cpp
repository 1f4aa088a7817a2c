#include "ui/display/measurevalue.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace Qvpf {

namespace {

constexpr int kMaxDecimals = 5;

uint64_t PowerOfTen(int n) {
  uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Decimal digits of the unit's scale less one: 3 for millimetres (1,000),
// 5 for inches and points (100,000); 0 for the raw value.
int ScaleDigits(int aUnit) { return aUnit == kMeasureMillimetres ? 3 : aUnit == kMeasureRaw ? 0 : 5; }

}  // namespace

MeasureValue MeasureOfMetric(uint64_t metric, bool round) {
  // 64 bits: the inch form of a length past about 4.3 m no longer fits 32.
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  const uint64_t imperial = metric * 1000000 / 254000;
  return MeasureValue{'.', static_cast<uint32_t>(std::min(metric, kMax)), static_cast<uint32_t>(std::min(imperial, kMax)),
                      round};
}

uint32_t GetMeasureValue(const MeasureValue& value, int decimals, int aUnit) {
  uint64_t v = 0;
  switch (aUnit) {
    case kMeasureRaw:
    case kMeasureMillimetres:
      v = value.metric;
      break;
    case kMeasureInches:
      v = value.imperial;
      break;
    case kMeasurePoints:
      v = uint64_t{value.imperial} * 72;
      break;
    default:
      // The callers pass only the four codes; an unknown one must not throw
      // out of the plug-in.
      return 0;
  }
  if (value.round) {
    const int n = aUnit == kMeasureRaw ? 0 : ScaleDigits(aUnit) - decimals;
    // n <= 0 adds nothing: (10 v + 5) / 10 is v.
    const uint64_t step = n <= 0 ? 1 : PowerOfTen(std::min(n, 9));
    v = (10 * v + 5 * step) / 10;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(v, std::numeric_limits<uint32_t>::max()));
}

bool FormatMeasureValue(const MeasureValue& value, char* buffer, int decimals, int aUnit) {
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  if (aUnit < kMeasureRaw || aUnit > kMeasurePoints) return false;
  const uint32_t v = GetMeasureValue(value, decimals, aUnit);
  const int k = ScaleDigits(aUnit);
  const uint32_t whole = static_cast<uint32_t>(PowerOfTen(k));
  if (decimals <= 0) {
    std::snprintf(buffer, kMeasureTextSize, "%u", v / whole);
    return true;
  }
  decimals = std::min(decimals, kMaxDecimals);
  uint32_t fraction = 0;
  if (aUnit != kMeasureRaw) {
    const int cut = k - decimals;
    fraction = (v % whole) / static_cast<uint32_t>(cut <= 0 ? 1 : PowerOfTen(cut));
  }
  std::snprintf(buffer, kMeasureTextSize, "%u%c%0*u", v / whole, value.separator, decimals, fraction);
  return true;
}

}  // namespace Qvpf
