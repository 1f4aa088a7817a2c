/*
 * Turns the features of a device description into a storage layout: one record per selected
 * feature with its type, flags, node indices and byte offset in the category's area. Computing
 * runs in a fixed order: select the feature nodes, fill a record for each, sort when the data type
 * is OEMDM_MUST, then assign offsets, which depend on that order. The other route takes a cached
 * block of records and accepts it whole or not at all, after checking it against the description
 * and the same type table and size limits. Attribute reads of the computing route go through a
 * process-wide cache of node indices, used under its lock.
 */
#include "framework/storage/preservation_layout.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "framework/storage/attributecache.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

// One row per type name. The table is read in both directions, from name to code and from code to
// name, so names and codes must both stay unique.
struct DataTypeEntry {
  const char* name;
  uint32_t code;
  // Bytes per element. It is 0 for BIT, so a BIT record takes no room and the record after it gets
  // the same offset.
  uint32_t elementSize;
};

// In the order names are matched.
constexpr DataTypeEntry kDataTypes[] = {
    {"CHAR", kDataChar, 1},   {"SHORT", kDataShort, 2}, {"LONG", kDataLong, 4},  {"FLOAT", kDataFloat, 4},
    {"DOUBLE", kDataDouble, 8}, {"BOOL", kDataBool, 1}, {"BIT", kDataBit, 0},    {"BYTE", kDataByte, 1},
    {"WORD", kDataWord, 2},   {"DWORD", kDataDword, 4}, {"STR", kDataStr, 2},
};

// GetCategoryDescriptor and GetLayoutCacheName index this table by category number, so each row
// must stand at the position of its own category value.
constexpr CategoryDescriptor kCategories[kCategoryCount] = {
    {kCategoryDevmode, "OEMDM_MUST", "OEMDM_MUST", nullptr, nullptr, WSTR("FeatureDataCache_Devmode")},
    {kCategoryPrinterData, "PRINTERDATA", "PRINTERDATA", nullptr, nullptr, WSTR("FeatureDataCache_PrinterData")},
    {kCategoryDocProperty, "EXTERNAL/DOC_PROPERTY", "EXTERNAL", "DOC_PROPERTY", nullptr,
     WSTR("FeatureDataCache_UserInfoDocProp")},
    {kCategoryPrinterProperty, "EXTERNAL/PRINTER_PROPERTY", "EXTERNAL", "PRINTER_PROPERTY", nullptr,
     WSTR("FeatureDataCache_UserInfoPrnProp")},
    {kCategoryPopUp, "EXTERNAL/POPUP", "EXTERNAL", "POPUP", nullptr, WSTR("FeatureDataCache_UserInfoPopUp")},
    {kCategoryNonDev, "OEMDM", "OEMDM", nullptr, nullptr, WSTR("FeatureDataCache_NonDev")},
    {kCategoryTemporary, "TEMPORARY", "TEMPORARY", nullptr, nullptr, WSTR("FeatureDataCache_Temp")},
    {kCategoryDeviceOptions, "EXTERNAL_PRINTERDATA/DEVICE_OPTIONS", "EXTERNAL_PRINTERDATA", nullptr,
     "DEVICE_OPTIONS", WSTR("FeatureDataCache_UserDeviceOptions")},
    {kCategoryDeviceCommunication, "EXTERNAL_PRINTERDATA/DEVICE_COMMUNICATION", "EXTERNAL_PRINTERDATA", nullptr,
     "DEVICE_COMMUNICATION", WSTR("FeatureDataCache_UserDeviceCommunication")},
};

// Null and "" both mean "not given".
bool SameOptionalText(const char* a, const char* b) {
  const bool aEmpty = a == nullptr || *a == '\0';
  const bool bEmpty = b == nullptr || *b == '\0';
  // With one side empty the texts match only if the other is empty too; this also keeps null away
  // from strcmp.
  if (aEmpty || bEmpty) return aEmpty == bEmpty;
  return std::strcmp(a, b) == 0;
}

