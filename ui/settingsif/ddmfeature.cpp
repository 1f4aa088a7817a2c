/*
 * Builds a lookup from numeric identifiers to the features of the device description, and converts
 * between a feature's option names and their numbers. The lookup is filled on first use by one
 * walk over the description's feature nodes, and the queries then go through it. Option names,
 * numbers and limits are not kept: each call asks the manager for them again. An identifier
 * without an entry makes the queries return false or null.
 */
#include "ui/settingsif/ddmfeature.h"

#include <cstring>

#include "framework/description/devicedescription.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

// Identifiers that a PostScript model never maps to a feature, whatever its
// description says.
constexpr uint16_t kPostScriptExcludedIds[] = {8210};

bool IsExcludedOnPostScript(uint16_t id) {
  for (uint16_t excluded : kPostScriptExcludedIds)
    if (excluded == id) return true;
  return false;
}

// "*InputType:" to the data type; false for a value no identifier can have.
bool DataTypeOfInput(const char* input, DdmDataType* dataType) {
  static constexpr struct {
    const char* name;
    DdmDataType type;
  } kInputs[] = {{"PickOne", kDdmPickOne}, {"Integer", kDdmInteger}, {"Text", kDdmText}, {"Logfont", kDdmLogfont}};
  for (const auto& entry : kInputs) {
    if (std::strcmp(input, entry.name) == 0) {
      *dataType = entry.type;
      return true;
    }
  }
  return false;
}

}  // namespace

CDdmFeature::CDdmFeature(IDeviceModelMgr* manager) : m_manager(manager) {
  // The null test must come first, as it guards the call. A kind that cannot be read becomes
  // empty, so BuildMap then applies no PostScript exclusion.
  if (m_manager == nullptr || m_manager->GetOptionString("PDLKind", m_pdlKind) != S_OK) m_pdlKind.clear();
}

CDdmFeature::~CDdmFeature() = default;

// Without a manager or description the map stays empty, so the next lookup tries again. This also
// protects the other methods: they use m_manager only after finding an entry, and no entry exists
// without a manager.
void CDdmFeature::BuildMap() {
  CDeviceDescription_PlugIn* description = m_manager ? m_manager->GetDeviceDescription() : nullptr;
  if (description == nullptr) return;
  std::vector<NodeHandle> features;
  if (description->FindNodes(nullptr, "*Feature:", features) != S_OK) return;
  const bool postScript = m_pdlKind == "PS";
  for (const NodeHandle& node : features) {
    NodeHandle child;
    // Index 0 marks a child that was not found; a feature without a "*DdmMap:" value gets no
    // identifier.
    if (description->FindNthNode(&node, &child, "*DdmMap:", 0) != S_OK || child.index == 0) continue;
    const char* idText = description->GetNodeValue(&child);
    if (idText == nullptr) continue;
    const auto id = static_cast<uint16_t>(ParseNumberAutoBase(idText));
    if (postScript && IsExcludedOnPostScript(id)) continue;

    // A feature without "*InputType:" counts as pick-one, but one whose type is present and
    // unknown is left out altogether.
    DdmDataType dataType = kDdmPickOne;
    if (description->FindNthNode(&node, &child, "*InputType:", 0) == S_OK && child.index != 0) {
      const char* input = description->GetNodeValue(&child);
      if (input == nullptr || !DataTypeOfInput(input, &dataType)) continue;
    }
    // Four bytes is the size when "*DataType:" is absent; a node that has no text gives 0.
    int32_t byteSize = 4;
    if (description->FindNthNode(&node, &child, "*DataType:", 0) == S_OK && child.index != 0) {
      const char* type = description->GetNodeValue(&child);
      byteSize = type ? static_cast<int32_t>(GetDataTypeByteSize(type)) : 0;
    }
    const char* feature = description->GetNodeValue(&node);
    if (feature == nullptr) continue;
    // The entry keeps the description's own text pointer, not a copy, so that text must outlive
    // the map.
    m_map.emplace(id, DdmFeatureEntry{feature, dataType, byteSize});
  }
}

