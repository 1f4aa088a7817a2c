/*
 * Turns installed options, held in the devmode as text, into numbers and back. The base adapter
 * uses the option's position in the list the manager gives for the feature; reading, writing and
 * listing fetch that list anew, so their numbers agree only while it stays the same. The model
 * variant replaces this coding with fixed values but keeps its parent's identifier and feature.
 */
#include "ui/settingsif/ddmadpt_installedoptions.h"

#include <string>

#include "ui/settingsif/ddmadapterfactory.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kTrayModuleId = 4357;
constexpr WORD kMemoryId = 4355;

// The models whose tray composition is always the plain four trays.
bool HasOnlyPlainTrays(DWORD modelCode) { return modelCode == 0x7C0 || modelCode == 0x860; }

}  // namespace

// Keeps the feature pointer without copying the text, so the text has to outlive the adapter; the
// subclasses here pass string literals.
CDdmAdpt_OptionIndex::CDdmAdpt_OptionIndex(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize,
                                           WORD id, const char* feature)
    : CDdmAdapter(manager, dataType, byteSize), m_id(id), m_feature(feature) {}

HRESULT CDdmAdpt_OptionIndex::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  *value = 0;
  std::string option;
  std::vector<std::string> options;
  if (FAILED(ReadOption(devmode, devmodeSize, m_feature, option)) ||
      FAILED(Manager()->GetOptionNames(m_feature, options, 0)))
    return E_FAIL;
  // The first match wins: with the list A, B, C and B current, the answer is 1.
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i] == option) {
      *value = static_cast<int32_t>(i);
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT CDdmAdpt_OptionIndex::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  std::vector<std::string> options;
  if (FAILED(Manager()->GetOptionNames(m_feature, options, 0))) return E_FAIL;
  // With three options 0 to 2 pass and 3 fails, so the index below stays inside the list.
  if (value < 0 || static_cast<size_t>(value) >= options.size()) return E_FAIL;
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, m_feature, options[value].c_str());
}

void CDdmAdpt_OptionIndex::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(m_id); }

bool CDdmAdpt_OptionIndex::EnumValues(WORD, std::vector<int32_t>& values) {
  std::vector<std::string> options;
  if (FAILED(Manager()->GetOptionNames(m_feature, options, 0))) return false;
  for (size_t i = 0; i < options.size(); ++i) values.push_back(static_cast<int32_t>(i));
  return true;
}

CDdmAdpt_TrayModuleSelect::CDdmAdpt_TrayModuleSelect(CDeviceModelMgrDdm* manager, DdmDataType dataType,
                                                     int32_t byteSize)
    : CDdmAdpt_OptionIndex(manager, dataType, byteSize, kTrayModuleId, "TrayComposition") {}

CDdmAdpt_MemorySelect::CDdmAdpt_MemorySelect(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize)
    : CDdmAdpt_OptionIndex(manager, dataType, byteSize, kMemoryId, "InstalledMemory") {}

HRESULT CDdmAdpt_TrayModuleSelect_Model::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  *value = 1;
  if (HasOnlyPlainTrays(ModelCode(devmode, devmodeSize))) return S_OK;
  std::string option;
  // A failed read and any option but "4TrayHC" both leave the 1 set above.
  if (SUCCEEDED(ReadOption(devmode, devmodeSize, Feature(), option)) && option == "4TrayHC") *value = 2;
  return S_OK;
}

HRESULT CDdmAdpt_TrayModuleSelect_Model::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  // Any value but 2 selects "4Tray", and so does 2 on a plain-tray model such as 0x7C0.
  const bool highCapacity = value == 2 && !HasOnlyPlainTrays(ModelCode(devmode, devmodeSize));
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, Feature(), highCapacity ? "4TrayHC" : "4Tray");
}

bool CDdmAdpt_TrayModuleSelect_Model::EnumValues(WORD, std::vector<int32_t>& values) {
  values.push_back(1);
  // No devmode is passed here, so the model comes from the manager instead.
  if (!HasOnlyPlainTrays(DdmModelCode(*Manager()))) values.push_back(2);
  return false;
}

}  // namespace Qvpf
