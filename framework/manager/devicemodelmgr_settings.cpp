// The manager's settings, defaults, customization and print-time
// operations, and the settings-interface operations that only the
// settings-interface manager serves.
//
// The settings operations here are the least that keeps the manager usable:
// loading and saving go straight to the description model's settings store,
// and nothing re-applies defaults after a load. The full rules (named
// settings of occasion 5, the defaults re-applied per occasion on a
// customized or plain driver, the storage categories, the print-time
// constraint run) come with the settings defaults and the constraint
// handler.
#include <algorithm>
#include <array>
#include <string_view>

#include "framework/manager/devicemodelmgr.h"
#include "framework/manager/managerparts.h"

namespace Qvpf {
namespace {

// The description features whose defaults the settings code may re-apply
// on a driver that is not customized.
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

}  // namespace

// ---------------------------------------------------------------------------
// Settings

bool CDeviceModelMgr::SaveSettings(HANDLE printer, SettingsOccasion occasion) {
  CDeviceModel* model = m_models.GetModel(kModelPlugIn);
  return model ? model->SaveSettings(printer, occasion) : false;
}

void CDeviceModelMgr::LoadSettings(HANDLE printer, SettingsOccasion occasion, bool markLoaded) {
  if (CDeviceModel* model = m_models.GetModel(kModelPlugIn)) model->LoadSettings(printer, occasion);
  if (occasion != 5) ResetToDefaults(occasion);
  if (markLoaded) m_settingsLoaded = 1;
  SetSettingsOccasion(occasion);
}

SettingsOccasion CDeviceModelMgr::GetSettingsOccasion() { return m_settingsOccasion; }
void CDeviceModelMgr::SetSettingsOccasion(SettingsOccasion occasion) { m_settingsOccasion = occasion; }

// "DevmodeEmulation" set to "Off" turns it off; otherwise the configuration
// file's form-database mode decides.
bool CDeviceModelMgr::IsDevmodeEmulationOn() {
  std::string setting;
  GetOptionString("DevmodeEmulation", setting);
  if (setting == "Off") return false;
  return IsManagerFormDatabaseEmulationOn(m_devmodeEmulation);
}

// ---------------------------------------------------------------------------
// Settings interface: served by the settings-interface manager only.

HRESULT CDeviceModelMgr::SetDdmInt(DEVMODEW*, DWORD, WORD, int32_t) { return E_FAIL; }
HRESULT CDeviceModelMgr::GetDdmInt(DEVMODEW*, DWORD, WORD, int32_t*) { return E_FAIL; }
HRESULT CDeviceModelMgr::SetDdmTextA(DEVMODEW*, DWORD, WORD, const char*, DWORD) { return E_FAIL; }
HRESULT CDeviceModelMgr::GetDdmTextW(DEVMODEW*, DWORD, WORD, const char16_t**) { return E_FAIL; }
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
  LoadSettings(GetPrinterHandle(), 4, false);
  if (PrePrintTimeCheck() != 0) return false;
  // Without the constraint handler there are no print-time solutions: the
  // settings as loaded are the ones to print with.
  return true;
}

bool CDeviceModelMgr::RefreshConstraints() {
  if (m_cstHandler == nullptr) {
    m_cstHandler = CreateManagerCstHandler(m_description, *this);
    if (m_cstHandler == nullptr) return false;
  }
  RefreshManagerCstHandler(m_cstHandler);
  return true;
}

bool CDeviceModelMgr::IsFeatureEnabled(const std::string& feature) {
  if (m_cstHandler == nullptr && !RefreshConstraints()) return true;
  return GetManagerFeatureConstraintKind(m_cstHandler, feature) < 8;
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

// No constraint handler yet: nothing can be collected, and nothing is
// applied.
bool CDeviceModelMgr::CollectPrintingStartSolutions(CFinalSolutionsInfo&) { return false; }
bool CDeviceModelMgr::ApplyFinalSolutions(CFinalSolutionsInfo&) { return true; }

// ---------------------------------------------------------------------------
// Defaults and customization

void CDeviceModelMgr::ResetToDefaults(SettingsOccasion occasion) {
  if (m_customizedDriver)
    ResetPlugInFeatures();
  else
    ResetListedFeatures(occasion);
}

// Re-applying defaults needs the settings store's per-feature state, which
// comes with the settings defaults; until then a load keeps what it loaded.
void CDeviceModelMgr::ResetListedFeatures(SettingsOccasion) {}
void CDeviceModelMgr::ResetPlugInFeatures() {}
bool CDeviceModelMgr::IsFeatureCustomizable(const std::string&) { return false; }
void CDeviceModelMgr::SetDefaultOption(const std::string&) {}

bool CDeviceModelMgr::IsPlugInFeature(const std::string& name) {
  return std::find(kPlugInFeatureNames.begin(), kPlugInFeatureNames.end(), name) != kPlugInFeatureNames.end();
}

bool CDeviceModelMgr::GetFeatureCategory(int32_t* category, const std::string&) {
  if (category) *category = kCategoryNone;
  return false;
}

}  // namespace Qvpf
