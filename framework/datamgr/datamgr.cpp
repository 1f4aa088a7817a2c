// The data-manager facade: forwarding, the printer-memory setting, option
// changes under the constraints and the bitmap references.
#include "framework/datamgr/datamgr.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "framework/constraint/cstlockrules.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/datamgr/datamgrparts.h"
#include "framework/datamgr/layouthandler.h"
#include "framework/description/resourcehandler.h"

namespace Qvpf {
namespace {

// This name never reaches the manager through SetOptionsInDevmode, SetOptionString, SetOptionPair
// or SetOption: those four compare the feature with it first and turn a match into a SetPSMemory
// call.
constexpr const char* kUsedPSMemory = "UsedPSMemory";
// It has to stay a character array. BuildPSMemoryRequest uses sizeof to copy the text together
// with its ending zero, and on a pointer sizeof would give the pointer's size instead.
constexpr char kPSMemoryKeyword[] = "%PSMemory";  // 9 characters and its zero: 10 bytes

// The comparison is exact and respects case. A null name gives false, so it is not dereferenced
// here and the callers pass it on to the manager like another feature.
bool IsUsedPSMemory(const char* feature) { return feature != nullptr && std::strcmp(feature, kUsedPSMemory) == 0; }

// "name=resource" split at the first "="; a text without one gives itself
// twice.
void SplitAtEquals(const std::string& text, std::string& before, std::string& after) {
  // Only the first "=" counts: "a=b=c" gives "a" and "b=c", "=x" gives an empty first half and
  // "x=" an empty second one. The outputs must be different strings from the input, because the
  // input is read again after the first half has been assigned.
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    before = text;
    after = text;
  } else {
    before = text.substr(0, equals);
    after = text.substr(equals + 1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Targets

void CDataMgr::SetDeviceModelMgr(IDeviceModelMgr* manager) { m_manager = manager; }
// The setters keep the pointer as given and do nothing else. Null is accepted and detaches the
// target; the forwarding methods then answer with their fallback values.
void CDataMgr::SetLayoutHandler(ILayoutHandler* layout) { m_layout = layout; }
void CDataMgr::SetCstHandler(ICstHandler* handler) { m_cstHandler = handler; }
// The kept description strings are not dropped here. LoadDescriptionString compares the handler
// with the one that filled its map and clears the map itself when they differ.
void CDataMgr::SetResourceHandler(IResourceHandler* resources) { m_resources = resources; }
// The interface and its object belong together: SetPSMemory hands the object back to the interface
// as the first argument of SetOptions, so both are replaced in one call.
void CDataMgr::SetCoreUI(IPrintCoreUI2* coreUI, POEMUIOBJ coreUIObject) {
  m_coreUI = coreUI;
  m_coreUIObject = coreUIObject;
}
// The forwarding methods ask these getters on each call and keep no copy of the target, so a
// target that is replaced or removed takes effect from the next call on.
IDeviceModelMgr* CDataMgr::GetDeviceModelMgr() { return m_manager; }
ICstHandler* CDataMgr::GetCstHandler() { return m_cstHandler; }
ILayoutHandler* CDataMgr::GetLayoutHandler() { return m_layout; }
IResourceHandler* CDataMgr::GetResourceHandler() { return m_resources; }

// ---------------------------------------------------------------------------
// The manager, same names

void CDataMgr::SetCoreHelperPS(IPrintCoreHelperPS* helper) {
  // Without a manager the helper is dropped, not remembered, and a manager attached later does not
  // receive it. The manager therefore has to be set before the helpers, the description and the
  // devmodes are handed over; the same holds for the four setters that follow.
  if (auto* m = GetDeviceModelMgr()) m->SetCoreHelperPS(helper);
}
void CDataMgr::SetCoreHelperUni(IPrintCoreHelperUni* helper) {
  if (auto* m = GetDeviceModelMgr()) m->SetCoreHelperUni(helper);
}
void CDataMgr::SetDeviceDescription(CDeviceDescription_PlugIn* description) {
  if (auto* m = GetDeviceModelMgr()) m->SetDeviceDescription(description);
}
void CDataMgr::SetPublicDevmode(DEVMODEW* devmode) {
  if (auto* m = GetDeviceModelMgr()) m->SetPublicDevmode(devmode);
}
void CDataMgr::SetPrivateDevmode(PrivateDevmode* privateDevmode) {
  if (auto* m = GetDeviceModelMgr()) m->SetPrivateDevmode(privateDevmode);
}

HRESULT CDataMgr::GetValue(const std::string& feature, BYTE* buffer, DWORD* size) {
  auto* m = GetDeviceModelMgr();
  // This is the pattern for the HRESULT methods below: the manager's own answer, or E_FAIL when
  // none is attached. In the second case the output parameters keep whatever the caller had in
  // them, unless a method resets them explicitly.
  return m ? m->GetValue(feature, buffer, size) : E_FAIL;
}
HRESULT CDataMgr::GetOptionWide(const std::string& feature, WString& option) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionWide(feature, option) : E_FAIL;
}
HRESULT CDataMgr::GetOptionInt(const std::string& feature, int32_t& value) {
  auto* m = GetDeviceModelMgr();
  if (m == nullptr) {
    // The output is reset so that a caller that ignores the result reads 0 and not an
    // uninitialised or older number.
    value = 0;
    return E_FAIL;
  }
  return m->GetOptionInt(feature, value);
}
HRESULT CDataMgr::GetOptionString(const std::string& feature, std::string& option) {
  auto* m = GetDeviceModelMgr();
  if (m == nullptr) {
    // The text is emptied for the same reason as the number in GetOptionInt: an option read
    // earlier into the same string must not pass for the current one.
    option.clear();
    return E_FAIL;
  }
  return m->GetOptionString(feature, option);
}
HRESULT CDataMgr::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                       const char** option) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionFromDevmode(devmode, devmodeSize, feature, option) : E_FAIL;
}

// Only the first pair's name is tested: "UsedPSMemory" there sends that
// pair's option to the core's printer memory and nothing to the manager.
HRESULT CDataMgr::SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result) {
  // The count is tested before pairs[0] is read, so a null or empty array falls through to the
  // manager. On a match the devmode arguments and resolveConflicts play no part, because the value
  // goes to the core and not into the devmode.
  if (pairs != nullptr && count > 0 && IsUsedPSMemory(pairs[0].pszFeature)) {
    // SetPSMemory takes a std::string, and building one from a null pointer is undefined, so null
    // has to be refused before the call. SetOptionPair and SetOption make the same test.
    if (pairs[0].pszOption == nullptr) return E_INVALIDARG;
    return SetPSMemory(pairs[0].pszOption, result);
  }
  auto* m = GetDeviceModelMgr();
  return m ? m->SetOptionsInDevmode(devmode, devmodeSize, resolveConflicts, pairs, count, written, result) : E_FAIL;
}
HRESULT CDataMgr::SetValue(const std::string& feature, const BYTE* data, DWORD size) {
  auto* m = GetDeviceModelMgr();
  return m ? m->SetValue(feature, data, size) : E_FAIL;
}
HRESULT CDataMgr::SetOptionWide(const std::string& feature, const WString& option) {
  auto* m = GetDeviceModelMgr();
  return m ? m->SetOptionWide(feature, option) : E_FAIL;
}
HRESULT CDataMgr::SetOptionInt(const std::string& feature, int32_t value) {
  auto* m = GetDeviceModelMgr();
  return m ? m->SetOptionInt(feature, value) : E_FAIL;
}
HRESULT CDataMgr::SetOptionString(const std::string& feature, const std::string& option) {
  // The test comes before the manager is fetched, so printer memory can be set with no manager
  // attached; SetPSMemory needs only the core interface.
  if (feature == kUsedPSMemory) {
    // This signature has no place for the core's result code. It is received here and discarded,
    // and the caller learns the outcome from the HRESULT alone.
    DWORD scratch = 0;
    return SetPSMemory(option, &scratch);
  }
  auto* m = GetDeviceModelMgr();
  return m ? m->SetOptionString(feature, option) : E_FAIL;
}
HRESULT CDataMgr::SetOptionPair(const PRINT_FEATURE_OPTION& pair, DWORD* result) {
  if (IsUsedPSMemory(pair.pszFeature)) {
    if (pair.pszOption == nullptr) return E_INVALIDARG;
    return SetPSMemory(pair.pszOption, result);
  }
  auto* m = GetDeviceModelMgr();
  return m ? m->SetOptionPair(pair, result) : E_FAIL;
}
HRESULT CDataMgr::SetOption(const char* feature, const char* option, DWORD* result) {
  // A match is settled completely in this block: the core's answer is returned as it is, and there
  // is no second attempt through the manager when the core refuses.
  if (IsUsedPSMemory(feature)) {
    if (option == nullptr) return E_INVALIDARG;
    return SetPSMemory(option, result);
  }
  auto* m = GetDeviceModelMgr();
  return m ? m->SetOption(feature, option, result) : E_FAIL;
}