const DdmFeatureEntry* CDdmFeature::FindEntry(WORD id) {
  if (m_map.empty()) BuildMap();
  const auto it = m_map.find(id);
  return it == m_map.end() ? nullptr : &it->second;
}

// Appends to `ids` without clearing it; kDdmAdapterDefined as the filter lets every data type
// through.
void CDdmFeature::GetIds(std::vector<uint16_t>& ids, int32_t dataTypeFilter) {
  if (m_map.empty()) BuildMap();
  for (const auto& [id, entry] : m_map)
    if (dataTypeFilter == kDdmAdapterDefined || entry.dataType == dataTypeFilter) ids.push_back(id);
}

bool CDdmFeature::GetDataInfo(WORD id, const char** feature, DdmDataType* dataType, int32_t* byteSize) {
  const DdmFeatureEntry* entry = FindEntry(id);
  if (entry == nullptr) return false;
  if (feature != nullptr) *feature = entry->feature;
  if (dataType != nullptr) *dataType = entry->dataType;
  if (byteSize != nullptr) *byteSize = entry->byteSize;
  return true;
}

// Only the first attribute value counts. "PaperSize" options take their number from "FormID",
// those of other features from "*DdmMap:".
bool CDdmFeature::GetOptionNumber(const char* feature, const std::string& option, int32_t* number) {
  const char* attribute = std::strcmp(feature, "PaperSize") == 0 ? "FormID" : "*DdmMap:";
  std::vector<std::string> values;
  if (m_manager->GetOptionAttributeList(feature, option, attribute, values) != S_OK || values.empty()) return false;
  *number = static_cast<int32_t>(ParseNumberAutoBase(values.front()));
  return true;
}

bool CDdmFeature::EnumValues(WORD id, std::vector<int32_t>& values) {
  if (m_map.empty()) BuildMap();
  values.clear();
  const DdmFeatureEntry* entry = FindEntry(id);
  if (entry == nullptr) return false;
  if (entry->dataType == kDdmPickOne) {
    std::vector<std::string> options;
    if (m_manager->GetOptionNames(entry->feature, options, 0) != S_OK) return false;
    for (const std::string& option : options) {
      int32_t number = 0;
      // Options without a number are skipped, so the list can be shorter than the option list.
      if (GetOptionNumber(entry->feature, option, &number)) values.push_back(number);
    }
    return true;
  }
  if (entry->dataType == kDdmInteger) {
    std::vector<std::string> maximum, minimum;
    if (m_manager->GetFeatureAttributeList(entry->feature, "*MaxValue:", maximum) != S_OK || maximum.empty())
      return false;
    if (m_manager->GetFeatureAttributeList(entry->feature, "*MinValue:", minimum) != S_OK || minimum.empty())
      return false;
    // An integer feature yields exactly two values, minimum then maximum: limits of 1 and 999 give
    // {1, 999}, not the numbers between.
    values.push_back(LeadingDecimalNumber(minimum.front().c_str()));
    values.push_back(LeadingDecimalNumber(maximum.front().c_str()));
    return true;
  }
  return false;
}

bool CDdmFeature::IntToOption(WORD id, int32_t value, std::string& option) {
  const DdmFeatureEntry* entry = FindEntry(id);
  if (entry == nullptr) return false;
  std::vector<std::string> options;
  if (m_manager->GetOptionNames(entry->feature, options, 0) != S_OK) return false;
  for (const std::string& candidate : options) {
    int32_t number = 0;
    // When several options share a number, the first in the manager's order wins, so converting an
    // option to its number and back may give a different name.
    if (GetOptionNumber(entry->feature, candidate, &number) && number == value) {
      option = candidate;
      return true;
    }
  }
  return false;
}

bool CDdmFeature::OptionToInt(WORD id, const std::string& option, int32_t* value) {
  const DdmFeatureEntry* entry = FindEntry(id);
  if (entry == nullptr || entry->dataType != kDdmPickOne) return false;
  return GetOptionNumber(entry->feature, option, value);
}

}  // namespace Qvpf
