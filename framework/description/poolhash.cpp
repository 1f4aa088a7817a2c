#include "framework/description/poolhash.h"

#include "framework/description/compileddescription.h"

#include <algorithm>
#include <memory>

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
// processor has them, the 32 bytes are one vector of 32, and four short
// texts are summed at once.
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
    const __m128i halves = _mm_add_epi16(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    *hash = static_cast<uint16_t>(LaneSum(halves));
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
    if (ShortTextLanes(w, pool, poolSize, offsets[i], &l0) &&
        ShortTextLanes(w, pool, poolSize, offsets[i + 1], &l1) &&
        ShortTextLanes(w, pool, poolSize, offsets[i + 2], &l2) &&
        ShortTextLanes(w, pool, poolSize, offsets[i + 3], &l3)) {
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

// The one pass over the node table with AVX2, eight records a step, by a
// rule that needs no queue: the children of the entries, in the table's
// order, rise; each lies after its own entry, inside the table and right
// after a terminator; and there are as many as there are terminators before
// the last node. Rising and each after a terminator, they are distinct list
// starts, as many as the lists after the first: so each list starts at one
// child, in order, which is the queue's rule (and the child's entry lies
// before the terminator that ends the list before).
[[gnu::target("avx2")]] bool NodeTableSoundAvx2(const DescriptionNodeRecord* nodes, uint32_t count,
                                                const uint32_t* hashOf, uint32_t strings) {
  static_assert(sizeof(DescriptionNodeRecord) == 12);
  const int* const words = reinterpret_cast<const int*>(nodes);  // three words a record
  const int* const hashWords = reinterpret_cast<const int*>(hashOf);
  const uint32_t end = count - 1;  // the last node, a terminator, starts no list
  // Of a step's 24 words (three vectors), record r's word j is word 3r + j:
  // where each of the three vectors holds it.
  const __m256i at0 = _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5);
  const __m256i at1 = _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6);
  const __m256i at2 = _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7);
  // Moves lanes up by one, two and four (the lowest lanes take lane 0).
  const __m256i up1 = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
  const __m256i up2 = _mm256_setr_epi32(0, 0, 0, 1, 2, 3, 4, 5);
  const __m256i up4 = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 2, 3);
  const __m256i top = _mm256_set1_epi32(7);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi32(-1);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i low = _mm256_set1_epi32(0xFFFF);
  const __m256i textLimit = _mm256_set1_epi32(static_cast<int>(strings));
  // The highest node index; below 2^31, as the file is below 4 GB.
  const __m256i nodeLimit = _mm256_set1_epi32(static_cast<int>(count - 1));
  __m256i position = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8);
  __m256i bad = zero;       // any fault leaves bits here
  __m256i highest = zero;   // the highest child so far, in every lane
  __m256i balance = zero;   // terminators less children, per lane
  uint32_t i = 1;
  for (; i + 8 <= end; i += 8) {
    const int* const w = words + 3 * size_t{i};
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16));
    const __m256i texts = _mm256_blend_epi32(
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, at0), _mm256_permutevar8x32_epi32(b, at0), 0x38),
        _mm256_permutevar8x32_epi32(c, at0), 0xC0);
    const __m256i hashes = _mm256_blend_epi32(
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, at1), _mm256_permutevar8x32_epi32(b, at1), 0x18),
        _mm256_permutevar8x32_epi32(c, at1), 0xE0);
    const __m256i child = _mm256_blend_epi32(
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, at2), _mm256_permutevar8x32_epi32(b, at2), 0x1C),
        _mm256_permutevar8x32_epi32(c, at2), 0xE0);
    // The entries' hashes against the texts' (an index past the table
    // reads the entry after it).
    const __m256i keyword = _mm256_and_si256(texts, low);
    const __m256i terminator = _mm256_cmpeq_epi32(keyword, zero);
    const __m256i keywordHash =
        _mm256_i32gather_epi32(hashWords, _mm256_min_epu32(keyword, textLimit), 4);
    const __m256i valueHash =
        _mm256_i32gather_epi32(hashWords, _mm256_min_epu32(_mm256_srli_epi32(texts, 16), textLimit), 4);
    const __m256i wrong = _mm256_or_si256(_mm256_xor_si256(keywordHash, _mm256_and_si256(hashes, low)),
                                          _mm256_xor_si256(valueHash, _mm256_srli_epi32(hashes, 16)));
    bad = _mm256_or_si256(bad, _mm256_andnot_si256(terminator, wrong));
    // The entries' children: inside the table, after their entry, right
    // after a terminator, above every child before.
    const __m256i has = _mm256_andnot_si256(_mm256_or_si256(terminator, _mm256_cmpeq_epi32(child, zero)), ones);
    const __m256i inside = _mm256_min_epu32(child, nodeLimit);
    bad = _mm256_or_si256(bad, _mm256_andnot_si256(_mm256_cmpeq_epi32(inside, child), has));
    bad = _mm256_or_si256(bad, _mm256_andnot_si256(_mm256_cmpgt_epi32(inside, position), has));
    const __m256i before = _mm256_sub_epi32(inside, one);
    const __m256i beforeWord = _mm256_mask_i32gather_epi32(
        zero, words, _mm256_add_epi32(_mm256_add_epi32(before, before), before), has, 4);
    bad = _mm256_or_si256(bad, _mm256_and_si256(beforeWord, low));
    // The highest child before each lane: the children moved up a lane with
    // the highest so far in lane 0, then each lane the highest of those up
    // to it.
    const __m256i own = _mm256_and_si256(inside, has);
    __m256i earlier = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(own, up1), highest, 0x01);
    earlier = _mm256_max_epi32(earlier, _mm256_permutevar8x32_epi32(earlier, up1));
    earlier = _mm256_max_epi32(earlier, _mm256_permutevar8x32_epi32(earlier, up2));
    earlier = _mm256_max_epi32(earlier, _mm256_permutevar8x32_epi32(earlier, up4));
    bad = _mm256_or_si256(bad, _mm256_andnot_si256(_mm256_cmpgt_epi32(inside, earlier), has));
    highest = _mm256_permutevar8x32_epi32(_mm256_max_epi32(earlier, own), top);
    balance = _mm256_add_epi32(_mm256_sub_epi32(balance, terminator), has);
    position = _mm256_add_epi32(position, _mm256_set1_epi32(8));
  }
  // The rest one by one, by the same rule.
  alignas(32) int lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), balance);
  int64_t terminatorsLessChildren = 0;
  for (const int lane : lanes) terminatorsLessChildren += lane;
  uint32_t high = static_cast<uint32_t>(_mm256_cvtsi256_si32(highest));
  for (; i < end; ++i) {
    const DescriptionNodeRecord& n = nodes[i];
    if (n.keyword == 0) {
      ++terminatorsLessChildren;
      continue;
    }
    if ((n.keywordHash ^ hashOf[std::min<uint32_t>(n.keyword, strings)]) |
        (n.valueHash ^ hashOf[std::min<uint32_t>(n.value, strings)]))
      return false;
    const uint32_t child = n.child;
    if (child == 0) continue;
    if (child >= count || child <= i || child <= high || nodes[child - 1].keyword != 0) return false;
    high = child;
    --terminatorsLessChildren;
  }
  return _mm256_testz_si256(bad, bad) && terminatorsLessChildren == 0;
}
#endif
#endif

