// The settings escape's wire format, the contract with applications: the
// record an application hands to ExtEscape 0x1200 (read and written in
// place), the block of settings by identifier, and the result codes. All
// fields are little-endian as the 64-bit process lays them out; the record
// and its payloads come at any alignment, so they are only ever copied with
// memcpy, never read through these types in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvpf {

inline constexpr int kDdmSessionEscape = 0x1200;

// The record: the header below, then `size` bytes of data.
struct SettingsEscapeRecord {
  int32_t result;         // written for every request that is handled
  uint16_t requestClass;  // 0 session control, 1 size query, 2 read, 3 write
  uint16_t command;
  int32_t flags;          // only bits 0 to 2 are ever tested
  uint32_t size;          // class 1: written; classes 2 and 3: bytes of data
};
static_assert(sizeof(SettingsEscapeRecord) == 16);
inline constexpr size_t kDdmRecordDataOffset = sizeof(SettingsEscapeRecord);

inline constexpr uint16_t kDdmClassSession = 0;
inline constexpr uint16_t kDdmClassSize = 1;
inline constexpr uint16_t kDdmClassRead = 2;
inline constexpr uint16_t kDdmClassWrite = 3;

inline constexpr uint16_t kDdmCommandOpen = 1000;
inline constexpr uint16_t kDdmCommandBegin = 1001;
inline constexpr uint16_t kDdmCommandCommit = 1002;
inline constexpr uint16_t kDdmCommandFeatures = 1;
inline constexpr uint16_t kDdmCommandDevmode = 2;
inline constexpr uint16_t kDdmCommandFonts = 3;           // font substitutions
inline constexpr uint16_t kDdmCommandVsb = 4;             // security-marking data
inline constexpr uint16_t kDdmCommandWatermarkNames = 5;  // sizes and reads
inline constexpr uint16_t kDdmCommandWatermark = 6;       // writes: one watermark
inline constexpr uint16_t kDdmCommandMarginsList = 9;     // sizes and reads
inline constexpr uint16_t kDdmCommandMarginsEntry = 10;   // writes: one entry
inline constexpr uint16_t kDdmCommandMarginValues = 11;

// Flags of the watermark and margins-entry writes: the lowest bit set
// chooses the action.
inline constexpr int32_t kDdmFlagSelect = 1;
inline constexpr int32_t kDdmFlagStore = 2;
inline constexpr int32_t kDdmFlagDelete = 4;

inline constexpr int32_t kDdmResultDone = 1;
inline constexpr int32_t kDdmResultBufferTooSmall = -5;
inline constexpr int32_t kDdmResultDevmodeSize = -8;
inline constexpr int32_t kDdmResultFailed = -10;
inline constexpr int32_t kDdmResultNoPaperSize = -21;  // no paper size carries the code
inline constexpr int32_t kDdmResultNoWatermark = -22;  // neither list has the name

// The margin values: four uint16, left, top, right, bottom, as the page is
// oriented.
inline constexpr uint32_t kDdmMarginValuesBytes = 8;

// The block of settings by identifier: this header, `count` entries, then
// the value area of `valueBytes` bytes, values packed in entry order.
struct FeatureValueBlock {
  uint16_t count;
  uint16_t reserved;  // neither written by a read nor read by a write
  uint32_t valueBytes;
};
static_assert(sizeof(FeatureValueBlock) == 8);

struct FeatureValueEntry {
  uint16_t id;      // external identifier; 0 when the setting has none
  uint16_t type;    // 1 integer, 2 ANSI text, 3 LOGFONTA
  uint32_t size;    // bytes of the value
  uint32_t offset;  // from the start of the value area
};
static_assert(sizeof(FeatureValueEntry) == 12);

inline constexpr uint16_t kDdmEntryInteger = 1;
inline constexpr uint16_t kDdmEntryText = 2;
inline constexpr uint16_t kDdmEntryFont = 3;
// A type-1 value is read as 4 bytes and a type-3 value as a whole LOGFONTA,
// whatever the entry's size says.
inline constexpr uint32_t kDdmIntegerBytes = 4;
inline constexpr uint32_t kDdmFontBytes = 60;

// Bytes of a block with `count` entries and `valueBytes` of values.
inline constexpr uint64_t FeatureValueBlockSize(uint64_t count, uint64_t valueBytes) {
  return sizeof(FeatureValueBlock) + sizeof(FeatureValueEntry) * count + valueBytes;
}

}  // namespace Qvpf