HRESULT CDataMgr::GetFeatureNames(std::vector<std::string>& names) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeatureNames(names) : E_FAIL;
}
HRESULT CDataMgr::GetFeatureNameList(std::list<std::string>& names) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeatureNameList(names) : E_FAIL;
}
HRESULT CDataMgr::GetFeatureArray(const char*** names, DWORD* count) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeatureArray(names, count) : E_FAIL;
}
HRESULT CDataMgr::GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionNames(feature, names, filter) : E_FAIL;
}
HRESULT CDataMgr::GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD filter) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionNameList(feature, names, filter) : E_FAIL;
}
HRESULT CDataMgr::GetGlobalAttributeString(const std::string& keyword, std::string& value) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetGlobalAttributeString(keyword, value) : E_FAIL;
}
HRESULT CDataMgr::GetGlobalAttribute(const char* keyword, DWORD* type, const BYTE** data, DWORD* size) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetGlobalAttribute(keyword, type, data, size) : E_FAIL;
}
HRESULT CDataMgr::GetGlobalAttributeList(const char* keyword, CDDAttribute* list) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetGlobalAttributeList(keyword, list) : E_FAIL;
}
HRESULT CDataMgr::GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                          std::vector<std::string>& values) {
  // The keyword is matched exactly, with its asterisk and colon. GetFeatureBitmap asks the manager
  // itself, not this method, for the same keyword, so the detour cannot loop. What comes back is a
  // pair with its macro resolved where possible, not the manager's raw list.
  if (keyword == "*Bitmap:") return GetFeatureBitmap(feature, values);
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeatureAttributeList(feature, keyword, values) : E_FAIL;
}
HRESULT CDataMgr::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                      DWORD* size) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeatureAttribute(feature, attribute, type, data, size) : E_FAIL;
}
HRESULT CDataMgr::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                         const std::string& keyword, std::vector<std::string>& values) {
  // Options have two such keywords where features have one. The keyword is passed along because
  // GetOptionBitmap treats both alike and needs it only to ask the manager for the right
  // attribute.
  if (keyword == "*Bitmap:" || keyword == "*Icon:") return GetOptionBitmap(feature, option, keyword, values);
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionAttributeList(feature, option, keyword, values) : E_FAIL;
}
HRESULT CDataMgr::GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                                     const BYTE** data, DWORD* size) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionAttribute(feature, option, attribute, type, data, size) : E_FAIL;
}
int32_t CDataMgr::GetFeaturePropertyKindString(const std::string& feature) {
  auto* m = GetDeviceModelMgr();
  // These lookups return a plain number and cannot report an error, so a missing manager shows up
  // as the "none" constant.
  return m ? m->GetFeaturePropertyKindString(feature) : kPropertyKindNone;
}
int32_t CDataMgr::GetFeaturePropertyKind(const char* feature) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeaturePropertyKind(feature) : kPropertyKindNone;
}
int32_t CDataMgr::GetFeatureInputTypeString(const std::string& feature) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeatureInputTypeString(feature) : kInputTypeNone;
}
int32_t CDataMgr::GetFeatureInputType(const char* feature) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeatureInputType(feature) : kInputTypeNone;
}
int32_t CDataMgr::GetOptionIndexString(const std::string& feature, const std::string& option) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionIndexString(feature, option) : 0;
}
int32_t CDataMgr::GetOptionIndex(const char* feature, const char* option) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionIndex(feature, option) : 0;
}
bool CDataMgr::GetFeatureDisplayNameString(const std::string& feature, WString& name) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeatureDisplayNameString(feature, name) : false;
}
HRESULT CDataMgr::GetFeatureDisplayName(const char* feature, const WCHAR** name) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFeatureDisplayName(feature, name) : E_FAIL;
}
bool CDataMgr::GetOptionDisplayNameString(const std::string& feature, const std::string& option,
                                          WString& name) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionDisplayNameString(feature, option, name) : false;
}
HRESULT CDataMgr::GetOptionDisplayName(const char* feature, const char* option, const WCHAR** name) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetOptionDisplayName(feature, option, name) : E_FAIL;
}
std::unique_ptr<SettingsMap> CDataMgr::CreateSettingsMap() {
  auto* m = GetDeviceModelMgr();
  // Without a manager the caller gets an empty map and not null, so it can be walked or passed to
  // ApplySettingsMap without a special case.
  return m ? m->CreateSettingsMap() : std::make_unique<SettingsMap>();
}
void CDataMgr::ApplySettingsMap(const SettingsMap& settings) {
  if (auto* m = GetDeviceModelMgr()) m->ApplySettingsMap(settings);
}
bool CDataMgr::SaveSettings(HANDLE printer, SettingsOccasion occasion) {
  auto* m = GetDeviceModelMgr();
  return m ? m->SaveSettings(printer, occasion) : false;
}
void CDataMgr::LoadSettings(HANDLE printer, SettingsOccasion occasion, bool markLoaded) {
  if (auto* m = GetDeviceModelMgr()) m->LoadSettings(printer, occasion, markLoaded);
}
void CDataMgr::SetPrinterHandle(HANDLE printer) {
  if (auto* m = GetDeviceModelMgr()) m->SetPrinterHandle(printer);
}
HANDLE CDataMgr::GetPrinterHandle() {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetPrinterHandle() : nullptr;
}
bool CDataMgr::IsSettingsLoaded() {
  auto* m = GetDeviceModelMgr();
  return m ? m->IsSettingsLoaded() : false;
}
HRESULT CDataMgr::GetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR** deviceFont) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetFontSubstitution(trueTypeFace, deviceFont) : E_FAIL;
}
HRESULT CDataMgr::SetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR* deviceFont) {
  auto* m = GetDeviceModelMgr();
  return m ? m->SetFontSubstitution(trueTypeFace, deviceFont) : E_FAIL;
}
DEVMODEW* CDataMgr::GetPublicDevmode() {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetPublicDevmode() : nullptr;
}
HRESULT CDataMgr::GetDeviceFontNames(std::vector<std::string>& names) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetDeviceFontNames(names) : E_FAIL;
}
HRESULT CDataMgr::GetDeviceFontSubstitutes(const std::string& font, std::vector<WString>& faces) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetDeviceFontSubstitutes(font, faces) : E_FAIL;
}
HRESULT CDataMgr::GetDeviceFontAttributeList(const std::string& font, const std::string& attribute,
                                             std::vector<std::string>& values) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetDeviceFontAttributeList(font, attribute, values) : E_FAIL;
}
HRESULT CDataMgr::GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                         DWORD* size) {
  auto* m = GetDeviceModelMgr();
  return m ? m->GetDeviceFontAttribute(font, attribute, type, data, size) : E_FAIL;
}

