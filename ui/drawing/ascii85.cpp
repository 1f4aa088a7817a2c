#include "ui/drawing/ascii85.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

}  // namespace

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// v / 7225 of each 32-bit lane, exact for every 32-bit value:
// (v * 2434904643) >> 44, the products taken 64 bits wide.
[[gnu::target("avx2")]] inline __m256i DivideBy7225(__m256i v) {
  const __m256i factor = _mm256_set1_epi64x(2434904643);
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(v, factor), 44);
  const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 32), factor), 44);
  return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

// The two digits of each lane below 7225, plus 33, as the lane's low two
// bytes in their order: x / 85 is (x * 49345) >> 22 there.
[[gnu::target("avx2")]] inline __m256i PairDigits(__m256i x) {
  const __m256i high = _mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(49345)), 22);
  const __m256i low = _mm256_sub_epi32(x, _mm256_mullo_epi32(high, _mm256_set1_epi32(85)));
  const __m256i bias = _mm256_set1_epi32(33 | (33 << 8));
  return _mm256_add_epi32(_mm256_or_si256(high, _mm256_slli_epi32(low, 8)), bias);
}

// Eight groups at a time, taken backwards from `end`, while none of the
// eight is zero; the bytes left for the scalar loop.
[[gnu::target("avx2")]] size_t EncodeReversedWide(const uint8_t* bytes, size_t& end, char*& p) {
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i k7225 = _mm256_set1_epi32(7225);
  char* out = p;
  while (end >= 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + end - 32));
    v = _mm256_permutevar8x32_epi32(v, reverse);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(v, _mm256_setzero_si256())) != 0) break;
    const __m256i high = DivideBy7225(v);
    const __m256i top = DivideBy7225(high);
    const __m256i lowPart = _mm256_sub_epi32(v, _mm256_mullo_epi32(high, k7225));
    const __m256i midPart = _mm256_sub_epi32(high, _mm256_mullo_epi32(top, k7225));
    const __m256i tail = _mm256_or_si256(PairDigits(midPart), _mm256_slli_epi32(PairDigits(lowPart), 16));
    // Each half's four groups as their 20 characters: the first digits at
    // 0, 5, 10 and 15, the other four of each group after its first; the
    // last group's four go apart.
    const __m256i first = _mm256_add_epi32(top, _mm256_set1_epi32(33));
    const __m256i toFirst = _mm256_setr_epi8(0, -1, -1, -1, -1, 4, -1, -1, -1, -1, 8, -1, -1, -1, -1, 12,
                                             0, -1, -1, -1, -1, 4, -1, -1, -1, -1, 8, -1, -1, -1, -1, 12);
    const __m256i toRest = _mm256_setr_epi8(-1, 0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1,
                                            -1, 0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1);
    const __m256i packed = _mm256_or_si256(_mm256_shuffle_epi8(first, toFirst), _mm256_shuffle_epi8(tail, toRest));
    const uint32_t lastLow = static_cast<uint32_t>(_mm256_extract_epi32(tail, 3));
    const uint32_t lastHigh = static_cast<uint32_t>(_mm256_extract_epi32(tail, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    std::memcpy(out + 16, &lastLow, 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 20), _mm256_extracti128_si256(packed, 1));
    std::memcpy(out + 36, &lastHigh, 4);
    out += 40;
    end -= 32;
  }
  const size_t written = static_cast<size_t>(out - p);
  p = out;
  return written;
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

}  // namespace
#endif

size_t Ascii85EncodeReversed(const uint8_t* bytes, size_t length, char* out) {
  const char* pairs = Pairs().pairs.data();
  char* p = out;
  size_t end = length;
#if defined(__x86_64__) && defined(__GNUC__)
  // Runs of eight non-zero groups in vector registers; a run with a zero
  // group, and the groups after the last run, go one at a time below.
  if (HaveAvx2()) {
    while (end >= 32) {
      EncodeReversedWide(bytes, end, p);
      if (end < 32) break;
      // A zero among the next eight: those eight one at a time.
      for (size_t stop = end - 32; end > stop; end -= 4) {
        uint32_t v;
        std::memcpy(&v, bytes + end - 4, 4);
        p += Group(v, p, pairs);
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