// Null equals nothing, not even null, so a missing attribute never passes as a match.
// SameOptionalText differs here.
bool Equals(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// The index of the feature's first child with the keyword, 0 when none.
DWORD FirstChild(CDeviceDescription_PlugIn* description, const NodeHandle& feature, const char* keyword) {
  // Index 0 can serve as "none" because callers treat node 0 as no node.
  NodeHandle found;
  if (description->FindNthNode(&feature, &found, keyword, 0) != S_OK) return 0;
  return found.index;
}

// Whether the node carries the keyword; true when the description cannot
// tell (only the compiled description shows node keywords).
bool NodeHasKeyword(CDeviceDescription_PlugIn* description, DWORD node, const char* keyword) {
  auto* compiled = dynamic_cast<CDeviceDescription_PlugIn_bin*>(description);
  if (compiled == nullptr) return true;
  const CompiledDescription& block = compiled->Compiled();
  // The index may come from a cache entry made for another description, so its range is checked
  // before Node() is called. A keyword of 0 means the node has no keyword text.
  if (node == 0 || node >= block.NodeCount() || block.Node(node).keyword == 0) return false;
  return std::strcmp(block.Text(block.Node(node).keyword), keyword) == 0;
}

}  // namespace

// The match is exact and case-sensitive; on false both outputs keep their old values.
bool LookUpDataType(const std::string& name, uint32_t& code, uint32_t& elementSize) {
  for (const DataTypeEntry& entry : kDataTypes) {
    if (name == entry.name) {
      code = entry.code;
      elementSize = entry.elementSize;
      return true;
    }
  }
  return false;
}

// An unknown code gives "?", never null. No table row has that name, so passing the result to
// LookUpDataType fails, which ParseCachedLayout relies on.
const char* DataTypeName(uint32_t code) {
  for (const DataTypeEntry& entry : kDataTypes)
    if (entry.code == code) return entry.name;
  return "?";
}

const CategoryDescriptor* GetCategoryDescriptor(int32_t category) {
  if (category < 0 || category >= kCategoryCount) return nullptr;
  return &kCategories[category];
}

// All three texts must match a row, with null and "" interchangeable: "EXTERNAL", "POPUP", ""
// finds kCategoryPopUp, while "EXTERNAL" with no feature type finds nothing and gives -1.
int32_t FindCategory(const char* dataType, const char* featureType, const char* featureProperty) {
  if (dataType == nullptr) return -1;
  for (const CategoryDescriptor& row : kCategories) {
    if (std::strcmp(row.dataType, dataType) == 0 && SameOptionalText(row.featureType, featureType) &&
        SameOptionalText(row.featureProperty, featureProperty))
      return row.category;
  }
  return -1;
}

const WCHAR* GetLayoutCacheName(const char* dataType, const char* featureType, const char* featureProperty) {
  const int32_t category = FindCategory(dataType, featureType, featureProperty);
  return category < 0 ? nullptr : kCategories[category].cacheName;
}

// Returns the value of the feature's first child with the keyword, or null. Only the child's node
// index is cached; the text is fetched from the description on every call.
const char* GetCachedFeatureAttribute(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                                      const char* keyword) {
  if (description == nullptr || keyword == nullptr) return nullptr;
  const char* featureName = description->GetValueAt(feature.index);
  CAttributeCache_Singleton* cache = CAttributeCache_Singleton::GetInstance();
  // Held until return: SetDescription and the Get, Clear and Put after it act on shared state and
  // must not mix with another thread's calls for a different description.
  CCriticalSection2Guard guard(cache->Lock());
  cache->SetDescription(description);
  std::string cachedName;
  const DWORD cached = cache->Get(feature.index, keyword, &cachedName);
  // 0 means not cached. Attributes the feature lacks are never put in the cache, so they are
  // searched for again on each call.
  if (cached != 0) {
    // A hit counts only if the feature name saved with it is still the name at this index and the
    // cached node still carries the keyword. Otherwise the cache is emptied and the search below
    // fills it afresh.
    if (featureName != nullptr && cachedName == featureName && NodeHasKeyword(description, cached, keyword))
      return description->GetValueAt(cached);
    // The entries were made for another description that lived at the same
    // address: none of them can be trusted.
    cache->Clear();
  }
  NodeHandle found;
  if (description->FindNthNode(&feature, &found, keyword, 0) != S_OK) return nullptr;
  const char* value = description->GetNodeValue(&found);
  if (value == nullptr) return nullptr;
  cache->Put(feature.index, keyword, found.index, featureName);
  return value;
}

