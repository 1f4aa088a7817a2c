// The hash of the maps and sets keyed by a name: it takes a string_view, so
// that a look-up with a narrow pointer or a view builds no string. Not
// declared noexcept: the standard library then keeps each entry's hash
// beside it, and a look-up compares hashes before texts instead of hashing
// the names of its bucket again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace Qvpf {

struct HashedName;

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const {
    // Names of up to 16 bytes (nearly every feature's) are read as two
    // words, which may overlap, and mixed by one wide multiplication: the
    // library's byte-wise hash was a tenth of an option read. Longer ones
    // (cache keys, texts) go through the library's.
    const size_t length = name.size();
    if (length > 16) return std::hash<std::string_view>{}(name);
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    uint64_t first = 0;
    uint64_t last = 0;
    if (length >= 8) {
      std::memcpy(&first, bytes, 8);
      std::memcpy(&last, bytes + length - 8, 8);
    } else if (length >= 4) {
      uint32_t head = 0;
      uint32_t tail = 0;
      std::memcpy(&head, bytes, 4);
      std::memcpy(&tail, bytes + length - 4, 4);
      first = head;
      last = tail;
    } else if (length > 0) {
      first = bytes[0] | static_cast<uint64_t>(bytes[length / 2]) << 8 | static_cast<uint64_t>(bytes[length - 1]) << 16;
    }
    const unsigned __int128 product = static_cast<unsigned __int128>(first ^ 0xA0761D6478BD642Full) *
                                      (last ^ length ^ 0xE7037ED1A0B428DBull);
    return static_cast<size_t>(static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64));
  }
  size_t operator()(const HashedName& name) const;
};

// A name with its hash worked out once, for a read that looks the same name
// up in several maps keyed by NameHash and NameEqual. The text is not
// copied: it must outlive the look-ups.
struct HashedName {
  explicit HashedName(std::string_view name) : text(name), hash(NameHash{}(name)) {}
  std::string_view text;
  size_t hash;
};

inline size_t NameHash::operator()(const HashedName& name) const { return name.hash; }

// The equality of the maps that are also searched with a HashedName.
struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  bool operator()(const HashedName& a, std::string_view b) const { return a.text == b; }
  bool operator()(std::string_view a, const HashedName& b) const { return a == b.text; }
};

}  // namespace Qvpf