// ---------------------------------------------------------------------------
// The layout handler, same names (its exceptions pass through)

bool CDataMgr::GetResourceDll(std::list<WString>& names) {
  auto* l = GetLayoutHandler();
  // The layout calls below share this fallback: without a layout handler they return false, 0 or
  // an empty string, and their output parameters are left as they were.
  return l ? l->GetResourceDll(names) : false;
}
bool CDataMgr::QueryResourceOption(const std::string& kind, WString& name) {
  auto* l = GetLayoutHandler();
  return l ? l->QueryResourceOption(kind, name) : false;
}
bool CDataMgr::EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) {
  auto* l = GetLayoutHandler();
  return l ? l->EnumTopLevels(hierarchy, names) : false;
}
bool CDataMgr::EnumTabs(const std::string& hierarchy, std::list<std::string>& names) {
  auto* l = GetLayoutHandler();
  return l ? l->EnumTabs(hierarchy, names) : false;
}
bool CDataMgr::EnumHierarchy(const std::string& name, std::list<std::string>& names, bool sort) {
  auto* l = GetLayoutHandler();
  return l ? l->EnumHierarchy(name, names, sort) : false;
}
bool CDataMgr::EnumLayout(const std::string& name, std::list<std::string>& names, bool documentOrder) {
  auto* l = GetLayoutHandler();
  return l ? l->EnumLayout(name, names, documentOrder) : false;
}
bool CDataMgr::GetResource(const std::string& name, const std::string& attribute, WString& dll, UINT& id) {
  auto* l = GetLayoutHandler();
  return l ? l->GetResource(name, attribute, dll, id) : false;
}
bool CDataMgr::GetFeature(const std::string& name, std::string& feature) {
  auto* l = GetLayoutHandler();
  return l ? l->GetFeature(name, feature) : false;
}
bool CDataMgr::GetFeatureList(const std::string& name, std::vector<std::string>& features) {
  auto* l = GetLayoutHandler();
  return l ? l->GetFeatureList(name, features) : false;
}
int32_t CDataMgr::GetLayoutTypeID(const std::string& name) {
  auto* l = GetLayoutHandler();
  return l ? l->GetLayoutTypeID(name) : 0;
}
std::string CDataMgr::GetLayoutAttrID(const std::string& keyword, const std::string& name) {
  auto* l = GetLayoutHandler();
  return l ? l->GetLayoutAttrID(keyword, name) : std::string();
}
int32_t CDataMgr::GetLayoutLevel(const std::string& name) {
  auto* l = GetLayoutHandler();
  return l ? l->GetLayoutLevel(name) : 0;
}