// Appends to `nodes` without clearing it. No matching feature is still a success; false means a
// null argument or a failed node search.
bool SelectLayoutFeatures(CDeviceDescription_PlugIn* description, const char* dataType, const char* featureType,
                          const char* featureProperty, std::vector<NodeHandle>& nodes) {
  if (description == nullptr || dataType == nullptr) return false;
  std::vector<NodeHandle> all;
  if (FAILED(description->FindNodes(nullptr, "*Feature:", all))) return false;
  const bool temporary = std::strcmp(dataType, "TEMPORARY") == 0;
  // The keyword map to the core driver's own feature: a feature that has
  // one is stored by the core, except in the TEMPORARY category.
  const char* coreMap = GetCoreDriverKind() == kCoreUnidrv ? "*GPDKeywordMap:" : "*PPDKeywordMap:";
  for (const NodeHandle& node : all) {
    if (!Equals(GetCachedFeatureAttribute(description, node, "*OEMDataType:"), dataType)) continue;
    // The two filters apply only when the caller gives a text. For "OEMDM", whose row has neither,
    // the data type and the core map alone decide.
    if (featureType != nullptr && *featureType != '\0') {
      const char* value = GetCachedFeatureAttribute(description, node, "*Featuretype:");
      // A feature without a *Featuretype: counts as DOC_PROPERTY, so it lands in that category
      // rather than in none.
      if (!Equals(value ? value : "DOC_PROPERTY", featureType)) continue;
    }
    if (featureProperty != nullptr && *featureProperty != '\0') {
      const char* value = GetCachedFeatureAttribute(description, node, "*FeatureProperty:");
      // Likewise, a missing *FeatureProperty: counts as DEVICE_OPTIONS.
      if (!Equals(value ? value : "DEVICE_OPTIONS", featureProperty)) continue;
    }
    if (!temporary && GetCachedFeatureAttribute(description, node, coreMap) != nullptr) continue;
    nodes.push_back(node);
  }
  return true;
}

void ReadLayoutDataType(CDeviceDescription_PlugIn* description, const NodeHandle& feature, std::string& typeName,
                        DWORD& count) {
  // These defaults stand when the attribute is missing or cannot be split, so such a feature
  // becomes a single DWORD of 4 bytes.
  typeName = "DWORD";
  count = 1;
  const char* text = GetCachedFeatureAttribute(description, feature, "*DataType:");
  if (text == nullptr) return;
  std::vector<std::string> items;
  if (!description->SplitValueList(text, items) || items.empty()) return;
  typeName = items[0];
  if (items.size() >= 2) {
    DWORD parsed = 0;
    // A count that does not parse leaves 1. With the items "STR" and "32" the count is 32, and the
    // value takes 64 bytes.
    if (ParseUnsigned(items[1].c_str(), parsed)) count = parsed;
  }
}

bool ReadRecordDataType(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                        FeatureLayoutRecord& record) {
  std::string name;
  DWORD count = 1;
  ReadLayoutDataType(description, feature, name, count);
  uint32_t code = 0;
  uint32_t size = 0;
  if (!LookUpDataType(name, code, size)) return false;
  // A count of 0 ("STR(0)", "STR()") would give a value that no text fits.
  if (count == 0) return false;
  // Multiplied in 64 bits: 8 bytes times 536870912 elements is 2^32, which would wrap to 0 in 32
  // bits and pass the limit.
  if (static_cast<uint64_t>(size) * count > kMaxFeatureValueBytes) return false;
  record.dataType = code;
  record.elementSize = size;
  record.elementCount = count;
  return true;
}

