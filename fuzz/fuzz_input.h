// The fuzz input read as a stream of choices: bytes, little-endian words and
// runs of bytes, each answered with zeros (or fewer bytes) past the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvfuzz {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  unsigned Byte() { return at < size ? data[at++] : 0; }
  unsigned Word() {
    const unsigned low = Byte();
    return low | (Byte() << 8);
  }
  std::vector<uint8_t> Take(size_t n) {
    n = std::min(n, size - at);
    std::vector<uint8_t> bytes(data + at, data + at + n);
    at += n;
    return bytes;
  }
};

}  // namespace qvfuzz