// The one pass with a queue of the lists found: at each terminator the
// next list waiting must be the one after it.
bool NodeTableSoundQueued(const DescriptionNodeRecord* nodes, uint32_t count, const uint32_t* hashOf,
                          uint32_t strings) {
  // The child lists found, in the order found (fewer than `count`): those
  // before `lists` were reached, those up to `queue` still wait. A hash that
  // differs leaves bits in `bad`, a list that starts elsewhere in `badStart`
  // (the addresses of its start and of the node after the terminator,
  // computed without forming a pointer past the table).
  uint32_t bad = 0;
  uint64_t badStart = 0;
  const size_t textCount = strings;
  const uintptr_t base = reinterpret_cast<uintptr_t>(nodes);
  const std::unique_ptr<uint32_t[]> found(new uint32_t[count]);
  uint32_t* lists = found.get();
  uint32_t* queue = lists;
  const DescriptionNodeRecord* const last = nodes + count - 1;  // a terminator, after which no list starts
  for (const DescriptionNodeRecord* n = nodes + 1; n != last; ++n) {
    if (n->keyword != 0) {
      bad |= n->keywordHash ^ hashOf[std::min<size_t>(n->keyword, textCount)];
      bad |= n->valueHash ^ hashOf[std::min<size_t>(n->value, textCount)];
      const uint32_t child = n->child;
      *queue = child;
      queue += child != 0 ? 1 : 0;
    } else {
      // A terminator: the next list starts right after it.
      if (lists == queue) return false;
      badStart |= (base + uintptr_t{*lists++} * sizeof(DescriptionNodeRecord)) ^ reinterpret_cast<uintptr_t>(n + 1);
    }
  }
  return bad == 0 && badStart == 0 && lists == queue;
}

}  // namespace

bool IsCompiledNodeTableSound(const DescriptionNodeRecord* nodes, uint32_t count, const uint32_t* hashOf,
                              uint32_t strings, PoolHashVectors vectors) {
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
  if (vectors == PoolHashVectors::kWidest && HaveAvx2()) return NodeTableSoundAvx2(nodes, count, hashOf, strings);
#endif
  (void)vectors;
  return NodeTableSoundQueued(nodes, count, hashOf, strings);
}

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
