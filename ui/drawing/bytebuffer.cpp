/*
 * Manages a header and its data as a single malloc block that callers hold through one pointer.
 * Create must come first, since Extend and Append refuse a null owner. Growth allocates a new
 * block, copies the used bytes and frees the old one, so pointers into the data do not survive it.
 */
#include "ui/drawing/bytebuffer.h"

#include <cstdlib>
#include <cstring>

namespace Qvpf {
namespace {

thread_local int t_failAllocations = 0;
thread_local uint64_t t_allocations = 0;

ByteBuffer* AllocateBlock(uint32_t capacity) {
  if (t_failAllocations > 0) {
    --t_failAllocations;
    return nullptr;
  }
  // The 12 extra bytes are the 8-byte header and 4 data bytes beyond the capacity. The caller
  // still has to set used.
  void* block = std::malloc(static_cast<size_t>(capacity) + 12);
  if (block == nullptr) return nullptr;
  ++t_allocations;
  auto* buffer = static_cast<ByteBuffer*>(block);
  buffer->capacity = capacity;
  return buffer;
}

}  // namespace

namespace bytebuffer_test {
void FailAllocations(int count) { t_failAllocations = count; }
uint64_t AllocationCount() { return t_allocations; }
}  // namespace bytebuffer_test

bool ByteBuffer::Create(ByteBuffer*& owner) {
  if (owner != nullptr) return true;
  ByteBuffer* buffer = AllocateBlock(kInitialCapacity);
  if (buffer == nullptr) return false;
  buffer->used = 0;
  buffer->data[0] = 0;
  owner = buffer;
  return true;
}

uint8_t* ByteBuffer::Extend(ByteBuffer*& owner, uint32_t length) {
  if (owner == nullptr) return nullptr;
  ByteBuffer* buffer = owner;
  // Equality grows too: with 1000 of 1024 bytes used, 24 more move the buffer to 2048.
  if (length >= buffer->capacity - buffer->used) {
    // Adding 3000 bytes to a 1024-byte buffer gives 1024 + 2048 + 1024 = 4096.
    const uint64_t capacity = static_cast<uint64_t>(buffer->capacity) + (length / 1024u) * 1024ull + 1024u;
    if (capacity + 12 > UINT32_MAX) return nullptr;
    ByteBuffer* grown = AllocateBlock(static_cast<uint32_t>(capacity));
    if (grown == nullptr) return nullptr;
    grown->used = buffer->used;
    std::memcpy(grown->data, buffer->data, buffer->used);
    grown->data[grown->used] = 0;
    std::free(buffer);
    owner = buffer = grown;
  }
  uint8_t* room = buffer->data + buffer->used;
  buffer->used += length;
  buffer->data[buffer->used] = 0;
  return room;
}

bool ByteBuffer::Append(ByteBuffer*& owner, const void* bytes, uint32_t length) {
  if (length == 0) return true;
  if (bytes == nullptr) return false;
  // The source must not lie in this same buffer, because growth frees the old block before the
  // copy.
  uint8_t* room = Extend(owner, length);
  if (room == nullptr) return false;
  std::memcpy(room, bytes, length);
  return true;
}

void ByteBuffer::Free(ByteBuffer*& owner) {
  std::free(owner);
  owner = nullptr;
}

}  // namespace Qvpf
