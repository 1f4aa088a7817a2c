#include "framework/description/poolhash.h"

#include "framework/description/compileddescription.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Qvpf {
namespace {

// The hashes of the texts of a pool that ends with a zero byte, each up to
// its first zero byte: DescriptionHash(pool + offset), without a loop over
// its bytes. The hash modulo 65536 is a sum of the bytes, signed, times 137
// to the power of the number of bytes after them; a text shorter than 32
// bytes, as most are, is summed in one step of 32 bytes against the weights
// of where it ends, a longer one in steps of sixteen. Only bytes that lie
// inside the pool are loaded; the last few texts are hashed byte by byte.
// The bytes are taken apart into their even and odd ones by shifts, and the
// products summed by a multiply-add, so that a step moves bytes across
// lanes only twice (which most processors do one at a time). Where the
// processor has them, the 32 bytes are one vector of 32.
#if defined(__SSE2__)
struct HashWeights {
  // row[n]: the weights of 32 bytes of which the first n are a text's last
  // bytes: byte j < n weighs 137^(n - 1 - j) modulo 65536, the bytes from n
  // on nothing. The sixteen even bytes' weights, then the odd bytes': the
  // first half's eight at 0 and 16, the second half's at 8 and 24. The
  // second half of row 16 + n weighs the n bytes of a step of sixteen that
  // ends a text (n = 16: a step inside it).
  alignas(32) uint16_t row[33][32];
  uint16_t power[17];  // 137^n modulo 65536
  HashWeights() {
    uint16_t p = 1;
    for (int n = 0; n <= 16; ++n) {
      power[n] = p;
      p = static_cast<uint16_t>(p * 137u);
    }
    for (int n = 0; n <= 32; ++n) {
      for (int j = 0; j < 32; ++j) {
        uint16_t weight = 0;
        if (j < n) {
          weight = 1;
          for (int k = j + 1; k < n; ++k) weight = static_cast<uint16_t>(weight * 137u);
        }
        row[n][16 * (j % 2) + j / 2] = weight;
      }
    }
  }
};
const HashWeights& Weights() {
  static const HashWeights weights;
  return weights;
}

// The products of sixteen bytes, signed, and their weights (the even
// bytes' eight and the odd bytes' eight), modulo 65536 in eight lanes.
[[gnu::always_inline]] inline __m128i WeightedBytes(__m128i bytes, const uint16_t* even, const uint16_t* odd) {
  const __m128i evenBytes = _mm_srai_epi16(_mm_slli_epi16(bytes, 8), 8);
  const __m128i oddBytes = _mm_srai_epi16(bytes, 8);
  return _mm_add_epi16(_mm_mullo_epi16(evenBytes, _mm_load_si128(reinterpret_cast<const __m128i*>(even))),
                       _mm_mullo_epi16(oddBytes, _mm_load_si128(reinterpret_cast<const __m128i*>(odd))));
}

// The sum of eight lanes; its low sixteen bits are the sum modulo 65536.
[[gnu::always_inline]] inline uint32_t LaneSum(__m128i lanes) {
  __m128i sum = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
  sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 8));
  sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 4));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}

// A text that is 32 bytes or longer, or that ends within 32 bytes of the
// pool's end, from `at`. It and the helpers above are inlined into both
// forms: called from the wide one, their sixteen-byte instructions would
// each pay for the wide registers' state (the sample's texts took twice as
// long).
[[gnu::always_inline]] inline uint16_t LongTextHash(const HashWeights& w, const char* pool, size_t poolSize, size_t at) {
  uint32_t h = 0;
  while (at + 16 <= poolSize) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pool + at));
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    const int n = zeros != 0 ? __builtin_ctz(zeros) : 16;
    const uint16_t* row = w.row[16 + n];
    h = h * w.power[n] + LaneSum(WeightedBytes(bytes, row + 8, row + 24));
    if (zeros != 0) return static_cast<uint16_t>(h);
    at += 16;
  }
  // Near the end of the pool: byte by byte, up to the pool's last byte,
  // which is zero.
  for (; pool[at] != '\0'; ++at) h = h * 137u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(pool[at])));
  return static_cast<uint16_t>(h);
}

bool HashTextsSse2(const uint32_t* offsets, uint32_t strings, const char* pool, size_t poolSize, uint32_t* hashes) {
  const HashWeights& w = Weights();
  const __m128i zero = _mm_setzero_si128();
  for (uint32_t i = 1; i < strings; ++i) {
    const size_t at = offsets[i];
    if (at >= poolSize) return false;
    if (at + 32 <= poolSize) {
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pool + at));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pool + at + 16));
      const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, zero))) |
                             static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(second, zero))) << 16;
      if (zeros != 0) {
        const uint16_t* row = w.row[__builtin_ctz(zeros)];
        const __m128i lanes = _mm_add_epi16(WeightedBytes(first, row, row + 16), WeightedBytes(second, row + 8, row + 24));
        hashes[i] = static_cast<uint16_t>(LaneSum(lanes));
        continue;
      }
    }
    hashes[i] = LongTextHash(w, pool, poolSize, at);
  }
  return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The weighted bytes of the text at `at` in sixteen lanes, when it ends