// ---------------------------------------------------------------------------
// The constraint handler, same names

bool CDataMgr::CollectConstrainedFeatures(const void* reserved, int32_t reservedValue, CCstFeaturesInfo& features) {
  auto* h = GetCstHandler();
  return h ? h->CollectConstrainedFeatures(reserved, reservedValue, features) : false;
}
bool CDataMgr::CollectConstrainedOptions(const void* reserved, int32_t reservedValue, const std::string& feature,
                                         CCstOptionsInfo& options) {
  auto* h = GetCstHandler();
  return h ? h->CollectConstrainedOptions(reserved, reservedValue, feature, options) : false;
}
bool CDataMgr::EvaluateOption(const void* reserved, int32_t reservedValue, const std::string& feature,
                              const std::string& option, CWhyCstInfo& why) {
  auto* h = GetCstHandler();
  // The facade offers no choice about pending values. ICstHandler::EvaluateOption, unless
  // overridden, runs EvaluateOptionEx with clearPending set, so they are dropped after the
  // evaluation.
  return h ? h->EvaluateOption(reserved, reservedValue, feature, option, why) : false;
}
bool CDataMgr::EvaluateOptionWithSwitches(const void* reserved, int32_t reservedValue, const std::string& feature,
                                          const std::string& option, CWhyCstInfo& why) {
  auto* h = GetCstHandler();
  return h ? h->EvaluateOptionWithSwitches(reserved, reservedValue, feature, option, why) : false;
}
bool CDataMgr::ResolveChangeWithLayoutRules(const void* reserved, int32_t reservedValue, const std::string& feature,
                                            const std::string& option, CFinalSolutionsInfo& solutions) {
  // The namespace has to be written out: inside the class the bare name finds this member first
  // and hides the free function. The handler is passed on without a test here, so the case of no
  // handler is left to that function.
  return Qvpf::ResolveChangeWithLayoutRules(GetCstHandler(), reserved, reservedValue, feature, option, solutions);
}
bool CDataMgr::RefreshConstrainedFeatures() {
  auto* h = GetCstHandler();
  return h ? h->RefreshConstrainedFeatures() : false;
}
int32_t CDataMgr::GetFeatureConstraintKind(const std::string& feature) {
  auto* h = GetCstHandler();
  // With no constraint handler attached, a feature is reported with the normal kind, so no control
  // is disabled or hidden on its account.
  return h ? h->GetFeatureConstraintKind(feature) : kCstNormal;
}
bool CDataMgr::EvaluateMacroTarget(const std::string& expression, const std::string& feature,
                                   std::vector<std::string>& options) {
  auto* h = GetCstHandler();
  return h ? h->EvaluateMacroTarget(expression, feature, options) : false;
}

