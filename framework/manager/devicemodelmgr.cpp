// The manager's state, its initialisation, the routing of option requests,
// the typed get and set forms, the name lists, the settings maps and the
// font and state operations. The attribute operations are in
// devicemodelmgr_attributes.cpp, the feature set in
// devicemodelmgr_features.cpp, the settings and print-time operations in
// devicemodelmgr_settings.cpp.
#include "framework/manager/devicemodelmgr.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "framework/feature/customizeinfo.h"
#include "framework/feature/feature.h"
#include "framework/manager/managerparts.h"
#include "framework/model/ddattribute.h"
#include "framework/util/driverinfo.h"
#include "framework/util/strutil.h"

namespace Qvpf {

// Keeps the device models and the features built on them, and sends each request by feature name
// to the matching feature. A feature that is not found can still be read or set one option at a
// time in the core model, but only after initialisation and only when that core is not Unidrv. The
// setters for helpers, description and devmodes only store pointers, which Initialize turns into
// models and then features, so they must come first. Raw pointer forms hand out borrowed texts and
// arrays; the forms taking std::string or WString copy them.
int32_t CoreIsPostScript() { return GetCoreDriverKind() == kCorePostScript ? 1 : 0; }

void SetCoreIsPostScript(int32_t isPostScript) { SetCoreDriverKind(isPostScript ? kCorePostScript : kCoreUnidrv); }

namespace {

// The decimal value at the start of `text`: leading blanks, an optional
// sign, digits up to the first other character; 0 without digits. Values
// beyond 32 bits are held at the nearest limit.
int32_t LeadingDecimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  // The sign is consumed whether it is plus or minus; only one is accepted, so "--5" gives 0.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Holding the value at 2147483648 after each digit keeps the next step far inside 64 bits,
    // however long the digit string is.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  // The held magnitude is one above INT32_MAX so that "-2147483648" comes out exact; without a
  // minus sign the same digits are cut to 2147483647 here.
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

CDeviceModelMgr::CDeviceModelMgr() = default;

CDeviceModelMgr::~CDeviceModelMgr() {
  // The features point to the models: they go first.
  m_features.clear();
  // The handler, the Vsb information and the devmode emulation belong to the manager and are
  // released through their own functions, not through a plain delete here.
  DeleteManagerCstHandler(m_cstHandler);
  m_cstHandler = nullptr;
  DeleteManagerVsbInfo(m_vsbInfo);
  m_vsbInfo = nullptr;
  FreeManagerDevmodeEmulation(m_devmodeEmulation);
  m_devmodeEmulation = nullptr;
  m_featureNameSet.clear();
  m_featureNameSetCount = 0;
  m_featureNames.clear();
  m_coreFeatureNames.clear();
  m_listedFeatures.clear();
  m_categories.clear();
  m_categoriesOf = nullptr;
  m_models.DeleteModels();
}

// These five setters keep the pointer only and the destructor does not release it, so the caller's
// object must outlive its use here. A new value reaches existing models at the next Initialize,
// except a new description, which is not read again once feature names exist.
void CDeviceModelMgr::SetCoreHelperPS(IPrintCoreHelperPS* helper) { m_coreHelperPS = helper; }
void CDeviceModelMgr::SetCoreHelperUni(IPrintCoreHelperUni* helper) { m_coreHelperUni = helper; }
void CDeviceModelMgr::SetDeviceDescription(CDeviceDescription_PlugIn* description) { m_description = description; }
void CDeviceModelMgr::SetPublicDevmode(DEVMODEW* devmode) { m_publicDevmode = devmode; }
void CDeviceModelMgr::SetPrivateDevmode(PrivateDevmode* privateDevmode) { m_privateDevmode = privateDevmode; }

// Returns S_OK with m_initialized set, or E_FAIL with it still 0 when the features cannot be made.
// Clearing the flag first keeps requests for unknown features away from the core model until the
// work is done.
HRESULT CDeviceModelMgr::Initialize(bool forUserInterface) {
  m_initialized = 0;
  m_categories.clear();
  m_categoriesOf = nullptr;
  m_forUserInterface = forUserInterface ? 1 : 0;

  // A filled name list is the sign that the features were already built. They point to the models,
  // so this path rebinds the models in place instead of deleting them.
  if (!m_featureNames.empty()) {
    // A later call: the features stay, the models follow the latest helpers
    // and devmodes.
    if (m_coreHelperPS) m_models.BindCoreHelperPS(m_coreHelperPS);
    // A null helper leaves the earlier binding alone, whereas the two devmodes below are bound
    // even when null.
    if (m_coreHelperUni) m_models.BindCoreHelperUni(m_coreHelperUni);
    m_models.BindPublicDevmode(m_publicDevmode);
    m_models.BindPrivateDevmode(m_privateDevmode);
    m_initialized = 1;
    return S_OK;
  }

  // Clears models left by an earlier call that ended without feature names, so that none is
  // created twice.
  m_models.DeleteModels();
  if (m_publicDevmode) m_models.CreatePublicModel(m_publicDevmode);
  if (m_coreHelperPS) m_models.CreatePpdModel(m_coreHelperPS);
  if (m_coreHelperUni) m_models.CreateGpdModel(m_coreHelperUni);
  // The flag follows the core model actually made: with both helpers
  // handed over model 1 is the PostScript one, and the storage paths and
  // the light accessor must use its keyword map.
  if (m_coreHelperPS || m_coreHelperUni) SetCoreIsPostScript(m_models.IsUnidrvCore() ? 0 : 1);
  if (m_description) m_models.CreatePlugInModel(m_description, m_privateDevmode, m_printer);

  {
    // The inner block ends this object's life before the features are made, and m_customizedDriver
    // is already set when CreateFeatures runs.
    CDriverCustomizeInfo customize(this, nullptr, m_printer);
    m_customizedDriver = customize.IsCustomizedDriver() ? 1 : 0;
  }

  if (!CreateFeatures()) return E_FAIL;

  // Both objects are made only while their pointer is null, so a repeated initialisation neither
  // replaces nor loses one that the destructor has to release.
  if (m_vsbInfo == nullptr) m_vsbInfo = CreateManagerVsbInfo(*this);
  if (m_devmodeEmulation == nullptr) {
    // The ".cfg" file is found through the printer handle, so SetPrinterHandle has to be called
    // before the first Initialize for it to matter.
    const WString configuration = FindDependentFile(GetPrinterHandle(), WSTR(".cfg"));
    m_devmodeEmulation = LoadManagerDevmodeEmulation(configuration);
  }

  m_initialized = 1;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Routing

CFeature* CDeviceModelMgr::FindFeature(const char* feature) const {
  // A string_view must not be built from a null pointer, so null is answered here as "not found".
  if (feature == nullptr) return nullptr;
  return FindFeature(std::string_view(feature));
}

CFeature* CDeviceModelMgr::FindFeature(std::string_view feature) const {
  // The lookup takes the view directly, without making a std::string. The pointer returned stays
  // owned by m_features.
  auto it = m_features.find(feature);
  return it == m_features.end() ? nullptr : it->second.get();
}

HRESULT CDeviceModelMgr::RouteGetOption(const char* feature, const char** option) {
  // The feature's answer is final: if it fails, the core model is not asked as a second source.
  if (CFeature* f = FindFeature(feature)) return f->GetOption(option);
  if (!m_models.IsUnidrvCore() && m_initialized) {
    // The core model may be absent even after initialisation, for example when no helper was
    // handed over; the request then fails.
    if (CDeviceModel* core = m_models.GetModel(kModelCore)) return core->GetOption(feature, option);
  }
  return E_FAIL;
}

HRESULT CDeviceModelMgr::RouteSetOption(const char* feature, const char* option, DWORD* result) {
  // Lets callers pass a null result while the feature and the core model get a valid place to
  // write to.
  DWORD scratch = 0;
  if (result == nullptr) result = &scratch;
  if (CFeature* f = FindFeature(feature)) return f->SetOption(option, result);
  if (!m_models.IsUnidrvCore() && m_initialized) {
    if (CDeviceModel* core = m_models.GetModel(kModelCore)) {
      const PRINT_FEATURE_OPTION pair{feature, option};
      return core->SetOption(&pair, result);
    }
  }
  return E_FAIL;
}

HRESULT CDeviceModelMgr::GetOption(const char* feature, const char** option) {
  // Needed ahead of the routing: a null name is merely "not found" in FindFeature and would
  // otherwise go on to the core model.
  if (feature == nullptr || option == nullptr) return E_FAIL;
  return RouteGetOption(feature, option);
}

HRESULT CDeviceModelMgr::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                              const char** option) {
  if (feature == nullptr || option == nullptr) return E_FAIL;
  // Same order as RouteGetOption, but the answer comes from the given devmode instead of the
  // current state.
  if (CFeature* f = FindFeature(feature)) return f->GetOptionFromDevmode(devmode, devmodeSize, option);
  if (!m_models.IsUnidrvCore() && m_initialized) {
    if (CDeviceModel* core = m_models.GetModel(kModelCore))
      return core->GetOptionFromDevmode(devmode, devmodeSize, feature, option);
  }
  return E_FAIL;
}

HRESULT CDeviceModelMgr::SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                             const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                             DWORD* result) {
  if (pairs == nullptr || count == 0) return E_FAIL;
  // The feature of the first pair receives the whole array, later pairs included, whatever
  // features they name. Unlike RouteSetOption there is no way on to the core model, so an unknown
  // first feature fails the call.
  CFeature* f = FindFeature(pairs[0].pszFeature);
  if (f == nullptr) return E_FAIL;
  DWORD scratchWritten = 0;
  DWORD scratchResult = 0;
  return f->SetOptionsInDevmode(devmode, devmodeSize, resolveConflicts, pairs, count,
                                written ? written : &scratchWritten, result ? result : &scratchResult);
}

HRESULT CDeviceModelMgr::SetOptionPair(const PRINT_FEATURE_OPTION& pair, DWORD* result) {
  // Both texts are checked here because RouteSetOption passes them on as they are.
  if (pair.pszFeature == nullptr || pair.pszOption == nullptr) return E_FAIL;
  return RouteSetOption(pair.pszFeature, pair.pszOption, result);
}

HRESULT CDeviceModelMgr::SetOption(const char* feature, const char* option, DWORD* result) {
  if (feature == nullptr || option == nullptr) return E_FAIL;
  return RouteSetOption(feature, option, result);
}

HRESULT CDeviceModelMgr::SetOptionInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                            const char* option) {
  const PRINT_FEATURE_OPTION pair{feature, option};
  DWORD written = 0;
  DWORD result = 0;
  // Conflict resolution is off, and the written size and result flags are dropped; a caller that
  // needs them uses SetOptionsInDevmode. A null feature name fails there, in the lookup.
  return SetOptionsInDevmode(devmode, devmodeSize, FALSE, &pair, 1, &written, &result);
}

