#include "ps/main/qvpsbuffer.h"

#include <atomic>
#include <cstring>

#include "framework/plugin/pstrace.h"
#include "framework/plugin/psmodulecontext.h"
#include "ps/main/rendermodule.h"

namespace Qvps {
namespace {

constexpr SIZE_T kMemBlockHeader = sizeof(MemBlock);
// The held output is flushed long before this; a larger request is refused
// rather than wrapped in the 32-bit size field.
constexpr uint64_t kMemBlockLargest = 0xFFFFFFFFull - kMemBlockHeader;

// A held output of 4 KB writes ends below 4 MB (the flush threshold); one
// large write can take it to twice that. A larger block is not kept.
constexpr DWORD kSpareHeldLargest = 0x800000;

// One block at most: a document whose held output begins in memory that an
// earlier document already touched copies at memcpy's speed, where a fresh
// block pays a page fault every 4 KB and a copy at each of its doublings.
std::atomic<MemBlock*> g_spareHeld{nullptr};

BYTE* DataAfterHeader(MemBlock* block) { return reinterpret_cast<BYTE*>(block) + kMemBlockHeader; }

void FillBlockHeader(MemBlock* block, HANDLE heap, DWORD size) {
  block->signature = kMemBlockSignature;
  block->heap = heap;
  block->size = size;
  block->data = DataAfterHeader(block);
}

}  // namespace

MemBlock* AllocMemBlock(HANDLE heap, DWORD size) {
  if (heap == nullptr) heap = RenderHeap();
  if (heap == nullptr) return nullptr;
  auto* block = static_cast<MemBlock*>(HeapAlloc(heap, 0, static_cast<SIZE_T>(size) + kMemBlockHeader));
  if (block == nullptr) return nullptr;
  FillBlockHeader(block, heap, size);
  return block;
}

bool IsValidMemBlock(const MemBlock* block) {
  if (block != nullptr && block->signature == kMemBlockSignature &&
      block->data == reinterpret_cast<const BYTE*>(block) + kMemBlockHeader)
    return true;
  DebugTrace(kTraceInfo, __FILE__, __LINE__, __func__, "Invalid MemBlock, addr = %08x.\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(block)));
  return false;
}

void FreeMemBlock(MemBlock* block) {
  if (IsValidMemBlock(block)) HeapFree(block->heap, 0, block);
}

MemBlock* MemBlockOfData(void* data) {
  if (data == nullptr) return nullptr;
  return reinterpret_cast<MemBlock*>(static_cast<BYTE*>(data) - kMemBlockHeader);
}

MemBlock* ReallocMemBlock(MemBlock* block, DWORD size) {
  if (!IsValidMemBlock(block)) return nullptr;
  HANDLE heap = block->heap;
  auto* moved = static_cast<MemBlock*>(HeapReAlloc(heap, 0, block, static_cast<SIZE_T>(size) + kMemBlockHeader));
  DebugTrace(kTraceInfo, __FILE__, __LINE__, __func__, "reallocMemBlock: pOld = 0x%08x pNew = 0x%08x dwSize = 0x%08x",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(block)),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(moved)), static_cast<unsigned>(size));
  if (moved != nullptr) {
    FillBlockHeader(moved, heap, size);
    return moved;
  }
  MemBlock* fresh = AllocMemBlock(heap, size);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh->data, block->data, block->size < size ? block->size : size);
  FreeMemBlock(block);
  return fresh;
}

void FreeSpareHeldBlock() {
  MemBlock* spare = g_spareHeld.exchange(nullptr);
  if (spare != nullptr) FreeMemBlock(spare);
}

CQvpsBuffer::~CQvpsBuffer() {
  if (data == nullptr) return;
  MemBlock* block = MemBlockOfData(data);
  if (!IsValidMemBlock(block)) return;
  // Kept only on the module's heap while it has no maximum: on a limited
  // heap the kept block would take room that other allocations need.
  if (reuse && block->heap == RenderHeap() && !RenderHeapHasMaximum() && block->size <= kSpareHeldLargest) {
    MemBlock* earlier = g_spareHeld.exchange(block);
    if (earlier != nullptr) FreeMemBlock(earlier);
    return;
  }
  HeapFree(block->heap, 0, block);
}

bool CQvpsBuffer::Grow(uint64_t needed) {
  if (data == nullptr) {
    if (capacity == 0 || capacity > kMemBlockLargest) return false;
    MemBlock* block = nullptr;
    if (reuse) {
      block = g_spareHeld.exchange(nullptr);
      if (block != nullptr && (block->heap != RenderHeap() || block->size < capacity)) {
        FreeMemBlock(block);
        block = nullptr;
      }
      if (block != nullptr) capacity = block->size;
    }
    if (block == nullptr) block = AllocMemBlock(nullptr, static_cast<DWORD>(capacity));
    if (block == nullptr) {
      DebugTrace(kTraceNotice, __FILE__, __LINE__, __func__, "hHeap(%08x), dwSize(%d).\n", 0u,
                 static_cast<int>(capacity));
      return false;
    }
    data = static_cast<BYTE*>(block->data);
    data[0] = 0;
    if (capacity > 1) data[1] = 0;
  }
  if (capacity - used >= needed) return true;
  uint64_t grown = capacity * 2;
  while (grown - used < needed && grown <= kMemBlockLargest) grown *= 2;
  MemBlock* block = grown > kMemBlockLargest ? nullptr : ReallocMemBlock(MemBlockOfData(data), static_cast<DWORD>(grown));
  if (block == nullptr) {
    DebugTrace(kTraceNotice, __FILE__, __LINE__, __func__, "dwSize(%d).\n", static_cast<int>(grown));
    return false;
  }
  data = static_cast<BYTE*>(block->data);
  capacity = grown;
  return true;
}

}  // namespace Qvps
