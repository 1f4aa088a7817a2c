// Memory blocks on a heap that carry a 32-byte header in front of their
// data, so that a block is recognised, resized and freed from its data
// pointer alone, and the growable byte buffer of the held output.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace Qvps {

inline constexpr DWORD kMemBlockSignature = 0x51567044;  // bytes "DpVQ" in memory

struct MemBlock {
  DWORD signature;
  HANDLE heap;
  DWORD size;
  void* data;
};
static_assert(sizeof(MemBlock) == 32);

// A block of `size` data bytes from `heap` (null: the module's private
// heap); null when the heap refuses.
MemBlock* AllocMemBlock(HANDLE heap, DWORD size);
// Resizes in the block's own heap, moving it when it must; null with the old
// block untouched when neither a resize nor a new block can be had.
MemBlock* ReallocMemBlock(MemBlock* block, DWORD size);
// Not null, signature and data pointer right; otherwise the trace gets
// "Invalid MemBlock, addr = %08x.\n".
bool IsValidMemBlock(const MemBlock* block);
// Returns a valid block to its heap; an invalid one is left alone.
void FreeMemBlock(MemBlock* block);
// The block whose data begins at `data`, or null.
MemBlock* MemBlockOfData(void* data);

// The held output's block of an ended document, kept for the next one on a
// growable private heap (see CQvpsBuffer's `reuse`); freed here before the
// module's heap is destroyed.
void FreeSpareHeldBlock();

class CQvpsBuffer {
 public:
  CQvpsBuffer() = default;
  explicit CQvpsBuffer(uint64_t capacity) : capacity(capacity) {}
  // With `reuse`, the first Grow takes the block an earlier buffer of this
  // kind left (its capacity when larger than `capacity`), and the
  // destructor leaves its own block for the next one.
  CQvpsBuffer(uint64_t capacity, bool reuse) : capacity(capacity), reuse(reuse) {}
  virtual ~CQvpsBuffer();
  CQvpsBuffer(const CQvpsBuffer&) = delete;
  CQvpsBuffer& operator=(const CQvpsBuffer&) = delete;

  // Room for `needed` more bytes after the used part: the first call
  // allocates the starting capacity, later ones double it as often as
  // needed. False (contents and capacity kept) when the heap refuses.
  bool Grow(uint64_t needed);

  BYTE* data = nullptr;
  uint64_t capacity = 0;
  uint64_t used = 0;

 private:
  bool reuse = false;
};

}  // namespace Qvps
