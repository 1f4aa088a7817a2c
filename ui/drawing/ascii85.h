// ASCII85 of one block of bytes, without line breaks and without the
// end-of-data mark: groups of four bytes, most significant first; a zero
// group is "z", a final group of n bytes gives n + 1 characters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvpf {

// The most characters that `length` bytes can take.
constexpr size_t Ascii85Bound(size_t length) { return (length / 4) * 5 + 5; }

// Writes the code of the bytes to `out` (room for Ascii85Bound(length));
// returns the characters written.
size_t Ascii85Encode(const uint8_t* bytes, size_t length, char* out);
// The same for the bytes taken in reverse order (the last byte first).
size_t Ascii85EncodeReversed(const uint8_t* bytes, size_t length, char* out);

}  // namespace Qvpf
