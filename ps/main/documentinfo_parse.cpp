// The render-data blob as the rendering plug-in takes it.
#include <cstring>
#include <memory>
#include <new>

#include "framework/rules/settingsqueries.h"
#include "framework/plugin/privateescapes.h"
#include "ps/main/documentinfo.h"

namespace Qvpf {

namespace {

// Copies the word out because a header size or offset need not be a multiple of four, so a direct
// DWORD read could be misaligned. It checks no bounds; the caller must know that four bytes lie at
// the offset.
DWORD BlobWord(const BYTE* bytes, size_t offset) {
  DWORD value = 0;
  std::memcpy(&value, bytes + offset, sizeof(value));
  return value;
}

}  // namespace

DWORD DocumentInfoBase::Parse(IDeviceModelMgr* model, DWORD size, const BYTE* blob) {
  if (blob == nullptr || size < kRenderDataSmallest) return kEscapeFailed;
  // Lengths are checked and data read in this one copy, so a change to the caller's blob meanwhile
  // cannot undo a check. It is freed on return, so no record handler may keep a pointer into it.
  std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[size]);
  if (!copy) return kEscapeFailed;
  std::memcpy(copy.get(), blob, size);
  const BYTE* bytes = copy.get();
  const DWORD headerSize = BlobWord(bytes, 4);
  if (BlobWord(bytes, 0) != kRenderDataStart || headerSize < kRenderDataHeaderSize ||
      BlobWord(bytes, 8) < kRenderDataVersion || static_cast<int32_t>(BlobWord(bytes, 12)) < 0)
    return kEscapeFailed;

  bool failed = false;
  // The header size leaves out the first two words: 16 puts the first record at 24. In 32 bits,
  // 0xFFFFFFF8 would wrap to 0.
  uint64_t at = static_cast<uint64_t>(headerSize) + 8;
  for (;;) {
    // Every record header and its padded data lie within the blob; a blob
    // that ends without its end record is malformed.
    if (at + 8 > size) return kEscapeFailed;
    const DWORD type = BlobWord(bytes, static_cast<size_t>(at));
    if (type == kRenderDataEnd) break;
    const DWORD length = BlobWord(bytes, static_cast<size_t>(at) + 4);
    // Data is padded to four bytes: length 5 takes 8, so the next record starts 16 bytes on.
    const uint64_t padded = (static_cast<uint64_t>(length) + 3) & ~uint64_t{3};
    if (at + 8 + padded > size) return kEscapeFailed;
    const BYTE* data = bytes + at + 8;
    switch (type) {
      case kRecordJobInfo:
        if (m_jobInfo->Deserialize(data, length))
          jobInfoComplete = 1;
        else
          failed = true;
        break;
      case kRecordDevmodeFeatures:
        if (!ApplyDevmodeFeatures(model, length, data)) failed = true;
        break;
      case kRecordFaxCoverSheet:
        if (length != 0) {
          if (m_jobInfo->AttachBuffer(0, length, data))
            coverSheetPending = 1;
          else
            failed = true;
        }
        break;
      default:
        if (!OtherRecord(type, data, length)) failed = true;
        break;
    }
    at += 8 + padded;
  }
  return failed ? kEscapeFailed : size;
}

bool DocumentInfoBase::ApplyDevmodeFeatures(IDeviceModelMgr* model, DWORD size, const BYTE* data) {
  if (size == 0) return true;
  if (data == nullptr) return false;
  // Without a model the pairs are not applied, but the block still gets them.
  if (model != nullptr) ApplyFeatureOptionPairs(model, size, data);
  return m_jobInfo->AttachBuffer(1, size, data);
}

bool DocumentInfoBase::OtherRecord(DWORD type, const BYTE* data, DWORD size) {
  switch (type) {
    case kRecordBuffer3:
      return size == 0 || m_jobInfo->AttachBuffer(2, size, data);
    case kRecordBuffer4:
      return size == 0 || m_jobInfo->AttachBuffer(3, size, data);
    case kRecordPair:
      // A shorter record leaves the earlier pair in place and still counts as taken.
      if (size >= 8) {
        pairRecord[0] = BlobWord(data, 0);
        pairRecord[1] = BlobWord(data, 4);
      }
      return true;
    case kRecordBytes:
      if (size != 0) bytesRecord.assign(data, data + size);
      return true;
    default:
      return true;
  }
}

}  // namespace Qvpf