// ---------------------------------------------------------------------------
// The resources

HMODULE CDataMgr::FindResourceModule(const WString& dllList, DWORD id, LPCWSTR type) {
  auto* r = GetResourceHandler();
  return r ? r->FindResourceModule(dllList, id, type) : nullptr;
}
void CDataMgr::SetResourceDirectory(const WString& directory) {
  // Another folder may hold other DLLs: the kept strings are found again.
  m_descriptionStrings.clear();
  // The map has already been cleared at this point, whether or not a handler is attached. Without
  // a handler the directory itself is not remembered.
  if (auto* r = GetResourceHandler()) r->SetResourceDirectory(directory);
}
// Loads a string once per id and answers later requests from the map. The map is valid for one
// pair of resource handler and description only: if id 101 was loaded and the manager then reports
// another description, the map is emptied and 101 is loaded again. Both the handler and the
// manager are needed, even for a string that is already kept.
bool CDataMgr::LoadDescriptionString(UINT id, WString& text) {
  auto* r = GetResourceHandler();
  auto* m = GetDeviceModelMgr();
  if (r == nullptr || m == nullptr) return false;
  CDeviceDescription_PlugIn* description = m->GetDeviceDescription();
  // The id alone is the key, so strings of two descriptions would collide if the map outlived a
  // change. The description is asked from the manager on each call, which is how a change made
  // through SetDeviceDescription, or directly on the manager, is noticed.
  if (r != m_stringsHandler || description != m_stringsDescription) {
    m_descriptionStrings.clear();
    m_stringsHandler = r;
    m_stringsDescription = description;
  }
  if (auto kept = m_descriptionStrings.find(id); kept != m_descriptionStrings.end()) {
    text = kept->second;
    return true;
  }
  // A failed load is not recorded, so the next request for the same id tries again.
  if (!r->LoadDefaultString(description, id, text)) return false;
  m_descriptionStrings.emplace(id, text);
  return true;
}
bool CDataMgr::LoadDefaultString(CDeviceDescription_PlugIn* description, UINT id, WString& text) {
  // This variant bypasses the map: the caller names the description, which may differ from the one
  // the map was filled for. It also works without a manager.
  auto* r = GetResourceHandler();
  return r ? r->LoadDefaultString(description, id, text) : false;
}
bool CDataMgr::LoadResourceString(const WString& dllList, UINT id, WString& text) {
  auto* r = GetResourceHandler();
  return r ? r->LoadResourceString(dllList, id, text) : false;
}

