// Private heaps: each heap keeps the set of its blocks, so that a block of
// another heap or a freed one is refused instead of corrupting memory, and
// HeapDestroy frees whatever is left.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/internal.h"
#include "platform/win32.h"

namespace qvplat {
namespace {

// The address of this object is the heap's handle. `used` is the sum of the sizes in `blocks`, so
// the two must change together under `lock`.
struct PrivateHeap {
  std::mutex lock;
  std::unordered_map<void*, SIZE_T> blocks;  // block -> its size
  SIZE_T maximum = 0;                        // 0: no limit
  SIZE_T used = 0;
  // Marks the heap of GetProcessHeap, which HeapDestroy refuses.
  bool process = false;
};

// Its lock guards the set and the process pointer, not the contents of the heaps, which have their
// own locks.
struct HeapTable {
  std::mutex lock;
  std::unordered_set<PrivateHeap*> heaps;
  PrivateHeap* process = nullptr;
};

// Counts calls of HeapAlloc and HeapReAlloc, failed ones included. Relaxed order is enough, as no
// other data depends on it.
std::atomic<unsigned long long> g_heapAllocations{0};

HeapTable& Heaps() {
  static HeapTable* table = new HeapTable;  // outlives every static user
  return *table;
}

// The handle is only compared with the known addresses and not followed, so a value that was never
// a heap gives null.
PrivateHeap* FindHeap(HANDLE handle) {
  HeapTable& table = Heaps();
  std::lock_guard<std::mutex> guard(table.lock);
  auto* heap = static_cast<PrivateHeap*>(handle);
  return table.heaps.count(heap) ? heap : nullptr;
}

void* HeapFailure(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace
}  // namespace qvplat

using qvplat::PrivateHeap;

// The initial size is only checked against the maximum; nothing is reserved for it.
HANDLE HeapCreate(DWORD, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) {
  // A heap with a maximum cannot start larger than it.
  if (dwMaximumSize != 0 && dwInitialSize > dwMaximumSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* heap = new PrivateHeap;
  heap->maximum = dwMaximumSize;
  auto& table = qvplat::Heaps();
  std::lock_guard<std::mutex> guard(table.lock);
  table.heaps.insert(heap);
  return heap;
}

HANDLE GetProcessHeap() {
  auto& table = qvplat::Heaps();
  std::lock_guard<std::mutex> guard(table.lock);
  if (!table.process) {
    table.process = new PrivateHeap;
    table.process->process = true;
    table.heaps.insert(table.process);
  }
  return table.process;
}

BOOL HeapDestroy(HANDLE hHeap) {
  PrivateHeap* heap = qvplat::FindHeap(hHeap);
  if (!heap || heap->process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    auto& table = qvplat::Heaps();
    std::lock_guard<std::mutex> guard(table.lock);
    // Taken out of the table before its blocks are freed, so that a later call with this handle
    // fails in FindHeap.
    table.heaps.erase(heap);
  }
  for (auto& [block, size] : heap->blocks) std::free(block);
  delete heap;
  return TRUE;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  qvplat::g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
  PrivateHeap* heap = qvplat::FindHeap(hHeap);
  if (!heap) return qvplat::HeapFailure(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> guard(heap->lock);
  // Compares with the room left, because used + dwBytes could wrap round. With a maximum of 100
  // and 60 used, 40 bytes fit and 41 do not.
  if (heap->maximum && dwBytes > heap->maximum - heap->used) return qvplat::HeapFailure(ERROR_NOT_ENOUGH_MEMORY);
  // A request for zero bytes still gets a block of its own, recorded with size 0 so that it uses
  // none of the maximum.
  void* block = std::malloc(dwBytes ? dwBytes : 1);
  if (!block) return qvplat::HeapFailure(ERROR_NOT_ENOUGH_MEMORY);
  if (dwFlags & HEAP_ZERO_MEMORY) std::memset(block, 0, dwBytes);
  heap->blocks[block] = dwBytes;
  heap->used += dwBytes;
  return block;
}

LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  qvplat::g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
  PrivateHeap* heap = qvplat::FindHeap(hHeap);
  if (!heap) return qvplat::HeapFailure(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> guard(heap->lock);
  auto it = heap->blocks.find(lpMem);
  if (it == heap->blocks.end()) return qvplat::HeapFailure(ERROR_INVALID_PARAMETER);
  const SIZE_T old = it->second;
  // In place, a block can only keep its size or shrink, and only the record changes. The smaller
  // size then counts as the old one, so growing back in place is refused.
  if (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) {
    if (dwBytes > old) return qvplat::HeapFailure(ERROR_NOT_ENOUGH_MEMORY);
    it->second = dwBytes;
    heap->used -= old - dwBytes;
    return lpMem;
  }
  // The old block's bytes count as free, since the new block replaces it. With a maximum of 100,
  // 80 used and an old size of 30, up to 50 bytes are allowed.
  if (heap->maximum && dwBytes > heap->maximum - (heap->used - old))
    return qvplat::HeapFailure(ERROR_NOT_ENOUGH_MEMORY);
  void* block = std::realloc(lpMem, dwBytes ? dwBytes : 1);
  // A failed realloc leaves the old block valid, and its record has not been touched yet, so the
  // caller can go on using it.
  if (!block) return qvplat::HeapFailure(ERROR_NOT_ENOUGH_MEMORY);
  if ((dwFlags & HEAP_ZERO_MEMORY) && dwBytes > old) std::memset(static_cast<BYTE*>(block) + old, 0, dwBytes - old);
  // Erase must come before the insertion: realloc may return the same address, and erasing
  // afterwards would drop the new record.
  heap->blocks.erase(it);
  heap->blocks[block] = dwBytes;
  heap->used = heap->used - old + dwBytes;
  return block;
}

BOOL HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  // Freeing null succeeds before the heap handle is even looked at.
  if (!lpMem) return TRUE;
  PrivateHeap* heap = qvplat::FindHeap(hHeap);
  if (!heap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(heap->lock);
  auto it = heap->blocks.find(lpMem);
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Read the size first; the erase on the next line ends the iterator's life.
  heap->used -= it->second;
  heap->blocks.erase(it);
  std::free(lpMem);
  return TRUE;
}

SIZE_T HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  PrivateHeap* heap = qvplat::FindHeap(hHeap);
  // Failure is the largest SIZE_T, because 0 is a valid size for a block. The last error is not
  // set.
  if (!heap) return static_cast<SIZE_T>(-1);
  std::lock_guard<std::mutex> guard(heap->lock);
  auto it = heap->blocks.find(const_cast<LPVOID>(lpMem));
  return it == heap->blocks.end() ? static_cast<SIZE_T>(-1) : it->second;
}

unsigned long long qvplat::test::HeapAllocationCount() { return qvplat::g_heapAllocations.load(); }
