/*
 * Translates between option texts in a devmode and small integer codes. The getters read a
 * feature's text with ReadOption and match it against known texts; the setters choose a text for
 * the code and write it through the manager. Where the model matters, another option is read
 * first: "PDLKind" selects one of two feature names, "pfsst_TonerSave" the way toner saving is
 * graded, and "pfsst_FeatureSet" the bidirectional feature. The adapters here add no changing
 * state of their own, so each call follows the settings it is given.
 */
#include "ui/settingsif/ddmadpt_imagequality.h"

#include <iterator>
#include <string>

#include "framework/util/strutil.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kColorTemperatureId = 287;
constexpr WORD kGammaCorrectionId = 288;
constexpr WORD kTonerSaveId = 1320;
constexpr WORD kTonerLevelId = 29199;
constexpr WORD kNegativeImageId = 29215;
constexpr WORD kBidiId = 5199;

// The position in these lists is the code applications see, so reordering or inserting an entry
// changes the meaning of existing codes.
constexpr const char* kColorTemperatures[] = {"5000K", "6500K", "9300K"};
constexpr const char* kGammaCorrections[] = {"Lightest", "Light", "Standard", "Dark", "Darkest"};

// The adapter keeps a reference to its table, not a copy, so the table has to outlive it; at
// namespace scope it does.
constexpr DdmPdlOptionTable kColorTemperatureTable = {kColorTemperatureId, "RGBColorTemperature",
                                                      "ProColorTemperature", kColorTemperatures,
                                                      std::size(kColorTemperatures)};
constexpr DdmPdlOptionTable kGammaCorrectionTable = {kGammaCorrectionId, "RGBGammaCorrection", "ProGammaCorrection",
                                                     kGammaCorrections, std::size(kGammaCorrections)};

// The graded toner levels by code; code 0 and every other code is "Off".
constexpr const char* kTonerLevels[] = {"Off", "Light", "Lighter", "Lightest"};

}  // namespace

// ---------------------------------------------------------------------------
// Colour temperature and gamma correction

CDdmAdpt_PdlOption::CDdmAdpt_PdlOption(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize,
                                       const DdmPdlOptionTable& table)
    : CDdmAdapter(manager, dataType, byteSize), m_table(table) {}

// The result points into the table and not into the local text, so it stays valid after the
// return. The comparison is exact: anything but "PS" takes the other feature.
const char* CDdmAdpt_PdlOption::Feature(DEVMODEW* devmode, DWORD devmodeSize) {
  std::string pdl;
  if (FAILED(ReadOption(devmode, devmodeSize, "PDLKind", pdl))) return nullptr;
  return pdl == "PS" ? m_table.postScriptFeature : m_table.otherFeature;
}

HRESULT CDdmAdpt_PdlOption::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  const char* feature = Feature(devmode, devmodeSize);
  if (feature == nullptr || value == nullptr) return E_FAIL;
  std::string option;
  ReadOption(devmode, devmodeSize, feature, option);  // a failed read leaves it empty, which no code names
  // For colour temperature "6500K" gives 1. A text outside the list ends in E_FAIL with the
  // caller's value left unwritten.
  for (size_t code = 0; code < m_table.optionCount; ++code) {
    if (option == m_table.options[code]) {
      *value = static_cast<int32_t>(code);
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT CDdmAdpt_PdlOption::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  const char* feature = Feature(devmode, devmodeSize);
  // The limit comes from the table: 3 is refused for colour temperature, which has three options,
  // but selects "Dark" for gamma correction.
  if (feature == nullptr || value < 0 || static_cast<size_t>(value) >= m_table.optionCount) return E_FAIL;
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, feature, m_table.options[value]);
}

void CDdmAdpt_PdlOption::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(m_table.id); }

// Lists exactly the codes SetInt accepts, since both go by the table's option count.
bool CDdmAdpt_PdlOption::EnumValues(WORD, std::vector<int32_t>& values) {
  for (size_t code = 0; code < m_table.optionCount; ++code) values.push_back(static_cast<int32_t>(code));
  return true;
}

CDdmAdpt_ColorTemperature::CDdmAdpt_ColorTemperature(CDeviceModelMgrDdm* manager, DdmDataType dataType,
                                                     int32_t byteSize)
    : CDdmAdpt_PdlOption(manager, dataType, byteSize, kColorTemperatureTable) {}

CDdmAdpt_GammaCorrection::CDdmAdpt_GammaCorrection(CDeviceModelMgrDdm* manager, DdmDataType dataType,
                                                   int32_t byteSize)
    : CDdmAdpt_PdlOption(manager, dataType, byteSize, kGammaCorrectionTable) {}

// ---------------------------------------------------------------------------
// Toner saving

HRESULT CDdmAdpt_TonerSave::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  if (value == nullptr || (id != kTonerSaveId && id != kTonerLevelId)) return E_FAIL;
  std::string option;
  if (FAILED(ReadOption(devmode, devmodeSize, "TonerSave", option))) return E_FAIL;
  // Any text other than "Off" counts as on here, even one that the level identifier below reads as
  // 0.
  if (id == kTonerSaveId) {
    *value = option == "Off" ? 0 : 1;
    return S_OK;
  }
  // The on/off scheme's "On" saves as much as the middle level.
  *value = option == "On" ? 2 : 0;
  // Starts at 1 because the line above has already set 0 for "Off" and unknown texts. "Lighter"
  // gives 2, the same code as "On", so the level alone does not tell the two schemes apart.
  for (int32_t level = 1; level < static_cast<int32_t>(std::size(kTonerLevels)); ++level)
    if (option == kTonerLevels[level]) *value = level;
  return S_OK;
}

