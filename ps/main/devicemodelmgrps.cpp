#include "ps/main/devicemodelmgrps.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/description/kwlsingleton.h"

namespace Qvpf {

HRESULT BuildCoreFeatureRequest(const char* feature, char* buffer, DWORD* length, const char* option) {
  const size_t featureLength = feature != nullptr ? std::strlen(feature) : 0;
  const size_t optionLength = option != nullptr ? std::strlen(option) : 0;
  if (length != nullptr) *length = static_cast<DWORD>(featureLength + optionLength);
  if (buffer != nullptr) {
    if (featureLength) std::memcpy(buffer, feature, featureLength);
    buffer[featureLength] = '\0';
    if (optionLength) std::memcpy(buffer + featureLength + 1, option, optionLength);
    buffer[featureLength + 1 + optionLength] = '\0';
    buffer[featureLength + 2 + optionLength] = '\0';
  }
  return S_OK;
}

CDeviceModelMgrPS::CDeviceModelMgrPS(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode,
                                     PrivateDevmode* privateDevmode)
    : m_printerHandle(printer) {
  SetPrinterHandle(printer);
  SetDeviceDescription(CKWLSingleton::GetInstance()->GetDescription(printer));
  SetCoreHelperPS(helper);
  SetPublicDevmode(publicDevmode);
  SetPrivateDevmode(privateDevmode);
  Initialize(false);
  LoadSettings(printer, kPsPrintTimeOccasion, false);
  BuildMaps();
}

CDeviceModelMgrPS::~CDeviceModelMgrPS() {
  m_featureMap.clear();
  m_paperKeywordMap.clear();
}

void CDeviceModelMgrPS::BuildMaps() {
  std::vector<std::string> features;
  if (SUCCEEDED(GetFeatureNames(features))) {
    for (const std::string& name : features) {
      std::vector<std::string> values;
      if (SUCCEEDED(CDeviceModelMgr::GetFeatureAttributeList(name, "*PrintFeatureMap:", values)) && !values.empty())
        m_featureMap.emplace(name, values.front());
    }
  }
  std::vector<std::string> papers;
  if (SUCCEEDED(GetOptionNames("PaperSize", papers, 0))) {
    for (const std::string& option : papers) {
      std::vector<std::string> values;
      if (SUCCEEDED(GetOptionAttributeList("PaperSize", option, "*PPDKeywordMap:", values)) && !values.empty())
        m_paperKeywordMap.emplace(values.front(), option);
    }
  }
}

HRESULT CDeviceModelMgrPS::GetOptionString(const std::string& feature, std::string& option) {
  HRESULT hr = CDeviceModelMgr::GetOptionString(feature, option);
  if (SUCCEEDED(hr) || (feature != "PageSize" && feature != "PaperSize")) return hr;
  hr = CDeviceModelMgr::GetOptionString("PageRegion", option);
  if (SUCCEEDED(hr)) {
    auto found = m_paperKeywordMap.find(option);
    if (found != m_paperKeywordMap.end()) option = found->second;
  }
  return hr;
}

HANDLE CDeviceModelMgrPS::GetPrinterHandle() { return m_printerHandle; }

bool CDeviceModelMgrPS::RunPrintTimeConstraints() {
  LoadSettings(m_printerHandle, kPsPrintTimeOccasion, false);
  if (PrePrintTimeCheck() != 0) return false;
  ApplyZoomToPage();
  CFinalSolutionsInfo solutions;
  if (!CollectPrintingStartSolutions(solutions)) return false;
  if (!ApplyFinalSolutions(solutions)) return false;
  // A booklet of single pages is the core's to impose: its pages per sheet
  // become its Booklet (with pages per sheet the N-up stays).
  std::string layout, multipleUp;
  if (SUCCEEDED(CDeviceModelMgr::GetOptionString("PageLayout", layout)) && layout == "Booklet" &&
      SUCCEEDED(CDeviceModelMgr::GetOptionString("MultipleUp", multipleUp)) && multipleUp == "None")
    SetOptionString("%PagePerSheet", "Booklet");
  // A poster is the core's to impose as well: its sheets across and down
  // are the poster mode's ("2x2"); a mode the core does not offer prints
  // the pages plain.
  std::string mode;
  if (SUCCEEDED(CDeviceModelMgr::GetOptionString("PageLayout", layout)) && layout == "Poster" &&
      SUCCEEDED(CDeviceModelMgr::GetOptionString("PosterMode", mode)))
    SetOptionString("%PosterSheets", mode);
  return true;
}

// The zoom the person set ("ApplicationZoom" on, its value in
// "SpecifyZoomValue", as the Basic tab stores it) is the job's scale, which
// the core applies; an application that set a scale of its own keeps it.
// With the zoom off, "SpecifyZoomValue" only shows the fit-to-page scale,
// which the fit-to-page procedures apply themselves.
void CDeviceModelMgrPS::ApplyZoomToPage() {
  std::string zoomOn;
  int32_t zoom = 0, scale = 0;
  if (FAILED(CDeviceModelMgr::GetOptionString("ApplicationZoom", zoomOn)) || zoomOn != "On" ||
      FAILED(GetOptionInt("SpecifyZoomValue", zoom)) || FAILED(GetOptionInt("AppZoomValue", scale)))
    return;
  if (zoom >= 1 && zoom <= 1000 && zoom != 100 && scale == 100) SetOptionString("AppZoomValue", std::to_string(zoom));
}

int32_t CDeviceModelMgrPS::PrePrintTimeCheck() {
  for (const auto& [feature, twin] : m_featureMap) {
    std::string option;
    if (FAILED(GetOptionString(feature, option))) continue;
    if (MapInputSlotKeyword(feature, option) != 0) return E_FAIL;
  }
  return 0;
}

bool CDeviceModelMgrPS::ApplyFinalSolutions(CFinalSolutionsInfo& solutions) {
  const std::vector<ConstraintSolution> pairs = solutions.GetSolutions();
  for (const ConstraintSolution& pair : pairs) {
    const bool keepsName = pair.feature == "PaperSize" || pair.feature == "PageSize" || pair.feature == "Resolution";
    MapInputSlotKeyword(keepsName ? pair.feature : "%" + pair.feature, pair.option);
  }
  return true;
}

HRESULT CDeviceModelMgrPS::MapInputSlotKeyword(const std::string& feature, const std::string& option) {
  const HRESULT own = SetOptionString(feature, option);
  auto found = m_featureMap.find(feature);
  if (found == m_featureMap.end()) return own;
  const std::string& twin = found->second;
  std::string twinOption = option;
  std::vector<std::string> values;
  if (SUCCEEDED(GetOptionAttributeList(feature, option, "*PPDKeywordMap:", values)) && !values.empty())
    twinOption = values.front();
  if (twin == "kwlInputSlot" && twinOption == "*UseFormTrayTable") return 0;
  return SetOptionString(twin, twinOption);
}

}  // namespace Qvpf
