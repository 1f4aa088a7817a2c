#include "framework/util/units.h"

namespace Qvpf {

// Both conversions work in 64 bits so that no 32-bit input overflows (the
// magnitude of INT32_MIN included); every result fits in 32 bits.

PostScriptPoints TenthsMmToPoints(TenthsOfMillimetre v) {
  const std::int64_t a = v < 0 ? -static_cast<std::int64_t>(v) : v;
  const std::int64_t thousandthsInch = a * 1000 / 254;
  const std::int64_t tenthsPoint = thousandthsInch * 72 / 100;
  const std::int64_t points = (tenthsPoint + 5) / 10;
  return static_cast<PostScriptPoints>(v < 0 ? -points : points);
}

PostScriptPoints TenthsMmToPointsForRender(TenthsOfMillimetre v, bool nearest) {
  const std::int64_t a = v < 0 ? -static_cast<std::int64_t>(v) : v;
  const std::int64_t points = (a * 720 / 254 + (nearest ? 5 : 0)) / 10;
  return static_cast<PostScriptPoints>(v < 0 ? -points : points);
}

}  // namespace Qvpf
