/*
 * Translates application numbers to the option texts of named features and back. A read fetches
 * the text with ReadOption and maps it to a number; a write picks the text for the number and
 * stores it through the manager's SetOptionInDevmode. EnumValues, where a class has it, appends
 * the numbers on offer and does not clear the list. The density adapter takes its features from a
 * shared table, and the gradation and mixed-orientation adapters look up the model code first,
 * because it decides which number stands for which text. Getter and setter of a class must change
 * together, or a value will not survive being written and read back.
 */
#include "ui/settingsif/ddmadpt_featuremap.h"

#include <algorithm>
#include <cstdint>

#include "framework/rules/settingsqueries.h"
#include "framework/util/strutil.h"
#include "ui/settingsif/ddmadapterfactory.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kIcmModeId = 293;
constexpr WORD kStampScaleId = 1856;
constexpr WORD kPageComposeId = 321;
constexpr WORD kGradationId = 1366;
constexpr WORD kMixOrientationId = 328;

// A density option's level: -3 to 3, and 0 for every other text. The sign
// is taken apart from the number, so that a number too long for 32 bits
// (which the parser saturates) cannot pass for a level.
int32_t DensityLevel(const std::string& option) {
  size_t at = option.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string::npos) return 0;
  bool negative = false;
  // The increment steps past either sign, while only a minus sets the flag: " -2" leaves "2" to
  // parse and returns -2, and "+3" returns 3.
  if (option[at] == '-' || option[at] == '+') negative = option[at++] == '-';
  const DWORD magnitude = ParseNumberAutoBase(option.substr(at));
  // Keeps the level within -3 to 3, so that GetInt's shift by level + 3 stays between 0 and 6. The
  // magnitude is unsigned, so one comparison is enough; "4" becomes level 0.
  if (magnitude > 3) return 0;
  return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}

// Level -3 to 3 as text by its bit (1 << (level + 3)); 8 is level 0.
constexpr const char* kDensityLevels[] = {"-3", "-2", "-1", "0", "1", "2", "3"};

// The model group whose gradation and mixed-page orientation values are
// inverted.
bool Inverted(DWORD modelCode) { return IsSpecialDdmModel(static_cast<uint16_t>(modelCode)); }

}  // namespace

// The row with identifier 0 must stay last, because the loops over this table stop there and know
// no count. Shifts 0, 8 and 16 give the low, middle and high density of a colour separate bytes of
// the value.
const DensityFeatureRow DensityFeatureTable[] = {
    {392, "LowDensity_Cyan", 0},     {393, "MiddleDensity_Cyan", 8},     {394, "HighDensity_Cyan", 16},
    {395, "LowDensity_Magenta", 0},  {396, "MiddleDensity_Magenta", 8},  {397, "HighDensity_Magenta", 16},
    {398, "LowDensity_Yellow", 0},   {399, "MiddleDensity_Yellow", 8},   {400, "HighDensity_Yellow", 16},
    {401, "LowDensity_Black", 0},    {402, "MiddleDensity_Black", 8},    {403, "HighDensity_Black", 16},
    {0, nullptr, 0},
};

// ---------------------------------------------------------------------------
// Colour-management mode

HRESULT CDdmAdpt_ICMMode::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  std::string mode;
  if (value == nullptr || FAILED(ReadOption(devmode, devmodeSize, "GraphicsMode", mode)) || mode.empty())
    return E_FAIL;
  // This mode settles the answer alone; ImageAdjustmentMode is not read, whatever it holds.
  if (mode == "General") {
    *value = 2;
    return S_OK;
  }
  if (mode != "Expert") return S_OK;
  std::string adjustment;
  // Under Expert the number depends on this second feature, so an empty or unreadable text fails
  // the call.
  if (FAILED(ReadOption(devmode, devmodeSize, "ImageAdjustmentMode", adjustment)) || adjustment.empty())
    return E_FAIL;
  if (adjustment == "CMSAdjustment") *value = 1;
  if (adjustment == "ICMAdjustment") *value = 3;
  if (adjustment == "ComplementaryColorConversion") *value = 4;
  return S_OK;
}