// ---------------------------------------------------------------------------
// Changes under the constraints

bool CDataMgr::ChangeOptionIntWithMessages(const std::string& feature, int32_t option, ICstHandler* handler,
                                           HWND owner) {
  // Option names are texts, so the number becomes plain decimal: 5 gives "5" and -1 gives "-1",
  // without padding or a plus sign. An option named "05" cannot be reached this way.
  return ChangeOptionWithMessages(feature, std::to_string(option), handler, owner);
}

bool CDataMgr::ChangeOptionByActionInt(const std::string& feature, int32_t option, ICstHandler* handler,
                                       CCstMessageCreator* creator) {
  return ChangeOptionByAction(feature, std::to_string(option), handler, creator);
}

// The default creator lives for this one call; its messages load their
// texts from the string module the layout names for "String".
bool CDataMgr::ChangeOptionWithMessages(const std::string& feature, const std::string& option, ICstHandler* handler,
                                        HWND owner) {
  // The answer of the query is ignored on purpose of continuing: without a layout handler the
  // module name stays empty, and the creator is still made with it.
  WString stringModule;
  QueryResourceOption("String", stringModule);
  CCstMessageCreator* creator = CreateDefaultMessageCreator(*this, stringModule, owner);
  // The result is held in a variable because the creator has to stay alive until the action has
  // finished, and be deleted before this method returns.
  const bool applied = ChangeOptionByAction(feature, option, handler, creator);
  DeleteDefaultMessageCreator(creator);
  return applied;
}

