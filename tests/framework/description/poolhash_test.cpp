#include "framework/description/poolhash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"

namespace {

using Qvpf::DescriptionHash;
using Qvpf::HashPoolTexts;
using Qvpf::PoolHashVectors;

// A pool of texts of every length from 0 to 70 (the steps of 16 and 32
// bytes and either side of them), with bytes from 0x80 on, ended by a zero.
std::string MixedPool() {
  std::string pool;
  for (int length = 0; length <= 70; ++length) {
    for (int i = 0; i < length; ++i) pool += static_cast<char>(i % 5 == 3 ? 0x80 + (i * 37 + length) % 128 : 'A' + (i + length) % 58);
    pool += '\0';
  }
  return pool;
}

// Every offset of the pool, so that each text is hashed from every place in
// it and near the pool's end, in both forms, against the byte-by-byte hash.
TEST(PoolHashTest, MatchesTheHashOfEveryTextInBothForms) {
  const std::string pool = MixedPool();
  std::vector<uint32_t> offsets(pool.size() + 1);
  for (uint32_t i = 1; i < offsets.size(); ++i) offsets[i] = i - 1;
  const uint32_t strings = static_cast<uint32_t>(offsets.size());
  for (PoolHashVectors vectors : {PoolHashVectors::kWidest, PoolHashVectors::kSixteenBytes}) {
    SCOPED_TRACE(vectors == PoolHashVectors::kWidest ? "widest" : "sixteen bytes");
    std::vector<uint32_t> hashes(strings, 0xDEAD);
    ASSERT_TRUE(HashPoolTexts(offsets.data(), strings, pool.data(), pool.size(), hashes.data(), vectors));
    EXPECT_EQ(hashes[0], 0xDEADu);  // entry 0 is no text
    for (uint32_t i = 1; i < strings; ++i) {
      ASSERT_EQ(hashes[i], DescriptionHash(pool.data() + offsets[i])) << "offset " << offsets[i];
    }
  }
}

TEST(PoolHashTest, RefusesAnOffsetOutsideThePool) {
  const std::string pool = MixedPool();
  for (const uint32_t outside : {static_cast<uint32_t>(pool.size()), 0xFFFFFFFFu}) {
    const uint32_t offsets[] = {3, 0, 5, outside, 7};
    uint32_t hashes[5] = {};
    for (PoolHashVectors vectors : {PoolHashVectors::kWidest, PoolHashVectors::kSixteenBytes})
      EXPECT_FALSE(HashPoolTexts(offsets, 5, pool.data(), pool.size(), hashes, vectors));
  }
}

}  // namespace
