// The growable byte block in which the output drivers write and the fax
// cover-sheet page travels: {u32 used, u32 capacity, capacity + 4 data
// bytes}, the byte after the used ones always 0. The owner keeps one
// pointer to it, which growth replaces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvpf {

struct ByteBuffer {
  static constexpr uint32_t kInitialCapacity = 1024;
  static constexpr size_t kHeaderSize = 8;

  uint32_t used;
  uint32_t capacity;
  uint8_t data[4];  // capacity + 4 bytes in the block

  // A new buffer when `owner` is null; otherwise nothing. False when the
  // block cannot be had.
  static bool Create(ByteBuffer*& owner);
  // Appends `length` bytes; length 0 does nothing. When the free space is
  // not larger than the length, the block grows to capacity + the length
  // rounded down to 1,024 + 1,024. False, and the buffer as it was, when
  // that capacity does not fit 32 bits or the block cannot be had.
  static bool Append(ByteBuffer*& owner, const void* bytes, uint32_t length);
  // Room for `length` more bytes at the end, grown as Append grows: the
  // used count already counts them and the 0 follows them; the caller
  // writes them. Null when the buffer cannot grow (left as it was).
  static uint8_t* Extend(ByteBuffer*& owner, uint32_t length);
  // Frees the block and clears the pointer.
  static void Free(ByteBuffer*& owner);

  // The whole block's size (header included): capacity + 12.
  size_t BlockSize() const { return static_cast<size_t>(capacity) + 12; }
  const char* Text() const { return reinterpret_cast<const char*>(data); }
};

namespace bytebuffer_test {
// Makes the next `count` block allocations on this thread fail.
void FailAllocations(int count);
// Blocks allocated on this thread since the program started.
uint64_t AllocationCount();
}  // namespace bytebuffer_test

}  // namespace Qvpf