// The work is split in two: CreateAction evaluates the candidate, fills the record and picks the
// action for the kind found; Execute then applies, asks or refuses with that same record. False
// can mean no handler, no action or a change that was not applied. The handler is the caller's,
// not the attached one, so a decorator can be used for a single change.
bool CDataMgr::ChangeOptionByAction(const std::string& feature, const std::string& option, ICstHandler* handler,
                                    CCstMessageCreator* creator) {
  if (handler == nullptr) return false;
  CWhyCstInfo why;
  // CreateAction leaves deletion to its caller. The unique_ptr does that on each way out, through
  // the virtual destructor of CConstraintAction.
  std::unique_ptr<CConstraintAction> action(handler->CreateAction(feature, option, why));
  if (action == nullptr) return false;
  return action->Execute(feature, option, GetDeviceModelMgr(), why, handler, creator);
}

// The silent counterpart of ChangeOptionByAction. The record is needed only to have the action
// made; ResolveAndApply does not take it, nor a message creator.
bool CDataMgr::ResolveOptionChange(const std::string& feature, const std::string& option, ICstHandler* handler) {
  if (handler == nullptr) return false;
  CWhyCstInfo why;
  std::unique_ptr<CConstraintAction> action(handler->CreateAction(feature, option, why));
  if (action == nullptr) return false;
  return action->ResolveAndApply(feature, option, GetDeviceModelMgr(), handler);
}

// ---------------------------------------------------------------------------
// Bitmaps and icons

HRESULT CDataMgr::GetFeatureBitmap(const std::string& feature, std::vector<std::string>& values) {
  // Returns the feature's bitmap as two texts, with a macro in the second replaced by its first
  // result. Parts "a.dll" and "120" come back unchanged; with "@Pick" as the second part and a
  // macro that yields "120" and "121", the caller gets "a.dll" and "120".
  auto* m = GetDeviceModelMgr();
  if (m == nullptr) return E_FAIL;
  std::vector<std::string> parts;
  const HRESULT hr = m->GetFeatureAttributeList(feature, "*Bitmap:", parts);
  // Anything but S_OK ends the call, other success codes included, and the code is handed on
  // unchanged.
  if (hr != S_OK) return hr;
  // Two parts are the minimum, since both are indexed below; further parts are ignored.
  if (parts.size() < 2) return E_FAIL;
  std::string resource = parts[1];
  // The empty test must come first, because front() on an empty string is undefined.
  if (!resource.empty() && resource.front() == '@') {
    std::vector<std::string> results;
    // The macro is evaluated with an empty feature name. If there is no handler, the evaluation
    // fails or it yields nothing, the text keeps its "@" and the call still succeeds, so a caller
    // may receive an unresolved macro name.
    if (auto* h = GetCstHandler(); h && h->EvaluateMacroTarget(resource, std::string(), results) && !results.empty())
      resource = results.front();
  }
  // The pair is appended, not assigned: entries already in the list stay in front of it. Nothing
  // is added before all checks have passed, so a failed call leaves the list untouched.
  values.push_back(parts[0]);
  values.push_back(resource);
  return S_OK;
}