HRESULT CDdmAdpt_ICMMode::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  const char* adjustment = value == 1   ? "CMSAdjustment"
                           : value == 3 ? "ICMAdjustment"
                           : value == 4 ? "ComplementaryColorConversion"
                                        : nullptr;
  CDeviceModelMgrDdm* manager = Manager();
  // 2 and the numbers without a meaning here all select General. ImageAdjustmentMode keeps its old
  // text, which GetInt does not consult in that mode.
  if (adjustment == nullptr) return manager->SetOptionInDevmode(devmode, devmodeSize, "GraphicsMode", "General");
  // Expert has to be set along with the adjustment, since GetInt looks at ImageAdjustmentMode only
  // in that mode.
  manager->SetOptionInDevmode(devmode, devmodeSize, "GraphicsMode", "Expert");
  return manager->SetOptionInDevmode(devmode, devmodeSize, "ImageAdjustmentMode", adjustment);
}

void CDdmAdpt_ICMMode::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kIcmModeId); }

bool CDdmAdpt_ICMMode::EnumValues(WORD, std::vector<int32_t>& values) {
  values.insert(values.end(), {1, 2, 3, 4});
  return true;
}

// ---------------------------------------------------------------------------
// Density per colour

void CDdmAdpt_FixedQuality::LookUpDensityFeature(WORD id, int* shift, std::string& feature) const {
  // Cleared first, so that an empty name tells the caller that no row matched. The shift is left
  // alone in that case, which is why callers start it at 0; a null shift pointer is accepted.
  feature.clear();
  for (const DensityFeatureRow* row = DensityFeatureTable; row->id != 0; ++row) {
    if (row->id == id) {
      if (shift != nullptr) *shift = row->shift;
      feature = row->feature;
      return;
    }
  }
}

// The level becomes one bit in the row's byte. For 393 with option "-1" the bit is 1 << 2 = 4,
// shifted by 8 to 1024. The highest result, level 3 of a high density, is 64 << 16 = 4194304 and
// fits easily.
HRESULT CDdmAdpt_FixedQuality::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  int shift = 0;
  std::string feature;
  LookUpDensityFeature(id, &shift, feature);
  std::string option;
  if (value == nullptr || feature.empty() || FAILED(ReadOption(devmode, devmodeSize, feature.c_str(), option)))
    return E_FAIL;
  *value = (1 << (DensityLevel(option) + 3)) << shift;
  return S_OK;
}

HRESULT CDdmAdpt_FixedQuality::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  int shift = 0;
  std::string feature;
  LookUpDensityFeature(id, &shift, feature);
  if (feature.empty()) return E_FAIL;
  // One bit names one level; any other pattern, several bits included,
  // is level 0.
  const int32_t bits = value >> shift;
  // Bits below the row's byte are lost in the shift, but bits above it remain and spoil the match.
  // For 393, 1025 still gives 4 and so "-1", while 1024 sent to 392 matches no bit and stores "0".
  const char* level = "0";
  for (int i = 0; i < 7; ++i)
    if (bits == (1 << i)) level = kDensityLevels[i];
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, feature.c_str(), level);
}

void CDdmAdpt_FixedQuality::GetFeatureIds(std::vector<uint16_t>& ids) {
  for (const DensityFeatureRow* row = DensityFeatureTable; row->id != 0; ++row) ids.push_back(row->id);
}

bool CDdmAdpt_FixedQuality::EnumValues(WORD id, std::vector<int32_t>& values) {
  int shift = 0;
  std::string feature;
  LookUpDensityFeature(id, &shift, feature);
  // Lowest level first; for 394 this runs from 65536 (level -3) to 4194304 (level 3).
  for (int i = 0; i < 7; ++i) values.push_back((1 << i) << shift);
  return true;
}

// ---------------------------------------------------------------------------
// Watermark scale

HRESULT CDdmAdpt_StampScale::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  std::string option;
  if (value == nullptr || FAILED(ReadOption(devmode, devmodeSize, "wmScale", option))) return E_FAIL;
  // Kept within 32 bits: the devmode is outside input.
  const int64_t scaled = int64_t{static_cast<int32_t>(ParseNumberAutoBase(option))} * 10;
  *value = static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
  return S_OK;
}

// The division drops the last digit, so the stored scale is whole: 1505 is checked and stored as
// 150 and reads back as 1500. The range applies to the divided number, and a scale outside it
// fails before anything is written.
HRESULT CDdmAdpt_StampScale::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  if (!InFeatureRange("wmScale", value / 10)) return E_FAIL;
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, "wmScale", IntToString(value / 10).c_str());
}

void CDdmAdpt_StampScale::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kStampScaleId); }

// ---------------------------------------------------------------------------
// Page composition

HRESULT CDdmAdpt_PageComposeType::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  // "None" and texts other than the two named layouts read as 0.
  std::string layout;
  if (value == nullptr || FAILED(ReadOption(devmode, devmodeSize, "PageLayout", layout))) return E_FAIL;
  *value = layout == "Booklet" ? 2 : layout == "Poster" ? 1 : 0;
  return S_OK;
}

