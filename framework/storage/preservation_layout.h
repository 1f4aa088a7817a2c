// The storage layout of one category: which features the category holds,
// the type, size and count of each value, and where each value lies in the
// category's area. One routine computes it (ComputeFeatureLayout) for every
// user: the stores of the settings storage and the light devmode accessor,
// so that both place each feature at the same offset. The layout records
// are also the format of the layout caches in printer data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/storage/storagetypes.h"
#include "platform/win32.h"

namespace Qvpf {

// One feature of a layout; 32 bytes, little-endian, the unit of the layout
// caches ("FeatureDataCache_..." values, one record after the other).
struct FeatureLayoutRecord {
  uint32_t featureNode = 0;   // index of the "*Feature:" node; its value is the feature name
  uint32_t defaultNode = 0;   // first "*DefaultOption:" child, else first "*Option:" child
  uint32_t orderNode = 0;     // first "*DMOrder:" child, 0 when none
  uint32_t dataType = 0;      // FeatureDataType code
  uint32_t elementSize = 0;   // bytes per element
  uint32_t elementCount = 0;  // from "*DataType:", 1 by default
  uint32_t offset = 0;        // byte offset of the value in the category's area
  uint8_t pickOne = 0;        // "*InputType:" is exactly "PickOne"
  uint8_t encrypt = 0;        // "*Security:" is exactly "Encrypt"
  uint8_t reserved[2] = {0, 0};  // written as zero, ignored when read

  // element size x element count.
  uint32_t ByteSize() const { return elementSize * elementCount; }
};
static_assert(sizeof(FeatureLayoutRecord) == 32);
static_assert(offsetof(FeatureLayoutRecord, dataType) == 12);
static_assert(offsetof(FeatureLayoutRecord, offset) == 24);
static_assert(offsetof(FeatureLayoutRecord, pickOne) == 28);
static_assert(offsetof(FeatureLayoutRecord, encrypt) == 29);

// A category's area as the values see it: the bytes and how many there are.
// Every read and write of a value checks offset + size against `size`.
struct FeatureArea {
  BYTE* data = nullptr;
  DWORD size = 0;
};

// The codes of "*DataType:" names.
enum FeatureDataType : uint32_t {
  kDataChar = 0,
  kDataShort = 1,
  kDataLong = 2,
  kDataFloat = 3,
  kDataDouble = 4,
  kDataBool = 5,
  kDataBit = 6,
  kDataByte = 7,
  kDataWord = 8,
  kDataDword = 9,
  kDataStr = 10,
};

// The type name (matched exactly, case-sensitively) to its code and element
// size; false for a name that is not a data type ("QWORD", "dword").
bool LookUpDataType(const std::string& name, uint32_t& code, uint32_t& elementSize);
// The name of a code; "?" for an unknown code.
const char* DataTypeName(uint32_t code);

// Largest value a layout accepts for one feature, and largest area. A
// feature whose value would be larger, or that would push the area past the
// limit, is left out of the layout like a feature of an unknown type.
inline constexpr DWORD kMaxFeatureValueBytes = 1u << 20;
inline constexpr DWORD kMaxLayoutAreaBytes = 16u << 20;

// The nine categories: how a feature is matched to one, and the printer-data
// value that caches its layout.
struct CategoryDescriptor {
  int32_t category;
  const char* name;             // for listings: "OEMDM_MUST", "EXTERNAL/DOC_PROPERTY", ...
  const char* dataType;         // "*OEMDataType:" value
  const char* featureType;      // "*Featuretype:" value, null when the category has none
  const char* featureProperty;  // "*FeatureProperty:" value, null when none
  const WCHAR* cacheName;    // "FeatureDataCache_..."
};
// Null for a category outside 0..8.
const CategoryDescriptor* GetCategoryDescriptor(int32_t category);
// The category of a triple (feature type given only for "EXTERNAL", property
// only for "EXTERNAL_PRINTERDATA"); -1 when no category matches.
int32_t FindCategory(const char* dataType, const char* featureType, const char* featureProperty);
// The cache value name of a triple; null when no category matches.
const WCHAR* GetLayoutCacheName(const char* dataType, const char* featureType, const char* featureProperty);

// The text of the feature node's first child with `keyword`, through the
// process-wide attribute cache; null when the feature has no such child.
const char* GetCachedFeatureAttribute(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                                      const char* keyword);

// The steps of a layout, each usable on its own.
// The top-level features of a triple, in description order; false only
// when the description cannot list its features.
bool SelectLayoutFeatures(CDeviceDescription_PlugIn* description, const char* dataType, const char* featureType,
                          const char* featureProperty, std::vector<NodeHandle>& nodes);
// "DWORD" and 1 unless "*DataType:" says otherwise ("STR(64)": "STR", 64).
void ReadLayoutDataType(CDeviceDescription_PlugIn* description, const NodeHandle& feature, std::string& typeName,
                        DWORD& count);
// The parts of one record. The data type fails for a name not in the table,
// an element count of 0 and a value larger than kMaxFeatureValueBytes; the
// default option fails for a feature without "*DefaultOption:" and
// "*Option:"; the others always succeed.
bool ReadRecordDataType(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                        FeatureLayoutRecord& record);
void ReadRecordInputType(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                         FeatureLayoutRecord& record);
void ReadRecordSecurity(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                        FeatureLayoutRecord& record);
bool ReadRecordDefaultOption(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                             FeatureLayoutRecord& record);
void ReadRecordDMOrder(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                       FeatureLayoutRecord& record);
// One whole record (offset 0), the parts in the order above; false at the
// first part that fails.
bool FillLayoutRecord(CDeviceDescription_PlugIn* description, const NodeHandle& feature, FeatureLayoutRecord& record);
// The devmode category's order: ascending by the byte-wise text of each
// record's "*DMOrder:" value (a record without one has the empty text).
// Stable: records of equal texts keep their order.
void SortDevmodeLayout(CDeviceDescription_PlugIn* description, std::vector<FeatureLayoutRecord>& records);
// Each record in order gets the running total (starting at `areaSize`) as
// its offset; `areaSize` ends as the total. A record that would push the
// total past kMaxLayoutAreaBytes is removed.
void AssignLayoutOffsets(DWORD& areaSize, std::vector<FeatureLayoutRecord>& records);

// The whole layout of a triple: select, records (a feature whose record
// fails is left out), the devmode sort for "OEMDM_MUST", offsets from
// `*areaSize` (0 when null). False only when the selection fails.
bool ComputeFeatureLayout(CDeviceDescription_PlugIn* description, const char* dataType, const char* featureType,
                          const char* featureProperty, std::vector<FeatureLayoutRecord>& records,
                          DWORD* areaSize = nullptr);
// The same by category number; false also for a category outside 0..8.
bool ComputeFeatureLayout(CDeviceDescription_PlugIn* description, int32_t category,
                          std::vector<FeatureLayoutRecord>& records, DWORD* areaSize = nullptr);

// Checks a cached layout value against the description before it is used:
// at least one whole record (extra bytes after the last whole record are
// ignored); every feature node a top-level "*Feature:" node of the
// description, every default node and order node (when not 0) a node with a
// value; a known data type with its table element size; values placed one
// after the other from 0 (each offset the end of the previous value), every
// value inside the area, the area at most kMaxLayoutAreaBytes. On success
// the records and the area size (end of the last value) are given back.
bool ParseCachedLayout(CDeviceDescription_PlugIn* description, const BYTE* data, DWORD size,
                       std::vector<FeatureLayoutRecord>& records, DWORD& areaSize);

}  // namespace Qvpf
