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

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

}  // namespace Qvpf