HRESULT CDdmAdpt_PageComposeType::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  CDeviceModelMgrDdm* manager = Manager();
  const char* layout = "None";
  if (value == 1) {
    // PostScript models print no posters.
    std::string pdl;
    // Checked before the first write, so a refused poster leaves the devmode unchanged. An
    // unreadable kind is refused as well.
    if (manager->GetOptionString("PDLKind", pdl) != S_OK || pdl == "PS") return E_FAIL;
    layout = "Poster";
  } else if (value == 2) {
    layout = "Booklet";
  }
  // Written for each layout, not just for booklets, so that leaving a booklet also turns
  // BookletLayout off. A number other than 1 or 2 stores "None".
  manager->SetOptionInDevmode(devmode, devmodeSize, "BookletLayout", value == 2 ? "On" : "Off");
  return manager->SetOptionInDevmode(devmode, devmodeSize, "PageLayout", layout);
}

void CDdmAdpt_PageComposeType::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kPageComposeId); }

// 0 and 2 are listed on all models; 1 is added only when PDLKind can be read and is "QDN".
bool CDdmAdpt_PageComposeType::EnumValues(WORD, std::vector<int32_t>& values) {
  values.insert(values.end(), {0, 2});
  std::string pdl;
  if (Manager()->GetOptionString("PDLKind", pdl) == S_OK && pdl == "QDN") values.push_back(1);
  return true;
}

// ---------------------------------------------------------------------------
// Gradation enhancement

HRESULT CDdmAdpt_GradationEnhance::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  // The comparison below flips the answer on the model group: "On" gives 1 normally and 0 there,
  // and another text gives 0 normally and 1 there.
  const bool inverted = Inverted(ModelCode(devmode, devmodeSize));
  std::string option;
  if (value == nullptr || FAILED(ReadOption(devmode, devmodeSize, "GradationCorrection", option))) return E_FAIL;
  *value = (option == "On") != inverted ? 1 : 0;
  return S_OK;
}

HRESULT CDdmAdpt_GradationEnhance::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  const bool inverted = Inverted(ModelCode(devmode, devmodeSize));
  // Picks the number that GetInt returns for "On", so a written 0 or 1 reads back the same on both
  // kinds of model. Other numbers store "Off".
  const bool on = value == (inverted ? 0 : 1);
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, "GradationCorrection", on ? "On" : "Off");
}

void CDdmAdpt_GradationEnhance::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kGradationId); }

bool CDdmAdpt_GradationEnhance::EnumValues(WORD, std::vector<int32_t>& values) {
  // Inverting swaps the meaning of the two numbers but not the set, so the model need not be
  // looked up.
  values.insert(values.end(), {0, 1});
  return true;
}

// ---------------------------------------------------------------------------
// Orientation of mixed-size pages

HRESULT CDdmAdpt_MixPageOrientation::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  // Only the number for "Landscape" depends on the model; other texts read as 1 on both kinds.
  const bool inverted = Inverted(ModelCode(devmode, devmodeSize));
  std::string option;
  if (value == nullptr || FAILED(ReadOption(devmode, devmodeSize, "MixPageOrientation", option))) return E_FAIL;
  *value = option != "Landscape" ? 1 : inverted ? 0 : 2;
  return S_OK;
}

HRESULT CDdmAdpt_MixPageOrientation::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  const bool inverted = Inverted(ModelCode(devmode, devmodeSize));
  // Anything but the model's own landscape number stores "Portrait": 2 does so on the model group,
  // and 0 does so elsewhere.
  const bool landscape = value == (inverted ? 0 : 2);
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, "MixPageOrientation",
                                       landscape ? "Landscape" : "Portrait");
}

void CDdmAdpt_MixPageOrientation::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kMixOrientationId); }

bool CDdmAdpt_MixPageOrientation::EnumValues(WORD, std::vector<int32_t>& values) {
  std::string modelId;
  // The text itself is not used further; the read only establishes that the model is known before
  // its code decides which landscape number to list.
  if (Manager()->GetGlobalAttributeString("*ModelID:", modelId) != S_OK) return true;
  // There is no devmode in this call, so the code comes from the manager, where GetInt and SetInt
  // use ModelCode with the call's devmode.
  const bool inverted = Inverted(DdmModelCode(*Manager()));
  values.insert(values.end(), {inverted ? 0 : 2, 1});
  return true;
}

}  // namespace Qvpf
