// The hashes of the texts of a compiled description's string pool, as the
// check of a block read from a file needs them: each the DescriptionHash of
// the text at its offset, up to the text's first zero byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvpf {

// Which vectors the hashes are summed in: the widest the processor has, or
// sixteen bytes (the form every processor of the platform has; named so
// that it can be tested on any).
enum class PoolHashVectors { kWidest, kSixteenBytes };

// Fills hashes[1] to hashes[strings - 1] with the hashes of the texts at
// offsets[1] to offsets[strings - 1]. The pool's last byte must be zero, so
// that every text ends inside it. False, at the first offset that lies
// outside the pool (the entries before it filled).
bool HashPoolTexts(const uint32_t* offsets, uint32_t strings, const char* pool, size_t poolSize, uint32_t* hashes,
                   PoolHashVectors vectors = PoolHashVectors::kWidest);

}  // namespace Qvpf
