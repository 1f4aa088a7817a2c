/*
 * Collects typed records and lays them out as one blob on request. AddRecord stores padded copies
 * and marks the blob stale; GetBlob rebuilds it only then. The pointer GetBlob hands out belongs
 * to the object and may dangle after a later rebuild.
 */
#include "ui/docevent/core/rendersenddata.h"

#include <cstring>

#include "framework/plugin/privateescapes.h"

namespace Qvpf {

namespace {

void PutBlobWord(std::vector<BYTE>& out, size_t at, DWORD value) { std::memcpy(out.data() + at, &value, 4); }

}  // namespace

UINT CRenderSendData::AddRecord(DWORD type, DWORD size, const void* data) {
  if (size == 0 || data == nullptr) return 0;
  // Rounds up to a multiple of four: size 5 gives an 8-byte block with three zero bytes, while the
  // record's size field stays 5.
  Record record{type, size, std::vector<BYTE>((static_cast<size_t>(size) + 3) & ~size_t{3}, 0)};
  std::memcpy(record.block.data(), data, size);
  payload_ += static_cast<DWORD>(record.block.size());
  records_.push_back(std::move(record));
  dirty_ = true;
  return size;
}

UINT CRenderSendData::GetBlob(DWORD* size, const BYTE** data) {
  const DWORD count = static_cast<DWORD>(records_.size());
  // Each record adds 8 bytes for type and size. Records of 5 and 4 bytes give 12 + 16 = 28.
  const DWORD bytes = payload_ + 8 * count;
  if (size == nullptr || data == nullptr || (bytes == 0 && count == 0)) return 0;
  if (dirty_) {
    blob_.assign(bytes + kRenderDataOverhead, 0);
    PutBlobWord(blob_, 0, kRenderDataStart);
    PutBlobWord(blob_, 4, kRenderDataHeaderSize);
    PutBlobWord(blob_, 8, kRenderDataVersion);
    PutBlobWord(blob_, 12, count);
    PutBlobWord(blob_, 16, bytes);
    size_t at = 20;
    for (const Record& r : records_) {
      PutBlobWord(blob_, at, r.type);
      PutBlobWord(blob_, at + 4, r.size);
      std::memcpy(blob_.data() + at + 8, r.block.data(), r.block.size());
      at += 8 + r.block.size();
    }
    PutBlobWord(blob_, at, kRenderDataEnd);
    PutBlobWord(blob_, at + 4, 0);
    dirty_ = false;
  }
  *size = static_cast<DWORD>(blob_.size());
  *data = blob_.data();
  return *size;
}

}  // namespace Qvpf
