// Cutting UTF-16 text to a number of units at a whole character, for the
// fixed fields and limited buffers that texts are copied into.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/wstring.h"

namespace qvplat {

// How many leading units of `text` a cut to at most `limit` UTF-16 units
// keeps at a whole character: all of them when the text fits, else `limit`,
// or one less where the unit before the cut is the first half of a surrogate
// pair (no lone high surrogate is left at the end). A field of N units with
// its terminator takes a cut to N - 1.
inline size_t WholeCharacterCut(WStringView text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t n = limit;
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return n;
}

}  // namespace qvplat
