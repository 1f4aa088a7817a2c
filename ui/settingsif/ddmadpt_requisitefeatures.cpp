/*
 * Serves a fixed table of six identifiers with constant values, without reading or writing the
 * devmode. Listing and answering are separate: GetFeatureIds asks the description which rows lack
 * a "*DdmMap:", while GetInt and EnumValues look only at the table and so answer a row whether or
 * not it is listed.
 */
#include "ui/settingsif/ddmadpt_requisitefeatures.h"

#include <string>

#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

struct RequisiteFeature {
  const char* feature;
  WORD id;
  int32_t value;
};

// In the order they are examined.
constexpr RequisiteFeature kRequisiteFeatures[] = {
    {"ImageQuality", 271, 1}, {"PrintAsGray", 1318, 0}, {"OutputColor", 270, 1},
    {"PaperSize", 8, 9},      {"Margins", 383, 0},      {"BarcodeMode", 1355, 0},
};

const RequisiteFeature* FindRequisite(WORD id) {
  for (const RequisiteFeature& row : kRequisiteFeatures)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace

HRESULT CDdmAdpt_RequisiteFeatures::GetInt(DEVMODEW*, DWORD, WORD id, int32_t* value) {
  const RequisiteFeature* row = FindRequisite(id);
  if (row != nullptr && value != nullptr) *value = row->value;
  return S_OK;
}

HRESULT CDdmAdpt_RequisiteFeatures::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

void CDdmAdpt_RequisiteFeatures::GetFeatureIds(std::vector<uint16_t>& ids) {
  for (const RequisiteFeature& row : kRequisiteFeatures) {
    std::vector<std::string> mapped;
    // The result code is not looked at; the list alone decides. A lookup that fails and adds
    // nothing counts as no mapping, so the identifier is offered.
    Manager()->GetFeatureAttributeList(row.feature, "*DdmMap:", mapped);
    if (mapped.empty()) ids.push_back(row.id);
  }
}

bool CDdmAdpt_RequisiteFeatures::EnumValues(WORD id, std::vector<int32_t>& values) {
  if (const RequisiteFeature* row = FindRequisite(id)) values.push_back(row->value);
  return true;
}

bool CDdmAdpt_RequisiteFeatures::HasFeatureIds() {
  std::vector<uint16_t> ids;
  GetFeatureIds(ids);
  return !ids.empty();
}

}  // namespace Qvpf