// ---------------------------------------------------------------------------
// Typed forms

HRESULT CDeviceModelMgr::GetValue(const std::string& feature, BYTE* buffer, DWORD* size) {
  // Binary values exist only for features: GetValue and SetValue go straight to the one found and
  // have no core model to fall back on.
  CFeature* f = FindFeature(std::string_view(feature));
  if (f == nullptr) return E_FAIL;
  return f->GetValue(buffer, size);
}

HRESULT CDeviceModelMgr::GetOptionWide(const std::string& feature, WString& option) {
  const char* text = nullptr;
  if (GetOption(feature.c_str(), &text) != S_OK || text == nullptr) return E_FAIL;
  WString wide = Utf8ToWide(text);
  // An empty text counts as a failure here, and the caller's string is then unchanged.
  // GetOptionString differs in both points: it accepts an empty option and clears the string on
  // failure.
  if (wide.empty()) return E_FAIL;
  option = std::move(wide);
  return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionInt(const std::string& feature, int32_t& value) {
  const char* text = nullptr;
  if (GetOption(feature.c_str(), &text) != S_OK || text == nullptr) {
    value = 0;
    return E_FAIL;
  }
  // S_OK means that an option was read, not that it was a number: "600dpi" gives 600, "Auto" gives
  // 0, both with S_OK.
  value = LeadingDecimal(text);
  return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionString(const std::string& feature, std::string& option) {
  const char* text = nullptr;
  if (GetOption(feature.c_str(), &text) != S_OK || text == nullptr) {
    option.clear();
    return E_FAIL;
  }
  option.assign(text);
  return S_OK;
}

HRESULT CDeviceModelMgr::SetValue(const std::string& feature, const BYTE* data, DWORD size) {
  CFeature* f = FindFeature(std::string_view(feature));
  if (f == nullptr) return E_FAIL;
  return f->SetValue(data, size);
}

HRESULT CDeviceModelMgr::SetOptionWide(const std::string& feature, const WString& option) {
  const std::string narrow = WideToUtf8(option);
  // An empty text, or one that converts to nothing, is refused before any feature sees it.
  if (narrow.empty()) return E_FAIL;
  DWORD result = 0;
  return SetOption(feature.c_str(), narrow.c_str(), &result);
}

HRESULT CDeviceModelMgr::SetOptionInt(const std::string& feature, int32_t value) {
  char text[12];
  // At most 11 characters: a minus sign and ten digits.
  std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
  DWORD result = 0;
  return SetOption(feature.c_str(), text, &result);
}

HRESULT CDeviceModelMgr::SetOptionString(const std::string& feature, const std::string& option) {
  DWORD result = 0;
  // Results other than S_OK, success codes included, become E_FAIL here, while SetOptionWide and
  // SetOptionInt return the routed result itself.
  return SetOption(feature.c_str(), option.c_str(), &result) == S_OK ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------------------
// Names

HRESULT CDeviceModelMgr::GetFeatureArray(const char*** names, DWORD* count) {
  // The array handed out is the storage of m_featureNames itself, so it must not be kept across a
  // change of that list.
  if (names == nullptr || count == nullptr) return E_INVALIDARG;
  if (m_featureNames.empty()) {
    *names = nullptr;
    *count = 0;
  } else {
    *names = m_featureNames.data();
    *count = static_cast<DWORD>(m_featureNames.size());
  }
  return S_OK;
}

bool CDeviceModelMgr::ListsFeatureName(std::string_view name) {
  // The set is rebuilt when the number of names differs from the number it was built from. That
  // count is kept apart because null and repeated names make the set smaller than the list, and
  // comparing sizes would rebuild it each time. Code that exchanges names without changing their
  // number must reset m_featureNameSetCount itself.
  if (m_featureNameSetCount != m_featureNames.size()) {
    m_featureNameSet.clear();
    // The set holds views, not copies, so the texts must live as long as the set is searched.
    for (const char* text : m_featureNames)
      if (text != nullptr) m_featureNameSet.insert(std::string_view(text));
    m_featureNameSetCount = m_featureNames.size();
  }
  return m_featureNameSet.count(name) != 0;
}

HRESULT CDeviceModelMgr::GetFeatureNames(std::vector<std::string>& names) {
  const char** array = nullptr;
  DWORD count = 0;
  if (GetFeatureArray(&array, &count) != S_OK) return E_FAIL;
  // Names are added after whatever the caller's vector already holds; it is not cleared. The list
  // form below does the same.
  for (DWORD i = 0; array != nullptr && i < count; ++i) {
    if (array[i] != nullptr) names.emplace_back(array[i]);
  }
  return S_OK;
}

HRESULT CDeviceModelMgr::GetFeatureNameList(std::list<std::string>& names) {
  const char** array = nullptr;
  DWORD count = 0;
  if (GetFeatureArray(&array, &count) != S_OK) return E_FAIL;
  for (DWORD i = 0; array != nullptr && i < count; ++i) {
    if (array[i] != nullptr) names.emplace_back(array[i]);
  }
  return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionArray(const char* feature, const char*** options, DWORD* count, DWORD filter) {
  if (feature == nullptr || options == nullptr || count == nullptr) return E_INVALIDARG;
  CFeature* f = FindFeature(feature);
  if (f == nullptr) return E_FAIL;
  // The feature owns the array and applies the filter; the manager adds no check of its own, so
  // callers must allow for null entries.
  return f->GetOptionList(options, count, filter);
}

HRESULT CDeviceModelMgr::GetOptionNames(const std::string& feature, std::vector<std::string>& names,
                                        DWORD filter) {
  const char** array = nullptr;
  DWORD count = 0;
  // On failure the caller's names stay as they were; on success the options are appended.
  if (GetOptionArray(feature.c_str(), &array, &count, filter) != S_OK) return E_FAIL;
  // Sized once: a sheet copies some 600 option lists into empty vectors,
  // which grew step by step (a vector being added to keeps its growth).
  if (array != nullptr && names.empty()) names.reserve(count);
  for (DWORD i = 0; array != nullptr && i < count; ++i) {
    if (array[i] != nullptr) names.emplace_back(array[i]);
  }
  return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionNameList(const std::string& feature, std::list<std::string>& names,
                                           DWORD filter) {
  const char** array = nullptr;
  DWORD count = 0;
  if (GetOptionArray(feature.c_str(), &array, &count, filter) != S_OK) return E_FAIL;
  for (DWORD i = 0; array != nullptr && i < count; ++i) {
    if (array[i] != nullptr) names.emplace_back(array[i]);
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// Kinds, positions, display names

int32_t CDeviceModelMgr::GetFeaturePropertyKindString(const std::string& feature) {
  return GetFeaturePropertyKind(feature.c_str());
}

int32_t CDeviceModelMgr::GetFeaturePropertyKind(const char* feature) {
  CFeature* f = FindFeature(feature);
  // An unknown or null feature is answered with the "none" kind, so callers need no separate test
  // for existence.
  return f ? f->GetPropertyKind() : kPropertyKindNone;
}

int32_t CDeviceModelMgr::GetFeatureInputTypeString(const std::string& feature) {
  return GetFeatureInputType(feature.c_str());
}

int32_t CDeviceModelMgr::GetFeatureInputType(const char* feature) {
  CFeature* f = FindFeature(feature);
  return f ? f->GetInputType() : kInputTypeNone;
}

int32_t CDeviceModelMgr::GetOptionIndexString(const std::string& feature, const std::string& option) {
  return GetOptionIndex(feature.c_str(), option.c_str());
}

// The position counts within the unfiltered list. With the options "Off" and "On", "On" gives 1
// and an unknown "Auto" gives 2, the number of options. 0 stands for the first option but also for
// an unknown feature, a null option or an empty list, so it does not prove a match.
int32_t CDeviceModelMgr::GetOptionIndex(const char* feature, const char* option) {
  CFeature* f = FindFeature(feature);
  if (f == nullptr || option == nullptr) return 0;
  const char** options = nullptr;
  DWORD count = 0;
  if (f->GetOptionList(&options, &count, 0) != S_OK || options == nullptr || count == 0) return 0;
  for (DWORD i = 0; i < count; ++i) {
    // Null entries are skipped in the comparison but still count, which keeps the result a valid
    // index into the feature's own array.
    if (options[i] != nullptr && std::strcmp(options[i], option) == 0) return static_cast<int32_t>(i);
  }
  return static_cast<int32_t>(count);
}

HRESULT CDeviceModelMgr::GetFeatureDisplayName(const char* feature, const WCHAR** name) {
  if (feature == nullptr || name == nullptr) return E_INVALIDARG;
  CFeature* f = FindFeature(feature);
  if (f == nullptr) return E_FAIL;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  const HRESULT hr = f->GetAttribute("DisplayName", &type, &data, &size);
  // The feature's own error is passed on, and the caller's pointer is written only on success.
  if (hr != S_OK) return hr;
  // Only a wide text is handed out as one: anything else would be read past
  // its end.
  if (type != kAttributeUnicode || data == nullptr) return E_FAIL;
  *name = reinterpret_cast<const WCHAR*>(data);
  return S_OK;
}

bool CDeviceModelMgr::GetFeatureDisplayNameString(const std::string& feature, WString& name) {
  const WCHAR* text = nullptr;
  if (GetFeatureDisplayName(feature.c_str(), &text) != S_OK || text == nullptr) return false;
  // The copy frees the caller from the lifetime of the feature's text.
  name.assign(text);
  return true;
}

HRESULT CDeviceModelMgr::GetOptionDisplayName(const char* feature, const char* option, const WCHAR** name) {
  if (feature == nullptr || option == nullptr || name == nullptr) return E_INVALIDARG;
  CFeature* f = FindFeature(feature);
  if (f == nullptr) return E_FAIL;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  const HRESULT hr = f->GetOptionAttribute(option, "DisplayName", &type, &data, &size);
  if (hr != S_OK) return hr;
  // Same rule as in GetFeatureDisplayName: data of another type must not be read as wide text.
  if (type != kAttributeUnicode || data == nullptr) return E_FAIL;
  *name = reinterpret_cast<const WCHAR*>(data);
  return S_OK;
}

bool CDeviceModelMgr::GetOptionDisplayNameString(const std::string& feature, const std::string& option,
                                                 WString& name) {
  const WCHAR* text = nullptr;
  if (GetOptionDisplayName(feature.c_str(), option.c_str(), &text) != S_OK || text == nullptr) return false;
  name.assign(text);
  return true;
}

// ---------------------------------------------------------------------------
// Settings maps

std::unique_ptr<SettingsMap> CDeviceModelMgr::CreateSettingsMap() {
  auto settings = std::make_unique<SettingsMap>();
  const char** names = nullptr;
  DWORD count = 0;
  // The map itself is not null in any case; without names it is returned empty.
  if (GetFeatureArray(&names, &count) != S_OK || names == nullptr) return settings;
  for (DWORD i = 0; i < count; ++i) {
    if (names[i] == nullptr) continue;
    const char* option = nullptr;
    // FAILED lets success codes other than S_OK through as long as a text came with them. A
    // feature without a readable option is left out, so applying the map later does not touch it.
    if (FAILED(GetOption(names[i], &option)) || option == nullptr) continue;
    settings->emplace(names[i], option);
  }
  return settings;
}

void CDeviceModelMgr::ApplySettingsMap(const SettingsMap& settings) {
  for (const auto& [feature, option] : settings) {
    std::string current;
    // Each option is read just before it would be set, so one that already has the wanted value,
    // perhaps through an earlier step of this loop, is not set again. A refused setting is ignored
    // and the rest still follow.
    if (GetOptionString(feature, current) != S_OK || current != option) SetOptionString(feature, option);
  }
}

// ---------------------------------------------------------------------------
// Held objects, fonts, state

void CDeviceModelMgr::SetPrinterHandle(HANDLE printer) { m_printer = printer; }
HANDLE CDeviceModelMgr::GetPrinterHandle() { return m_printer; }
CDeviceDescription_PlugIn* CDeviceModelMgr::GetDeviceDescription() { return m_description; }
bool CDeviceModelMgr::IsSettingsLoaded() { return m_settingsLoaded != 0; }
DEVMODEW* CDeviceModelMgr::GetPublicDevmode() { return m_publicDevmode; }
bool CDeviceModelMgr::IsInitializedForUI() { return m_forUserInterface != 0; }
// Null until an Initialize call has got past CreateFeatures, so features must not count on it
// while they are being created.
CVsbInfo* CDeviceModelMgr::GetVsbInfo() { return m_vsbInfo; }
bool CDeviceModelMgr::IsCustomizedDriver() { return m_customizedDriver != 0; }

HRESULT CDeviceModelMgr::GetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR** deviceFont) {
  // Font substitution is a matter of the core model, while the device font questions further down
  // go to the plug-in model. Either may be absent, and the call then fails.
  CDeviceModel* core = m_models.GetModel(kModelCore);
  return core ? core->GetFontSubstitution(trueTypeFace, deviceFont) : E_FAIL;
}

HRESULT CDeviceModelMgr::SetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR* deviceFont) {
  CDeviceModel* core = m_models.GetModel(kModelCore);
  return core ? core->SetFontSubstitution(trueTypeFace, deviceFont) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetDeviceFontNames(std::vector<std::string>& names) {
  CDeviceModel* model = m_models.GetModel(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  const char** fonts = nullptr;
  DWORD count = 0;
  if (model->EnumDeviceFonts(&fonts, &count) != S_OK) return E_FAIL;
  // Appends to the caller's names, like the feature and option lists above.
  for (DWORD i = 0; fonts != nullptr && i < count; ++i) {
    if (fonts[i] != nullptr) names.emplace_back(fonts[i]);
  }
  return S_OK;
}

HRESULT CDeviceModelMgr::GetDeviceFontSubstitutes(const std::string& font, std::vector<WString>& faces) {
  CDeviceModel* model = m_models.GetModel(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  CDDAttribute list;
  // Works in two steps: the font's "*SubstFont:" entries are gathered in a local list, then the
  // "*rcNameID:" values of that list are fetched as wide texts into faces.
  if (model->GetDeviceFontAttributeList(font.c_str(), "*SubstFont:", &list) != S_OK) return E_FAIL;
  return list.GetWideValues("*rcNameID:", faces);
}

HRESULT CDeviceModelMgr::GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                                const BYTE** data, DWORD* size) {
  CDeviceModel* model = m_models.GetModel(kModelPlugIn);
  // Type, data and size are passed through unchecked, so the caller must look at the type before
  // reading the data.
  return model ? model->GetDeviceFontAttribute(font, attribute, type, data, size) : E_FAIL;
}

}  // namespace Qvpf
