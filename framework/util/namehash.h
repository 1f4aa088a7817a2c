// The hash of the maps and sets keyed by a name: it takes a string_view, so
// that a look-up with a narrow pointer or a view builds no string. Not
// declared noexcept: the standard library then keeps each entry's hash
// beside it, and a look-up compares hashes before texts instead of hashing
// the names of its bucket again.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace Qvpf {

struct HashedName;

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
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