HRESULT CDataMgr::GetOptionBitmap(const std::string& feature, const std::string& option, const std::string& keyword,
                                  std::vector<std::string>& values) {
  // Does for an option what GetFeatureBitmap does for a feature, but the manager delivers the pair
  // as one text that still has to be split.
  auto* m = GetDeviceModelMgr();
  if (m == nullptr) return E_FAIL;
  std::vector<std::string> texts;
  const HRESULT hr = m->GetOptionAttributeList(feature, option, keyword, texts);
  if (hr != S_OK) return hr;
  // Exactly one text is accepted here; none or several count as failure, because there would be no
  // rule for choosing among them.
  if (texts.size() != 1) return E_FAIL;
  std::string name, resource;
  // "a.dll=120" gives "a.dll" and "120". A text without "=" fills both halves, so "@Pick" alone
  // leaves "@Pick" as the first value, and only the second is resolved below.
  SplitAtEquals(texts.front(), name, resource);
  if (!resource.empty() && resource.front() == '@') {
    std::vector<std::string> results;
    // Only the first macro result is used, and the original text remains when there is none, as
    // for features.
    if (auto* h = GetCstHandler(); h && h->EvaluateMacroTarget(resource, std::string(), results) && !results.empty())
      resource = results.front();
  }
  values.push_back(name);
  values.push_back(resource);
  return S_OK;
}

// ---------------------------------------------------------------------------
// The core's printer memory

std::string CDataMgr::BuildPSMemoryRequest(const std::string& value) {
  // Builds the zero-separated list the core expects: keyword, value, then an empty string as end
  // mark. For "4096" that is 10 + 4 + 1 + 1 = 16 bytes, and for an empty value 12. Cutting at the
  // first zero keeps the list to one pair; bytes after an inner zero would otherwise read as
  // another keyword.
  const std::string_view characters(value.c_str());  // up to the first zero byte
  // The length is given explicitly because the constructor that takes only a pointer would stop
  // before the zero, and keyword and value would run together.
  std::string request(kPSMemoryKeyword, sizeof(kPSMemoryKeyword));  // with its zero
  request.append(characters);
  request.push_back('\0');  // ends the value
  request.push_back('\0');  // the empty string that ends the list
  return request;
}

// The request is built to the value's length, so a long value cannot
// overrun it; whether the core accepts such a value is the core's answer.
HRESULT CDataMgr::SetPSMemory(const std::string& value, DWORD* result) {
  // The core interface is the only requirement. Neither the manager nor the constraint handler is
  // consulted on this path.
  if (m_coreUI == nullptr) return E_FAIL;
  const std::string request = BuildPSMemoryRequest(value);
  DWORD scratch = 0;
  // The size must come from the string object, since strlen would stop after the 9 characters of
  // the keyword. The flag tells the core to leave option conflicts unresolved. The core is given a
  // valid place for its result code even when the caller passed null.
  return m_coreUI->SetOptions(m_coreUIObject, SETOPTIONS_FLAG_KEEP_CONFLICT, request.data(),
                              static_cast<DWORD>(request.size()), result ? result : &scratch);
}

}  // namespace Qvpf
