#include "ui/drawing/ascii85.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QV_ASCII85_AVX2 1
#endif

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

#ifdef QV_ASCII85_AVX2
// Four groups at a time, none of them zero, taken backwards from `end`:
// the four values in doubles (exact), each divided by 85 x 85 twice through
// the reciprocal (half a unit added first, so that an exact multiple does
// not fall below its quotient by the product's rounding), the two
// remainders by 85 in integers; the twenty digits put in place with two
// byte shuffles. Gives the bytes of Group for each.
__attribute__((target("avx2"))) size_t EncodeReversedQuads(const uint8_t* bytes, size_t& end, char* out) {
  char* p = out;
  const __m256d reciprocal = _mm256_set1_pd(1.0 / 7225.0);
  const __m256d divisor = _mm256_set1_pd(7225.0);
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d high = _mm256_set1_pd(2147483648.0);
  const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i by85 = _mm_set1_epi32(12337);  // (x * 12337) >> 20 = x / 85 for x < 7225
  const __m128i n85 = _mm_set1_epi32(85);
  const __m128i base = _mm_set1_epi8(33);
  const __m128i firstFour = _mm_setr_epi8(0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, 12);
  const __m128i fifths = _mm_setr_epi8(-1, -1, -1, -1, 0, -1, -1, -1, -1, 4, -1, -1, -1, -1, 8, -1);
  for (; end >= 16; end -= 16) {
    __m128i raw;
    std::memcpy(&raw, bytes + end - 16, 16);
    // Lane k: the group k places from the end.
    const __m128i v = _mm_shuffle_epi32(raw, 0x1B);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) != 0) break;
    const __m256d value = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(v, sign)), high);
    const __m256d q1 = _mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(value, half), reciprocal));
    const __m256d low = _mm256_sub_pd(value, _mm256_mul_pd(q1, divisor));
    const __m256d d0 = _mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(q1, half), reciprocal));
    const __m256d mid = _mm256_sub_pd(q1, _mm256_mul_pd(d0, divisor));
    const __m128i lowI = _mm256_cvttpd_epi32(low), midI = _mm256_cvttpd_epi32(mid);
    const __m128i d1 = _mm_srli_epi32(_mm_mullo_epi32(midI, by85), 20);
    const __m128i d3 = _mm_srli_epi32(_mm_mullo_epi32(lowI, by85), 20);
    const __m128i d2 = _mm_sub_epi32(midI, _mm_mullo_epi32(d1, n85));
    const __m128i d4 = _mm_sub_epi32(lowI, _mm_mullo_epi32(d3, n85));
    // Digits 0 to 3 of each group in its four bytes, digit 4 in the low byte.
    const __m128i four = _mm_add_epi8(
        _mm_or_si128(_mm_or_si128(_mm256_cvttpd_epi32(d0), _mm_slli_epi32(d1, 8)),
                     _mm_or_si128(_mm_slli_epi32(d2, 16), _mm_slli_epi32(d3, 24))),
        base);
    const __m128i fifth = _mm_add_epi8(d4, base);
    const __m128i head = _mm_or_si128(_mm_shuffle_epi8(four, firstFour), _mm_shuffle_epi8(fifth, fifths));
    std::memcpy(p, &head, 16);
    const uint32_t tail = (static_cast<uint32_t>(_mm_extract_epi32(four, 3)) >> 8) |
                          (static_cast<uint32_t>(_mm_extract_epi32(fifth, 3)) << 24);
    std::memcpy(p + 16, &tail, 4);
    p += 20;
  }
  return static_cast<size_t>(p - out);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

size_t Ascii85EncodeReversed(const uint8_t* bytes, size_t length, char* out) {
  const char* pairs = Pairs().pairs.data();
  char* p = out;
  size_t end = length;
#ifdef QV_ASCII85_AVX2
  if constexpr (std::endian::native == std::endian::little) {
    // Runs of four non-zero groups vectorised, a run with a zero group
    // (four groups) the plain way, until fewer than four groups are left.
    if (HasAvx2()) {
      while (end >= 16) {
        p += EncodeReversedQuads(bytes, end, p);
        for (int k = 0; k < 4 && end >= 4; ++k, end -= 4) {
          uint32_t v;
          std::memcpy(&v, bytes + end - 4, 4);
          p += Group(v, p, pairs);
        }
      }
    }
  }
#endif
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