void ReadRecordInputType(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                         FeatureLayoutRecord& record) {
  // Anything but the exact text "PickOne", including no attribute, gives 0. The flag must be 0 or
  // 1, or ParseCachedLayout rejects the record.
  record.pickOne = Equals(GetCachedFeatureAttribute(description, feature, "*InputType:"), "PickOne") ? 1 : 0;
}

void ReadRecordSecurity(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                        FeatureLayoutRecord& record) {
  record.encrypt = Equals(GetCachedFeatureAttribute(description, feature, "*Security:"), "Encrypt") ? 1 : 0;
}

bool ReadRecordDefaultOption(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                             FeatureLayoutRecord& record) {
  DWORD node = FirstChild(description, feature, "*DefaultOption:");
  // Without an explicit default the first listed option takes its place. A feature with neither is
  // refused and gets no record.
  if (node == 0) node = FirstChild(description, feature, "*Option:");
  if (node == 0) return false;
  record.defaultNode = node;
  return true;
}

void ReadRecordDMOrder(CDeviceDescription_PlugIn* description, const NodeHandle& feature,
                       FeatureLayoutRecord& record) {
  // Optional, unlike the default option: 0 is a valid result and sorts as an empty order text.
  record.orderNode = FirstChild(description, feature, "*DMOrder:");
}

bool FillLayoutRecord(CDeviceDescription_PlugIn* description, const NodeHandle& feature, FeatureLayoutRecord& record) {
  if (description == nullptr) return false;
  // Resets whatever the caller's record held. After a false return the record is only partly
  // filled and must not be used.
  record = FeatureLayoutRecord{};
  record.featureNode = feature.index;
  if (!ReadRecordDataType(description, feature, record)) return false;
  ReadRecordInputType(description, feature, record);
  ReadRecordSecurity(description, feature, record);
  if (!ReadRecordDefaultOption(description, feature, record)) return false;
  ReadRecordDMOrder(description, feature, record);
  return true;
}

void SortDevmodeLayout(CDeviceDescription_PlugIn* description, std::vector<FeatureLayoutRecord>& records) {
  if (description == nullptr) return;
  // Pairs each record with its order text, so the description is asked once per record and not
  // during the comparisons.
  struct Keyed {
    std::string order;
    FeatureLayoutRecord record;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(records.size());
  for (const FeatureLayoutRecord& record : records) {
    const char* text = record.orderNode != 0 ? description->GetValueAt(record.orderNode) : nullptr;
    // A record without an order text gets "" and so comes before those that have one.
    keyed.push_back({text ? text : "", record});
  }
  // Byte-wise as unsigned bytes (strcmp): "10" before "9". Stable, so that
  // every computation of the layout gives equal texts the same order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return std::strcmp(a.order.c_str(), b.order.c_str()) < 0;
  });
  for (size_t i = 0; i < records.size(); ++i) records[i] = keyed[i].record;
}

// `areaSize` is the start offset on entry and the end of the last placed record on return.
// Starting at 0, sizes of 4, 6 and 2 bytes get the offsets 0, 4 and 10, and the area ends at 12.
// No padding is added for alignment.
void AssignLayoutOffsets(DWORD& areaSize, std::vector<FeatureLayoutRecord>& records) {
  uint64_t total = areaSize;
  std::vector<FeatureLayoutRecord> kept;
  kept.reserve(records.size());
  for (FeatureLayoutRecord record : records) {
    const uint64_t size = static_cast<uint64_t>(record.elementSize) * record.elementCount;
    // A record that does not fit is dropped without using any room, and the loop goes on, since a
    // smaller one later may still fit.
    if (total + size > kMaxLayoutAreaBytes) continue;
    record.offset = static_cast<uint32_t>(total);
    total += size;
    kept.push_back(record);
  }
  records.swap(kept);
  areaSize = static_cast<DWORD>(total);
}

