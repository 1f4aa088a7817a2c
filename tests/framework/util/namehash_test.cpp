#include "framework/util/namehash.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace Qvpf {
namespace {

// Every byte of a name counts, whatever its length (the short names are
// read as words that overlap), and a name hashes alike as a view and with
// its hash worked out beforehand.
TEST(NameHashTest, EveryByteOfANameCounts) {
  const NameHash hash;
  for (size_t length = 1; length <= 20; ++length) {
    const std::string name(length, 'a');
    std::unordered_set<size_t> seen{hash(name)};
    for (size_t at = 0; at < length; ++at) {
      std::string other = name;
      other[at] = 'b';
      EXPECT_TRUE(seen.insert(hash(other)).second) << length << " " << at;
    }
    EXPECT_EQ(hash(HashedName(name)), hash(name));
  }
  // Names that differ only in their length.
  std::unordered_set<size_t> lengths;
  for (size_t length = 0; length <= 20; ++length)
    EXPECT_TRUE(lengths.insert(hash(std::string(length, '\0'))).second) << length;
}

}  // namespace
}  // namespace Qvpf