// within 32 bytes and those lie inside the pool; false for any other.
[[gnu::target("avx2"), gnu::always_inline]] inline bool ShortTextLanes(const HashWeights& w, const char* pool,
                                                                       size_t poolSize, size_t at, __m256i* lanes) {
  if (at + 32 > poolSize) return false;
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pool + at));
  const unsigned zeros = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
  if (zeros == 0) return false;
  const uint16_t* row = w.row[__builtin_ctz(zeros)];
  const __m256i even = _mm256_srai_epi16(_mm256_slli_epi16(bytes, 8), 8);
  const __m256i odd = _mm256_srai_epi16(bytes, 8);
  *lanes = _mm256_add_epi16(_mm256_mullo_epi16(even, _mm256_load_si256(reinterpret_cast<const __m256i*>(row))),
                            _mm256_mullo_epi16(odd, _mm256_load_si256(reinterpret_cast<const __m256i*>(row + 16))));
  return true;
}

// The hash of one text; false when its offset lies outside the pool.
[[gnu::target("avx2"), gnu::always_inline]] inline bool HashOneTextAvx2(const HashWeights& w, const char* pool,
                                                                        size_t poolSize, size_t at, uint32_t* hash) {
  if (at >= poolSize) return false;
  __m256i lanes;
  if (ShortTextLanes(w, pool, poolSize, at, &lanes)) {
    *hash = static_cast<uint16_t>(LaneSum(_mm_add_epi16(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1))));
  } else {
    *hash = LongTextHash(w, pool, poolSize, at);
  }
  return true;
}

// Four texts a step while all four are short: their lanes are summed
// together, two pairwise additions and one move across the halves for the
// four, instead of five steps for each.
[[gnu::target("avx2")]] bool HashTextsAvx2(const uint32_t* offsets, uint32_t strings, const char* pool, size_t poolSize,
                                           uint32_t* hashes) {
  const HashWeights& w = Weights();
  const __m256i ones = _mm256_set1_epi16(1);
  uint32_t i = 1;
  for (; i + 4 <= strings; i += 4) {
    __m256i l0, l1, l2, l3;
    if (ShortTextLanes(w, pool, poolSize, offsets[i], &l0) && ShortTextLanes(w, pool, poolSize, offsets[i + 1], &l1) &&
        ShortTextLanes(w, pool, poolSize, offsets[i + 2], &l2) && ShortTextLanes(w, pool, poolSize, offsets[i + 3], &l3)) {
      // Each text's sixteen lanes to eight sums of pairs, then pairs of
      // those across the four: per half of the vector, each text's sum of
      // its half.
      const __m256i s01 = _mm256_hadd_epi32(_mm256_madd_epi16(l0, ones), _mm256_madd_epi16(l1, ones));
      const __m256i s23 = _mm256_hadd_epi32(_mm256_madd_epi16(l2, ones), _mm256_madd_epi16(l3, ones));
      const __m256i s = _mm256_hadd_epi32(s01, s23);
      const __m128i sums = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(hashes + i), _mm_and_si128(sums, _mm_set1_epi32(0xFFFF)));
      continue;
    }
    for (uint32_t j = i; j < i + 4; ++j) {
      if (!HashOneTextAvx2(w, pool, poolSize, offsets[j], &hashes[j])) return false;
    }
  }
  for (; i < strings; ++i) {
    if (!HashOneTextAvx2(w, pool, poolSize, offsets[i], &hashes[i])) return false;
  }
  return true;
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif
#endif

}  // namespace

bool HashPoolTexts(const uint32_t* offsets, uint32_t strings, const char* pool, size_t poolSize, uint32_t* hashes,
                   PoolHashVectors vectors) {
#if defined(__SSE2__)
#if defined(__x86_64__) && defined(__GNUC__)
  if (vectors == PoolHashVectors::kWidest && HaveAvx2()) return HashTextsAvx2(offsets, strings, pool, poolSize, hashes);
#endif
  (void)vectors;
  return HashTextsSse2(offsets, strings, pool, poolSize, hashes);
#else
  (void)vectors;
  for (uint32_t i = 1; i < strings; ++i) {
    if (offsets[i] >= poolSize) return false;
    hashes[i] = DescriptionHash(pool + offsets[i]);
  }
  return true;
#endif
}

}  // namespace Qvpf