bool ComputeFeatureLayout(CDeviceDescription_PlugIn* description, const char* dataType, const char* featureType,
                          const char* featureProperty, std::vector<FeatureLayoutRecord>& records, DWORD* areaSize) {
  records.clear();
  std::vector<NodeHandle> nodes;
  if (!SelectLayoutFeatures(description, dataType, featureType, featureProperty, nodes)) return false;
  for (const NodeHandle& node : nodes) {
    FeatureLayoutRecord record;
    // A feature whose record cannot be filled is left out; it does not fail the whole layout.
    if (FillLayoutRecord(description, node, record)) records.push_back(record);
  }
  // Must come before the offsets are assigned, because they follow the order of the records. The
  // other data types keep the order in which the nodes were found.
  if (std::strcmp(dataType, "OEMDM_MUST") == 0) SortDevmodeLayout(description, records);
  // A null `areaSize` starts the layout at 0 and drops the final size. On failure the caller's
  // value is left as it was.
  DWORD total = areaSize ? *areaSize : 0;
  AssignLayoutOffsets(total, records);
  if (areaSize) *areaSize = total;
  return true;
}

bool ComputeFeatureLayout(CDeviceDescription_PlugIn* description, int32_t category,
                          std::vector<FeatureLayoutRecord>& records, DWORD* areaSize) {
  const CategoryDescriptor* row = GetCategoryDescriptor(category);
  if (row == nullptr) {
    records.clear();
    return false;
  }
  return ComputeFeatureLayout(description, row->dataType, row->featureType, row->featureProperty, records,
                              areaSize);
}

// On false `records` is empty and `areaSize` unchanged, so the caller can go on to compute the
// layout.
bool ParseCachedLayout(CDeviceDescription_PlugIn* description, const BYTE* data, DWORD size,
                       std::vector<FeatureLayoutRecord>& records, DWORD& areaSize) {
  records.clear();
  if (description == nullptr || data == nullptr) return false;
  // Bytes after the last whole record are ignored; a block too short for one record is refused.
  const size_t count = size / sizeof(FeatureLayoutRecord);
  if (count == 0) return false;

  std::vector<NodeHandle> features;
  if (FAILED(description->FindNodes(nullptr, "*Feature:", features))) return false;
  // A record must name a node that really is a *Feature: node of this description; an index that
  // merely exists is not enough.
  std::unordered_set<DWORD> featureNodes;
  for (const NodeHandle& node : features) featureNodes.insert(node.index);

  std::vector<FeatureLayoutRecord> parsed(count);
  // Copied out before use, because the byte buffer need not be aligned for the record type.
  std::memcpy(parsed.data(), data, count * sizeof(FeatureLayoutRecord));
  uint64_t total = 0;
  for (const FeatureLayoutRecord& record : parsed) {
    if (featureNodes.count(record.featureNode) == 0) return false;
    if (description->GetValueAt(record.defaultNode) == nullptr) return false;
    if (record.orderNode != 0 && description->GetValueAt(record.orderNode) == nullptr) return false;
    uint32_t code = 0;
    uint32_t elementSize = 0;
    // Going from code to name and back rejects unknown codes and yields the element size that the
    // record must repeat.
    if (!LookUpDataType(DataTypeName(record.dataType), code, elementSize) || code != record.dataType) return false;
    if (record.elementSize != elementSize || record.elementCount == 0) return false;
    if (record.pickOne > 1 || record.encrypt > 1) return false;
    const uint64_t bytes = static_cast<uint64_t>(record.elementSize) * record.elementCount;
    if (bytes > kMaxFeatureValueBytes) return false;
    // Offsets must run from 0 without gaps or overlaps: after records of 4 and 6 bytes the third
    // must say 10. A layout computed from a start other than 0 therefore does not pass.
    if (record.offset != total) return false;
    total += bytes;
    if (total > kMaxLayoutAreaBytes) return false;
  }
  // Handed over only after every record has passed, so a caller never sees part of a bad cache.
  records.swap(parsed);
  areaSize = static_cast<DWORD>(total);
  return true;
}

}  // namespace Qvpf
