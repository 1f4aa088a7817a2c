// The manager's settings, defaults, customization and print-time
// operations, and the settings-interface operations that only the
// settings-interface manager serves.
//
// - Loading and saving hand the occasion to the description model's
//   settings stores; a named setting (occasion 5) is also loaded into and
//   saved from the public-devmode and core models' per-user copies.
// - After every load but that of a named setting, the features that may
//   take a default get their "DefaultOption" again: on a customized driver
//   every feature, otherwise the listed features; of these only the ones in
//   the plug-in table or with a customized default, with a storage category,
//   and whose stored value is still the default or absent.
// - The manager keeps a constraint handler of its own, made on first need,
//   for the enabled-state questions and the print-time check: when a
//   document starts, the settings are loaded for print time, "OutputBin" is
//   derived from the finishing options, and the pseudo-change "Printing" to
//   "START" is resolved and its solutions applied.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/description/kwlsingleton.h"
#include "framework/feature/customizeinfo.h"
#include "framework/feature/feature.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/manager/managerparts.h"
#include "platform/wstring.h"

namespace Qvpf {
namespace {

// The description features whose defaults a load may re-apply on a driver
// that is not customized.
constexpr std::array<std::string_view, 18> kPlugInFeatureNames{
    "PaperSize",
    "OutputPaperSize",
    "BookletOutputPaperSize",
    "SPPaperSize",
    "SPPaperSize2nd",
    "AccountingSystem",
    "wmPreviewPaperSize",
    "wmLogfont",
    "FormFolder",
    "MarginsEntry1_PaperSize",
    "MarginsEntry2_PaperSize",
    "MarginsEntry3_PaperSize",
    "MarginsEntry4_PaperSize",
    "MarginsEntry5_PaperSize",
    "MarginsEntry6_PaperSize",
    "Units",
    "RegionalPaperSetting",
    "SwitchPaperSize",
};

constexpr SettingsOccasion kOccasionPrintTime = 4;
constexpr SettingsOccasion kOccasionNamedSetting = 5;
constexpr SettingsOccasion kOccasionKeepRegional = 6;

// The process's description for the printer; null when none can be loaded
// (a description that does not parse counts as none).
CDeviceDescription_PlugIn* LoaderDescription(HANDLE printer) {
  try {
    return CKWLSingleton::GetInstance()->GetDescription(printer);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The first value of a feature attribute list, or false.
bool FirstAttributeValue(CDeviceModelMgr& manager, const std::string& feature, const char* keyword,
                         std::string& value) {
  std::vector<std::string> values;
  if (manager.GetFeatureAttributeList(feature, keyword, values) != S_OK || values.empty()) return false;
  value = values.front();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings

bool CDeviceModelMgr::SaveSettings(HANDLE printer, SettingsOccasion occasion) {
  if (occasion == kOccasionNamedSetting) {
    WString name;
    if (GetOptionWide("SettingName", name) == S_OK) {
      if (CDeviceModel* model = m_models.GetModel(kModelPublic)) model->SaveSettingsToUserRegistry(printer, name);
      if (CDeviceModel* model = m_models.GetModel(kModelCore)) model->SaveSettingsToUserRegistry(printer, name);
    }
  }
  CDeviceModel* model = m_models.GetModel(kModelPlugIn);
  return model ? model->SaveSettings(printer, occasion) : false;
}

void CDeviceModelMgr::LoadSettings(HANDLE printer, SettingsOccasion occasion, bool markLoaded) {
  if (occasion == kOccasionNamedSetting) {
    WString name;
    if (GetOptionWide("SettingName", name) == S_OK) {
      if (CDeviceModel* model = m_models.GetModel(kModelPublic)) model->LoadSettingsFromUserRegistry(printer, name);
      if (CDeviceModel* model = m_models.GetModel(kModelCore)) model->LoadSettingsFromUserRegistry(printer, name);
    }
  }
  if (CDeviceModel* model = m_models.GetModel(kModelPlugIn)) model->LoadSettings(printer, occasion);
  if (occasion != kOccasionNamedSetting) ResetToDefaults(occasion);
  if (markLoaded) m_settingsLoaded = 1;
  SetSettingsOccasion(occasion);
}

SettingsOccasion CDeviceModelMgr::GetSettingsOccasion() { return m_settingsOccasion; }
void CDeviceModelMgr::SetSettingsOccasion(SettingsOccasion occasion) { m_settingsOccasion = occasion; }

// "DevmodeEmulation" set to "Off" turns it off; otherwise the configuration
// file's form-database mode decides.
bool CDeviceModelMgr::IsDevmodeEmulationOn() {
  // The rules first: they are a field, the setting is an option read, and
  // a paper-size look-up that misses asks this for every option it tries.
  if (!IsManagerFormDatabaseEmulationOn(m_devmodeEmulation)) return false;
  std::string setting;
  GetOptionString("DevmodeEmulation", setting);
  return setting != "Off";
}

// ---------------------------------------------------------------------------
// Settings interface: served by the settings-interface manager only.

HRESULT CDeviceModelMgr::SetDdmInt(DEVMODEW*, DWORD, WORD, int32_t) { return E_FAIL; }
HRESULT CDeviceModelMgr::GetDdmInt(DEVMODEW*, DWORD, WORD, int32_t*) { return E_FAIL; }
HRESULT CDeviceModelMgr::SetDdmTextA(DEVMODEW*, DWORD, WORD, const char*, DWORD) { return E_FAIL; }
HRESULT CDeviceModelMgr::GetDdmTextW(DEVMODEW*, DWORD, WORD, const WCHAR**) { return E_FAIL; }
HRESULT CDeviceModelMgr::GetDdmTextA(DEVMODEW*, DWORD, WORD, char*, DWORD*) { return E_FAIL; }
HRESULT CDeviceModelMgr::SetDdmLogfontW(WORD, const LOGFONTW&) { return E_FAIL; }
HRESULT CDeviceModelMgr::SetDdmLogfontA(WORD, const LOGFONTA&) { return E_FAIL; }
HRESULT CDeviceModelMgr::GetDdmLogfontW(WORD, LOGFONTW*) { return E_FAIL; }
HRESULT CDeviceModelMgr::GetDdmLogfontA(WORD, LOGFONTA*) { return E_FAIL; }
void CDeviceModelMgr::GetDdmIds(std::vector<uint16_t>&) {}
int32_t CDeviceModelMgr::GetDdmValueSize(WORD, int32_t*) { return 0; }
bool CDeviceModelMgr::EnumDdmValues(WORD, std::vector<int32_t>& values) {
  values.clear();
  return false;
}

// ---------------------------------------------------------------------------
// Print time, constraints, public paper size

bool CDeviceModelMgr::RunPrintTimeConstraints() {
  LoadSettings(GetPrinterHandle(), kOccasionPrintTime, false);
  if (PrePrintTimeCheck() != 0) return false;
  CFinalSolutionsInfo solutions;
  if (!CollectPrintingStartSolutions(solutions)) return false;
  return ApplyFinalSolutions(solutions);
}

bool CDeviceModelMgr::RefreshConstraints() {
  if (m_cstHandler == nullptr) {
    CDeviceDescription_PlugIn* description = LoaderDescription(GetPrinterHandle());
    if (description == nullptr) return false;
    m_cstHandler = CreateManagerCstHandler(description, *this);
    if (m_cstHandler == nullptr) return false;
  }
  RefreshManagerCstHandler(m_cstHandler);
  return true;
}

// An existing handler is not refreshed here.
bool CDeviceModelMgr::IsFeatureEnabled(const std::string& feature) {
  if (m_cstHandler == nullptr && !RefreshConstraints()) return true;
  return GetManagerFeatureConstraintKind(m_cstHandler, feature) < kCstDimout;
}

void CDeviceModelMgr::SetPublicPaperSize(int16_t paperSize, int32_t paperSizeSet) {
  m_publicPaperSize = paperSize;
  m_publicPaperSizeSet = paperSizeSet;
}

void CDeviceModelMgr::GetPublicPaperSize(int16_t* paperSize, int32_t* paperSizeSet) {
  if (paperSize) *paperSize = m_publicPaperSize;
  if (paperSizeSet) *paperSizeSet = m_publicPaperSizeSet;
}

int32_t CDeviceModelMgr::PrePrintTimeCheck() { return 0; }

bool CDeviceModelMgr::CollectPrintingStartSolutions(CFinalSolutionsInfo& solutions) {
  CDeviceDescription_PlugIn* description = LoaderDescription(GetPrinterHandle());
  if (description == nullptr) return false;
  if (m_cstHandler == nullptr) {
    m_cstHandler = CreateManagerCstHandler(description, *this);
    if (m_cstHandler == nullptr) return false;
  }

  // The output bin the finishing options call for. Without the output-bin
  // rules in the library the bin stays as loaded.
  if (ICstHandler* outputBin = CreateManagerOutputBinHandler(m_cstHandler, *this)) {
    CFinalSolutionsInfo binSolutions;
    outputBin->ResolveChange(nullptr, 0, std::string(), std::string(), binSolutions);
    DeleteManagerCstHandler(outputBin);
    const std::vector<ConstraintSolution>& bins = binSolutions.GetSolutions();
    if (bins.size() > 1) return false;
    if (bins.size() == 1) SetOptionString(bins.front().feature, bins.front().option);
  }

  // What the description's rules do when printing starts; a refused
  // resolution still hands over what it found.
  m_cstHandler->ResolveChange(nullptr, 0, "Printing", "START", solutions);
  return true;
}

std::string CDeviceModelMgr::PrintTimeSettingName(const std::string& feature) const {
  if (FindFeature(std::string_view(feature)) != nullptr) return feature;
  if (feature == "PaperSize" || feature == "PageSize" || feature == "Resolution") return feature;
  if (!feature.empty() && feature.front() == '%') return feature;
  return "%" + feature;
}

// Each pair is set under its print-time name: the description's features
// (and the core features the manager wraps) under their own names, the
// core driver's other settings with "%" in front. The set itself is left as
// the caller made it. The pseudo-feature "Printing" of the request is not a
// setting and is not set.
bool CDeviceModelMgr::ApplyFinalSolutions(CFinalSolutionsInfo& solutions) {
  const std::vector<ConstraintSolution> pairs = solutions.GetSolutions();
  for (const ConstraintSolution& pair : pairs) {
    if (pair.feature == "Printing" && FindFeature(std::string_view(pair.feature)) == nullptr) continue;
    SetOptionString(PrintTimeSettingName(pair.feature), pair.option);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Defaults and customization

void CDeviceModelMgr::ResetToDefaults(SettingsOccasion occasion) {
  if (m_customizedDriver)
    ResetPlugInFeatures();
  else
    ResetListedFeatures(occasion);
}

// Every feature of the map, in the byte order of the names, so that the
// defaults are applied in the same order on every run.
void CDeviceModelMgr::ResetPlugInFeatures() {
  std::vector<std::string> names;
  names.reserve(m_features.size());
  for (const auto& [key, feature] : m_features) {
    const char* name = feature ? feature->GetName() : nullptr;
    names.emplace_back(name ? name : key);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) SetDefaultOption(name);
}

void CDeviceModelMgr::ResetListedFeatures(SettingsOccasion occasion) {
  const std::vector<std::string> names = m_listedFeatures;
  for (const std::string& name : names) {
    if (occasion == kOccasionKeepRegional && name == "RegionalPaperSetting") continue;
    SetDefaultOption(name);
  }
}

void CDeviceModelMgr::SetDefaultOption(const std::string& feature) {
  if (!IsFeatureCustomizable(feature)) return;
  std::string option;
  if (FirstAttributeValue(*this, feature, "DefaultOption", option)) SetOptionString(feature, option);
}

// A feature may take its default when it is in the plug-in table (or, on a
// customized driver, has a customized default), has a storage category, and
// its store holds nothing of its own for it: a default value (state 0) or
// no value (state 3). The stores read their values on first use, so the
// value is read first: a stored value is then reported as loaded (1) and
// kept, where an unread one would look absent and be overwritten.
bool CDeviceModelMgr::IsFeatureCustomizable(const std::string& feature) {
  if (!IsPlugInFeature(feature)) {
    if (!m_customizedDriver) return false;
    CCustomizeInfo customize(this, nullptr);
    if (!customize.HasCustomizedDefault(feature)) return false;
  }
  int32_t category = kCategoryNone;
  if (!GetFeatureCategory(&category, feature)) return false;
  CDeviceModel* model = m_models.GetModel(kModelPlugIn);
  if (model == nullptr) return false;
  std::string current;
  GetOptionString(feature, current);
  const int32_t state = model->GetFeatureState(category, feature.c_str());
  return state == kValueDefault || state == kValueNotLoaded;
}

bool CDeviceModelMgr::IsPlugInFeature(const std::string& name) {
  return std::find(kPlugInFeatureNames.begin(), kPlugInFeatureNames.end(), name) != kPlugInFeatureNames.end();
}

bool CDeviceModelMgr::GetFeatureCategory(int32_t* category, const std::string& feature) {
  if (category) *category = kCategoryNone;
  std::string pdl;
  const bool pdlRead = GetOptionString("PDLKind", pdl) == S_OK;
  // Until the models are bound the attributes may answer otherwise.
  if (!m_initialized) {
    const KnownCategory found = WorkOutFeatureCategory(feature, pdlRead, pdl);
    if (category) *category = found.category;
    return found.stored;
  }
  if (m_categoriesOf != m_description || m_categoriesPdlRead != pdlRead || m_categoriesPdl != pdl) {
    m_categories.clear();
    m_categoriesOf = m_description;
    m_categoriesPdlRead = pdlRead;
    m_categoriesPdl = pdl;
  }
  auto known = m_categories.find(std::string_view(feature));
  if (known == m_categories.end())
    known = m_categories.emplace(feature, WorkOutFeatureCategory(feature, pdlRead, pdl)).first;
  if (category) *category = known->second.category;
  return known->second.stored;
}

CDeviceModelMgr::KnownCategory CDeviceModelMgr::WorkOutFeatureCategory(const std::string& feature, bool pdlRead,
                                                                        const std::string& pdl) {
  int32_t result = kCategoryNone;
  const KnownCategory none{false, kCategoryNone};

  // A feature the core driver keeps (mapped by the keyword map of this
  // description language) has no storage category of its own.
  if (pdlRead) {
    const char* mapEntry = nullptr;
    if (pdl == "PS")
      mapEntry = "*PPDKeywordMap:";
    else if (pdl == "PCL" || pdl == "QDN" || pdl == "KTVN")
      mapEntry = "*GPDKeywordMap:";
    else
      return none;
    std::vector<std::string> mapped;
    if (GetFeatureAttributeList(feature, mapEntry, mapped) == S_OK) return none;
  }

  std::string dataType;
  if (FirstAttributeValue(*this, feature, "*OEMDataType:", dataType)) {
    std::string kind;
    if (dataType == "PRINTERDATA") {
      result = kCategoryPrinterData;
    } else if (dataType == "OEMDM") {
      result = kCategoryNonDev;
    } else if (dataType == "TEMPORARY") {
      result = kCategoryTemporary;
    } else if (dataType == "EXTERNAL") {
      if (!FirstAttributeValue(*this, feature, "*Featuretype:", kind) || kind == "DOC_PROPERTY")
        result = kCategoryDocProperty;
      else if (kind == "POPUP")
        result = kCategoryPopUp;
      else if (kind == "PRINTER_PROPERTY")
        result = kCategoryPrinterProperty;
    } else if (dataType == "EXTERNAL_PRINTERDATA") {
      if (!FirstAttributeValue(*this, feature, "*FeatureProperty:", kind) || kind == "DEVICE_OPTIONS")
        result = kCategoryDeviceOptions;
      else if (kind == "DEVICE_COMMUNICATION")
        result = kCategoryDeviceCommunication;
    }
  }
  return KnownCategory{result <= kCategoryDeviceCommunication, result};
}

}  // namespace Qvpf
