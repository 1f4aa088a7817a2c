// The two passes of the check of a compiled description read from a file:
// the hashes of the texts of its string pool (each the DescriptionHash of
// the text at its offset, up to the text's first zero byte), and the pass
// over a node table laid out as the compiler lays it out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvpf {

struct DescriptionNodeRecord;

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

// The check of a node table laid out as the compiler lays it out, in one
// pass front to back: the lists one after another, breadth-first (the list
// after each terminator is the child list of the next entry, in the table's
// order, that has one), every node reached. True when the table has that
// layout and every entry's indexes and hashes are sound, which is all a
// walk of the lists would find; false for any fault and for any other
// layout, which a walk then decides. `count` is at least 2 and the last node
// a terminator; hashOf[0] and hashOf[strings] are a value no 16-bit hash
// equals, hashOf[1] to hashOf[strings - 1] the texts' hashes.
bool IsCompiledNodeTableSound(const DescriptionNodeRecord* nodes, uint32_t count, const uint32_t* hashOf,
                              uint32_t strings, PoolHashVectors vectors = PoolHashVectors::kWidest);

}  // namespace Qvpf