// The scheme text names the kind of model: "Off" is one with plain on and off, "On" a graded one.
// If it cannot be read, 1320 still acts as on a graded model, while 29199 writes nothing.
HRESULT CDdmAdpt_TonerSave::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  if (id != kTonerSaveId && id != kTonerLevelId) return E_FAIL;
  std::string scheme;
  ReadOption(devmode, devmodeSize, "pfsst_TonerSave", scheme);  // unreadable: neither scheme
  CDeviceModelMgrDdm* manager = Manager();
  // The writes' results are not reported: the session answers no result
  // per setting, and an application cannot tell either way.
  if (id == kTonerSaveId) {
    // Only 0 switches saving off; any other value, negative ones included, takes one of the
    // branches that switch it on.
    if (value == 0) {
      manager->SetOptionInDevmode(devmode, devmodeSize, "TonerSave", "Off");
    } else if (scheme == "Off") {
      manager->SetOptionInDevmode(devmode, devmodeSize, "TonerSave", "On");
    } else {
      // Switching a graded model on picks the middle level, and keeps the
      // level of one that is on already.
      int32_t on = 0;
      // The present state has to be known before writing: with "Lightest" set, an unconditional
      // write would lower the level to "Lighter".
      manager->GetDdmInt(devmode, devmodeSize, kTonerSaveId, &on);
      if (on == 0) manager->SetOptionInDevmode(devmode, devmodeSize, "TonerSave", "Lighter");
    }
    return S_OK;
  }
  if (scheme == "On") {
    // The range test guards the array index. 3 writes "Lightest", while 4 or -1 falls back to
    // entry 0 and writes "Off" instead of failing.
    const bool graded = value >= 1 && value < static_cast<int32_t>(std::size(kTonerLevels));
    manager->SetOptionInDevmode(devmode, devmodeSize, "TonerSave", kTonerLevels[graded ? value : 0]);
  }
  return S_OK;
}

void CDdmAdpt_TonerSave::GetFeatureIds(std::vector<uint16_t>& ids) {
  ids.push_back(kTonerSaveId);
  ids.push_back(kTonerLevelId);
}

bool CDdmAdpt_TonerSave::EnumValues(WORD id, std::vector<int32_t>& values) {
  // An identifier other than these two adds nothing, yet the method still returns true.
  if (id == kTonerSaveId) values.insert(values.end(), {0, 1});
  if (id == kTonerLevelId) values.insert(values.end(), {0, 1, 2, 3});
  return true;
}

// ---------------------------------------------------------------------------
// Negative image

HRESULT CDdmAdpt_NegativeImage::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  std::string option;
  if (value == nullptr || FAILED(ReadOption(devmode, devmodeSize, "NegativeImage", option))) return E_FAIL;
  *value = option == "True" ? 1 : 0;
  return S_OK;
}

HRESULT CDdmAdpt_NegativeImage::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  // Only 1 turns the negative on; a value such as 2 is not refused but writes "False".
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, "NegativeImage", value == 1 ? "True" : "False");
}

void CDdmAdpt_NegativeImage::GetFeatureIds(std::vector<uint16_t>& ids) {
  // The imager of the manager's own settings, asked at every call: a colour
  // model has no negative image.
  const char* imager = nullptr;
  // The test is for S_OK itself, so another success code also leaves the identifier out, and the
  // text is compared only after that test has passed.
  if (Manager()->GetOption("pfsst_ImagerType", &imager) == S_OK && SameText(imager, "Mono"))
    ids.push_back(kNegativeImageId);
}

bool CDdmAdpt_NegativeImage::EnumValues(WORD, std::vector<int32_t>& values) {
  // 1 comes before 0 here, the reverse of the other two-value lists in these adapters.
  values.insert(values.end(), {1, 0});
  return true;
}

// ---------------------------------------------------------------------------
// Bidirectional communication

namespace {

// Shared by GetInt and SetInt so that both address the same feature for a given feature set. It
// returns literals, so the pointer does not depend on the argument's lifetime.
const char* BidiFeature(const std::string& featureSet) {
  return featureSet == "KD" ? "BiDirectionalCommunication" : "GetTrayInfomation";
}

}  // namespace

HRESULT CDdmAdpt_ConfigEnableBidi::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  *value = 0;
  std::string featureSet;
  // An unreadable feature set fails the read, whereas SetInt goes on with "GetTrayInfomation". The
  // value is already 0 by then, so a caller that gets E_FAIL from either read finds 0 there.
  if (FAILED(ReadOption(devmode, devmodeSize, "pfsst_FeatureSet", featureSet))) return E_FAIL;
  std::string option;
  if (FAILED(ReadOption(devmode, devmodeSize, BidiFeature(featureSet), option))) return E_FAIL;
  *value = option == "On" ? 1 : 0;
  return S_OK;
}

HRESULT CDdmAdpt_ConfigEnableBidi::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  // Unlike the negative image, values other than 0 and 1 are refused here before anything is read
  // or written.
  if (value != 0 && value != 1) return E_FAIL;
  std::string featureSet;
  ReadOption(devmode, devmodeSize, "pfsst_FeatureSet", featureSet);  // unreadable: not "KD"
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, BidiFeature(featureSet), value == 1 ? "On" : "Off");
}

void CDdmAdpt_ConfigEnableBidi::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kBidiId); }

bool CDdmAdpt_ConfigEnableBidi::EnumValues(WORD, std::vector<int32_t>& values) {
  values.insert(values.end(), {0, 1});
  return true;
}

}  // namespace Qvpf
