#include "ui/drawing/ascii85.h"

#include <array>
#include <bit>
#include <cstring>

namespace Qvpf {
namespace {

// The two digits of every value below 85 x 85, already plus 33.
struct PairTable {
  std::array<char, 2 * 7225> pairs{};
  PairTable() {
    for (int v = 0; v < 7225; ++v) {
      pairs[2 * v] = static_cast<char>(v / 85 + 33);
      pairs[2 * v + 1] = static_cast<char>(v % 85 + 33);
    }
  }
};

const PairTable& Pairs() {
  static const PairTable table;
  return table;
}

// The five digits of a 32-bit value.
inline void Digits(uint32_t v, char* out, const char* pairs) {
  const uint32_t low = v % 7225u;
  v /= 7225u;
  const uint32_t mid = v % 7225u;
  out[0] = static_cast<char>(v / 7225u + 33);
  std::memcpy(out + 1, pairs + 2 * mid, 2);
  std::memcpy(out + 3, pairs + 2 * low, 2);
}

// One group: "z" for zero, else five digits; the characters written.
inline size_t Group(uint32_t v, char* out, const char* pairs) {
  if (v == 0) {
    *out = 'z';
    return 1;
  }
  Digits(v, out, pairs);
  return 5;
}

// The last 1 to 3 bytes, padded with zeros: n + 1 characters.
inline size_t Tail(uint32_t v, size_t n, char* out, const char* pairs) {
  char digits[5];
  Digits(v, digits, pairs);
  std::memcpy(out, digits, n + 1);
  return n + 1;
}

}  // namespace

size_t Ascii85EncodeReversed(const uint8_t* bytes, size_t length, char* out) {
  const char* pairs = Pairs().pairs.data();
  char* p = out;
  size_t end = length;
  // Four bytes taken backwards, most significant first, are the
  // little-endian value of the four stored before `end`.
  for (; end >= 4; end -= 4) {
    uint32_t v;
    std::memcpy(&v, bytes + end - 4, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    p += Group(v, p, pairs);
  }
  if (end > 0) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | (k < end ? bytes[end - 1 - k] : 0u);
    p += Tail(v, end, p, pairs);
  }
  return static_cast<size_t>(p - out);
}

size_t Ascii85Encode(const uint8_t* bytes, size_t length, char* out) {
  const char* pairs = Pairs().pairs.data();
  char* p = out;
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    const uint32_t v = (static_cast<uint32_t>(bytes[i]) << 24) | (static_cast<uint32_t>(bytes[i + 1]) << 16) |
                       (static_cast<uint32_t>(bytes[i + 2]) << 8) | bytes[i + 3];
    p += Group(v, p, pairs);
  }
  const size_t rest = length - i;
  if (rest > 0) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | (k < rest ? bytes[i + k] : 0u);
    p += Tail(v, rest, p, pairs);
  }
  return static_cast<size_t>(p - out);
}

}  // namespace Qvpf
