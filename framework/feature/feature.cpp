/*
 * Answers questions about one print feature, such as its attributes, options, current option and
 * value, by passing them to the device models held in a shared container. The public methods of
 * CFeature apply the customization lock and the customized default first, then hand over to an
 * Impl step that the derived classes replace. CFeature_PlugIn works from its own description node
 * and, when that node names a core feature, translates options between its own names and the
 * core's. CFeature_GpdPpd takes its description from the core model. The customization is read
 * during base construction, before a derived part exists, and option lists and model routing are
 * worked out on demand and kept.
 */
#include "framework/feature/feature.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "framework/feature/optionmacro.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodelcontainer.h"
#include "framework/util/featuresetepoch.h"
#include "framework/util/storedpassword.h"
#include "framework/feature/featurenames.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

constexpr char kNeedOptionUpdate[] = "NeedOptionUpdate";
constexpr char kCustomizeFlag[] = "*CustomizeFlag:";
// GetAttribute turns this name into a request for kDefaultOption at the model, so the uncustomized
// default can still be read while a customized one is in force.
constexpr char kFactoryDefault[] = "*FactoryDefault:";
constexpr char kCustomizedDefaultName[] = "*CustomizedDefault:";
constexpr char kSecurity[] = "*Security:";
constexpr char kDisplayName[] = "DisplayName";


// The text of an attribute answer: its bytes up to the first NUL, never past
// its size (a size of 0 with data counts as a terminated text).
std::string AnswerText(const BYTE* data, DWORD size) {
  if (data == nullptr) return std::string();
  const char* text = reinterpret_cast<const char*>(data);
  if (size == 0) return std::string(text);
  // The five bytes "A4", NUL, "xx" give "A4"; with no NUL inside the size, exactly size bytes are
  // taken, so an unterminated answer is not read past its end.
  return std::string(text, strnlen(text, size));
}

// Whether a wide answer is exactly the text "unknown".
bool IsUnknownText(DWORD type, const BYTE* data, DWORD size) {
  static constexpr WCHAR kUnknown[] = WSTR("unknown");
  // sizeof counts the terminator, so eight WCHARs must be there and match. A longer text such as
  // "unknown2" fails on the eighth, and a shorter answer is turned away before memcmp could read
  // past it.
  if (type != kAttributeUnicode || data == nullptr || size < sizeof(kUnknown)) return false;
  return std::memcmp(data, kUnknown, sizeof(kUnknown)) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// CFeature

CFeature::CFeature(CDeviceModelContainer* models, const char* name, ModelIndex modelIndex, IDeviceModelMgr* manager,
                   BYTE needOptionUpdate)
    : m_models(models),
      m_name(name),
      m_modelIndex(modelIndex),
      m_manager(manager),
      m_needOptionUpdate(needOptionUpdate) {
  // Must come after the initializers, because the read goes through GetAttribute and needs the
  // name, the model index, the container and the manager.
  ReadCustomization();
}

CFeature::~CFeature() = default;

// Null means either no container or no model at that index; callers have to test for it before
// use.
CDeviceModel* CFeature::Model(ModelIndex index) const {
  return m_models != nullptr ? m_models->GetModel(index) : nullptr;
}

// Works in two stages: the flag text decides whether a customized default exists at all, and only
// then is that default fetched, decoded if needed, and kept with its type and size for
// GetAttribute.
void CFeature::ReadCustomization() {
  // Only CFeature's own operations run here: the object is not yet of its
  // final class, so every question reaches the model of its own index.
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (CFeature::GetAttribute(kCustomizeFlag, &type, &data, &size) != S_OK) return;
  m_customize.flagText = AnswerText(data, size);
  m_customize.state.ParseCustomizeFlag(m_customize.flagText);
  if (!m_customize.state.HasCustomizedDefault()) return;

  type = 0;
  data = nullptr;
  size = 0;
  // If the model fails on this name, GetAttribute asks it for the ordinary default instead, so a
  // flagged feature without a default of its own takes over the model's.
  if (CFeature::GetAttribute(kCustomizedDefaultName, &type, &data, &size) != S_OK) return;
  std::string value;
  if (data != nullptr) {
    // Text answers end at their terminator; other kinds keep their bytes.
    value = type == kAttributeAscii || size == 0 ? AnswerText(data, size)
                                                 : std::string(reinterpret_cast<const char*>(data), size);
  }
  DWORD securityType = 0;
  const BYTE* security = nullptr;
  DWORD securitySize = 0;
  if (CFeature::GetAttributeImpl(kSecurity, &securityType, &security, &securitySize) == S_OK &&
      security != nullptr && AnswerText(security, securitySize) == "Encrypt") {
    // The stored form is never shown; what is kept is the plain default.
    value = DecodeStoredPassword(value);
    // The type and size so far describe the stored form. Decoding changes the length, so both are
    // set again: a decoded text of 6 characters gives a size of 7 with its terminator.
    type = kAttributeAscii;
    size = static_cast<DWORD>(value.size() + 1);
  }
  // The move has to precede the bound on the size below, which reads the length of the kept copy.
  // An ASCII answer of 10 bytes holding "A4" is therefore kept with a size of 3, while 4 raw bytes
  // stay at 4.
  m_customize.customizedDefault = std::move(value);
  m_customizedDefaultType = type;
  // Never more bytes than the kept copy holds (with its terminator).
  m_customizedDefaultSize = std::min<DWORD>(size, static_cast<DWORD>(m_customize.customizedDefault.size() + 1));
}

// The array handed out is the storage of m_optionList, so it belongs to this object and the caller
// must not free it. A list that has entries is reused by later calls without asking the model
// again.
HRESULT CFeature::GetOptionList(const char*** options, DWORD* count, DWORD /*filter*/) {
  if (options == nullptr || count == nullptr) return E_INVALIDARG;
  if (m_optionList.empty()) {
    const char** raw = nullptr;
    DWORD rawCount = 0;
    if (EnumOptions(&raw, &rawCount) != S_OK) return E_FAIL;
    // The pointer array from EnumOptions is copied into m_optionList here, so only the strings
    // themselves still belong to whoever listed them.
    if (FilterOptionList(raw, rawCount, m_optionList) != S_OK) return E_FAIL;
  }
  *options = m_optionList.data();
  *count = static_cast<DWORD>(m_optionList.size());
  return S_OK;
}

HRESULT CFeature::GetValue(BYTE* buffer, DWORD* size) { return GetValueImpl(buffer, size); }

HRESULT CFeature::GetOption(const char** option) {
  if (option == nullptr) return E_FAIL;
  const HRESULT hr = GetOptionImpl(option);
  // The lock replaces only a successful answer; a failure from the models is passed on as it is.
  // The replacement points into m_customize, so it lasts no longer than this object.
  if (!IsLocked() || hr != S_OK) return hr;
  *option = m_customize.customizedDefault.c_str();
  return S_OK;
}

HRESULT CFeature::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) {
  if (option == nullptr) return E_FAIL;
  const HRESULT hr = GetOptionFromDevmodeImpl(devmode, devmodeSize, option);
  if (!IsLocked() || hr != S_OK) return hr;
  *option = m_customize.customizedDefault.c_str();
  return S_OK;
}

HRESULT CFeature::SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result) {
  // A locked feature accepts only a write whose first pair already carries the customized default.
  // Missing or empty pairs are refused before pairs[0] is read, and on refusal neither written nor
  // result is touched.
  if (IsLocked() && (pairs == nullptr || count == 0 || !SameText(pairs[0].pszOption, m_customize.customizedDefault.c_str())))
    return S_FALSE;
  return SetOptionsInDevmodeImpl(devmode, devmodeSize, resolveConflicts, pairs, count, written, result);
}

HRESULT CFeature::SetValue(const BYTE* data, DWORD size) {
  // A value is refused outright while locked, with no comparison against the default, and with
  // E_FAIL where the option setters answer S_FALSE.
  if (IsLocked()) return E_FAIL;
  return SetValueImpl(data, size);
}

HRESULT CFeature::SetOption(const char* option, DWORD* result) {
  // Setting the customized default again is allowed through to the models; any other option leaves
  // them untouched and result unwritten.
  if (IsLocked() && !SameText(option, m_customize.customizedDefault.c_str())) return S_FALSE;
  return SetOptionImpl(option, result);
}

// A few names are answered or redirected here before the model is asked through GetAttributeImpl.
// Text answered from this object points into its own members, so the caller borrows it and must
// not outlive the feature with it.
HRESULT CFeature::GetAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) {
  if (attribute == nullptr || type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  const std::string_view name(attribute);
  // Comes ahead of the model so that ordinary callers see the customized default as the default.
  // Internal reads that need the model's own default call GetAttributeImpl and so pass this by.
  if (name == kDefaultOption && m_customize.state.HasCustomizedDefault()) {
    *type = m_customizedDefaultType;
    *data = reinterpret_cast<const BYTE*>(m_customize.customizedDefault.c_str());
    *size = m_customizedDefaultSize;
    return S_OK;
  }
  const auto answerNone = [&]() {
    *type = kAttributeAscii;
    *data = reinterpret_cast<const BYTE*>(m_noneText.c_str());
    *size = static_cast<DWORD>(m_noneText.size() + 1);
    return S_OK;
  };
  // Known flags are answered from the kept text. Without them the model is asked only when the
  // manager reports a customized driver; otherwise the answer is the none text.
  if (name == kCustomizeFlag) {
    if (m_customize.state.Flags() != 0) {
      *type = kAttributeAscii;
      *data = reinterpret_cast<const BYTE*>(m_customize.flagText.c_str());
      *size = static_cast<DWORD>(m_customize.flagText.size() + 1);
      return S_OK;
    }
    if (m_manager == nullptr || !m_manager->IsCustomizedDriver()) return answerNone();
  }
  const char* asked = name == kFactoryDefault ? kDefaultOption : attribute;
  const HRESULT hr = GetAttributeImpl(asked, type, data, size);
  // With this fallback a request for the customize flag that has valid pointers ends in S_OK in
  // each case, so callers tell the states apart by the text and not by the result.
  if (hr != S_OK && name == kCustomizeFlag) return answerNone();
  // Asks GetAttributeImpl and not GetAttribute: during construction the state may already report a
  // customized default whose text is still empty, and GetAttribute would answer with that.
  if (FAILED(hr) && name == kCustomizedDefaultName) return GetAttributeImpl(kDefaultOption, type, data, size);
  return hr;
}

HRESULT CFeature::GetAttributeList(const char* /*attribute*/, CDDAttribute* /*list*/) { return E_FAIL; }

HRESULT CFeature::GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                                     DWORD* size) {
  CDeviceModel* model = Model(m_modelIndex);
  if (model == nullptr) return E_FAIL;
  return model->GetOptionAttribute(m_name, option, attribute, type, data, size);
}

HRESULT CFeature::GetOptionAttributeList(const char* /*option*/, const char* /*attribute*/, CDDAttribute* /*list*/) {
  return E_FAIL;
}

int32_t CFeature::GetPropertyKind() { return kFeaturePropertyNone; }

int32_t CFeature::GetInputType() { return kFeatureInputNone; }

const char* CFeature::GetName() { return m_name; }

HRESULT CFeature::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) {
  // This attribute is held by the feature itself, so it is answered even when there is no model.
  if (SameText(attribute, kNeedOptionUpdate)) return GetNeedOptionUpdate(type, data, size);
  CDeviceModel* model = Model(m_modelIndex);
  if (model == nullptr) return E_FAIL;
  return model->GetFeatureAttribute(m_name, attribute, type, data, size);
}

HRESULT CFeature::GetValueImpl(BYTE* /*buffer*/, DWORD* /*size*/) { return E_FAIL; }

HRESULT CFeature::GetOptionImpl(const char** option) { return FallbackGetOption(option); }

HRESULT CFeature::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) {
  return FallbackGetOptionFromDevmode(devmode, devmodeSize, option);
}

HRESULT CFeature::SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                          const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                          DWORD* result) {
  return FallbackSetOptionsInDevmode(devmode, devmodeSize, resolveConflicts, pairs, count, written, result);
}

HRESULT CFeature::SetValueImpl(const BYTE* /*data*/, DWORD /*size*/) { return E_FAIL; }

HRESULT CFeature::SetOptionImpl(const char* option, DWORD* result) { return FallbackSetOption(option, result); }

// The answer is a pointer to the member byte, with a size of 1, and stays valid only as long as
// the feature.
HRESULT CFeature::GetNeedOptionUpdate(DWORD* type, const BYTE** data, DWORD* size) {
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  *type = kAttributeBool;
  *data = &m_needOptionUpdate;
  *size = 1;
  return S_OK;
}

// Goes through GetAttributeImpl, so a derived class's own lookup is used and the customized
// default is not put in. Callers get only the data pointer; type and size are dropped.
HRESULT CFeature::GetAttributeText(const char* attribute, const BYTE** data) {
  DWORD type = 0;
  DWORD size = 0;
  return GetAttributeImpl(attribute, &type, data, &size);
}

HRESULT CFeature::EnumOptions(const char*** options, DWORD* count) {
  CDeviceModel* model = Model(m_modelIndex);
  if (model == nullptr) return E_FAIL;
  return model->EnumOptions(m_name, options, count);
}

HRESULT CFeature::FilterOptionsByMacro(const std::string& name, std::vector<const char*>& options) {
  // Nothing to filter: the macro, evaluated over the settings each time a
  // list comes out empty (an empty list is never kept), is not asked.
  if (options.empty()) return S_OK;
  std::vector<std::string> allowed;
  CDeviceDescription_PlugIn* description = m_manager != nullptr ? m_manager->GetDeviceDescription() : nullptr;
  // A macro that cannot be evaluated leaves the list whole, whereas one that evaluates to nothing
  // removes all options.
  if (!EvaluateOptionMacro(description, m_manager, OptionMacroName(name), allowed)) return S_OK;
  // The comparison is exact and keeps the original order: options A3, A4 and A5 with A5 and A3
  // allowed leave A3, A5.
  std::erase_if(options, [&](const char* option) {
    return option == nullptr || std::find(allowed.begin(), allowed.end(), option) == allowed.end();
  });
  return S_OK;
}

// Copies the pointers and not the texts, so out is valid only while the strings of the source list
// are. Null entries are dropped before the macro is applied.
HRESULT CFeature::FilterOptionList(const char* const* options, DWORD count, std::vector<const char*>& out) {
  out.clear();
  if (options != nullptr) out.assign(options, options + count);
  std::erase(out, nullptr);
  return FilterOptionsByMacro(m_name != nullptr ? m_name : "", out);
}

// Reads the devmode's field bits through the public model, and answers false when that model is
// missing or gives no text.
bool CFeature::TestDmFields(const DEVMODEW* devmode, DWORD devmodeSize, DWORD mask) {
  CDeviceModel* model = Model(kModelPublic);
  if (model == nullptr) return false;
  const char* text = nullptr;
  if (model->GetOptionFromDevmode(devmode, devmodeSize, "DMFields", &text) != S_OK || text == nullptr) return false;
  // Parsed as 64 bits because a DWORD with its top bit set, such as 2147483648, does not fit a
  // 32-bit long and would be clamped to 2147483647. The test needs only one shared bit: a text of
  // "6" with mask 2 is true, with mask 1 false.
  const long long fields = std::strtoll(text, nullptr, 10);
  return (static_cast<DWORD>(fields) & mask) != 0;
}

// Works out two bit masks, one bit per model index, of models that need not be asked about this
// feature. They are kept until the container's generation or the feature set epoch changes, so the
// models are not questioned on each read.
void CFeature::RouteModels() const {
  if (m_models == nullptr) {
    m_modelsLeftOut = m_boundModelsLeftOut = 0;
    return;
  }
  const uint64_t generation = m_models->Generation();
  // Read before the models are asked: a change while they answer makes the
  // next read work it out again.
  const uint64_t epoch = FeatureSetEpoch();
  if (m_routeGeneration == generation && m_routeEpoch == epoch) return;
  uint32_t leftOut = 0;
  uint32_t boundLeftOut = 0;
  // Stays false until the first present model has been passed, so that model is never marked as
  // left out. With only core and plug-in present, just the plug-in can get a bit.
  bool laterAsked = false;
  for (ModelIndex index : {kModelPublic, kModelCore, kModelPlugIn}) {
    CDeviceModel* model = m_models->GetModel(index);
    if (model == nullptr) continue;
    if (laterAsked && !model->MayAnswerFeature(m_name)) leftOut |= 1u << index;
    // A model that answers no read at all answers no bound one either.
    if (laterAsked && (((leftOut >> index) & 1u) || !model->MayAnswerBoundFeature(m_name)))
      boundLeftOut |= 1u << index;
    laterAsked = true;
  }
  // The keys are stored only after the loop, together with the masks they describe; the epoch is
  // the one read before the models answered.
  m_routeGeneration = generation;
  m_routeEpoch = epoch;
  m_modelsLeftOut = leftOut;
  m_boundModelsLeftOut = boundLeftOut;
}

// Refreshes the masks first, so callers should use this and not the member, which may belong to an
// earlier generation.
uint32_t CFeature::ModelsLeftOut() const {
  RouteModels();
  return m_modelsLeftOut;
}

uint32_t CFeature::BoundModelsLeftOut() const {
  RouteModels();
  return m_boundModelsLeftOut;
}

HRESULT CFeature::FallbackGetOption(const char** option) {
  // Calls that carry no devmode use the bound mask, which includes each model left out of devmode
  // reads and possibly more.
  return AskModelsInTurn([&](CDeviceModel* model) { return model->GetOption(m_name, option); }, BoundModelsLeftOut());
}

HRESULT CFeature::FallbackGetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) {
  return AskModelsInTurn(
      [&](CDeviceModel* model) { return model->GetOptionFromDevmode(devmode, devmodeSize, m_name, option); },
      ModelsLeftOut());
}

HRESULT CFeature::FallbackSetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                              const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                              DWORD* result) {
  // Unlike the other fallbacks, this one passes no mask of left-out models.
  return AskModelsInTurn([&](CDeviceModel* model) {
    return model->SetOptionsInDevmode(devmode, devmodeSize, resolveConflicts, pairs, count, written, result);
  });
}

HRESULT CFeature::FallbackSetOption(const char* option, DWORD* result) {
  const PRINT_FEATURE_OPTION pair{m_name, option};
  return AskModelsInTurn([&](CDeviceModel* model) { return model->SetOption(&pair, result); },
                         BoundModelsLeftOut());
}

// ---------------------------------------------------------------------------
// CFeature_PlugIn

CFeature_PlugIn::CFeature_PlugIn(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                                 const NodeHandle& node, BYTE needOptionUpdate)
    : CFeature(models, name, kModelPlugIn, manager, needOptionUpdate), m_node(node) {
  CDeviceModel* model = Model(kModelPlugIn);
  if (model == nullptr) return;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  // The keyword attribute on the feature's own node names the core feature. The same attribute on
  // the option nodes, read later by InitKeywordMap, names the core options.
  if (model->GetNodeAttribute(&m_node, KeywordMapName(), &type, &data, &size) == S_OK && data != nullptr)
    m_coreKeyword = AnswerText(data, size);
  // Without a core keyword the option map stays empty, since there is no core feature to translate
  // for.
  if (!m_coreKeyword.empty()) InitKeywordMap(models);
}

CFeature_PlugIn::~CFeature_PlugIn() = default;

const char* CFeature_PlugIn::KeywordMapName() const {
  return m_models != nullptr && m_models->IsUnidrvCore() ? kGpdKeywordMap : kPpdKeywordMap;
}

HRESULT CFeature_PlugIn::GetAttributeList(const char* attribute, CDDAttribute* list) {
  CDeviceModel* model = Model(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  return model->GetNodeAttributeList(&m_node, attribute, list);
}

HRESULT CFeature_PlugIn::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                            const BYTE** data, DWORD* size) {
  CDeviceModel* model = Model(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  const HRESULT hr = model->GetOptionNodeAttribute(&m_node, option, attribute, type, data, size);
  if (hr == S_OK) return hr;
  CDeviceModel* core = Model(kModelCore);
  if (!IsCoreMapped() || core == nullptr) return hr;
  std::string coreOption;
  // The returned bool can be ignored: an option without an entry comes back unchanged, so the core
  // is then asked under the same name.
  MapToCoreOption(option != nullptr ? option : "", coreOption);
  return core->GetOptionAttribute(m_coreKeyword.c_str(), coreOption.c_str(), attribute, type, data, size);
}

HRESULT CFeature_PlugIn::GetOptionAttributeList(const char* option, const char* attribute, CDDAttribute* list) {
  CDeviceModel* model = Model(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  return model->GetNodeOptionAttributeList(&m_node, option, attribute, list);
}

int32_t CFeature_PlugIn::GetPropertyKind() {
  const BYTE* data = nullptr;
  if (GetAttributeText("*Featuretype:", &data) == S_OK && data != nullptr &&
      SameText(reinterpret_cast<const char*>(data), "PRINTER_PROPERTY"))
    return kFeaturePropertyPrinter;
  return kFeaturePropertyDocument;
}

int32_t CFeature_PlugIn::GetInputType() {
  const BYTE* data = nullptr;
  // A stated input type wins over an action, and a text that is neither of the two known kinds
  // counts as pick-one.
  if (GetAttributeText("*InputType:", &data) == S_OK && data != nullptr) {
    const std::string_view kind(reinterpret_cast<const char*>(data));
    if (kind == "Integer") return kFeatureInputInteger;
    if (kind == "Text") return kFeatureInputText;
    return kFeatureInputPickOne;
  }
  data = nullptr;
  // Only the presence of the action matters here; its content is not looked at.
  if (GetAttributeText("*Action:", &data) == S_OK && data != nullptr) return kFeatureInputAction;
  return kFeatureInputPickOne;
}

HRESULT CFeature_PlugIn::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) {
  if (SameText(attribute, kNeedOptionUpdate)) return GetNeedOptionUpdate(type, data, size);
  CDeviceModel* model = Model(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  const HRESULT hr = model->GetNodeAttribute(&m_node, attribute, type, data, size);
  CDeviceModel* core = Model(kModelCore);
  // The description answers a display name it has no text for with
  // "unknown"; a core-mapped feature then shows the core's own name.
  if (IsCoreMapped() && core != nullptr && SameText(attribute, kDisplayName) && type != nullptr && data != nullptr &&
      size != nullptr && IsUnknownText(*type, *data, *size)) {
    DWORD coreType = 0;
    const BYTE* coreData = nullptr;
    DWORD coreSize = 0;
    // The core answers into locals, so if it fails the caller still gets the plug-in's "unknown"
    // and its original result.
    if (core->GetFeatureAttribute(m_coreKeyword.c_str(), kDisplayName, &coreType, &coreData, &coreSize) == S_OK) {
      *type = coreType;
      *data = coreData;
      *size = coreSize;
      return S_OK;
    }
  }
  return hr;
}

HRESULT CFeature_PlugIn::GetValueImpl(BYTE* buffer, DWORD* size) {
  CDeviceModel* model = Model(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  // Values are read from the plug-in model alone, under the feature's own name, even when its
  // options are mapped to the core.
  return model->GetValue(m_name, buffer, size);
}

HRESULT CFeature_PlugIn::SetValueImpl(const BYTE* data, DWORD size) {
  CDeviceModel* model = Model(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  return model->SetValue(m_name, data, size);
}

const char* CFeature_PlugIn::FindPlugInOption(const char* core) const {
  if (core == nullptr) return nullptr;
  // Searches the map backwards by value. When several plug-in options share one core option, the
  // first in the map's order is returned, so a set followed by a get may give a different name.
  // The pointer is into the map's key.
  for (const auto& [plugIn, mapped] : m_keywordMap)
    if (mapped == core) return plugIn.c_str();
  return nullptr;
}

HRESULT CFeature_PlugIn::GetOptionImpl(const char** option) {
  if (!IsCoreMapped()) return FallbackGetOption(option);
  CDeviceModel* core = Model(kModelCore);
  if (core == nullptr || option == nullptr) return E_FAIL;
  const HRESULT hr = core->GetOption(m_coreKeyword.c_str(), option);
  if (hr == S_OK) {
    // With "Thick" mapped to "CARDSTOCK", a core answer of "CARDSTOCK" is returned as "Thick"; a
    // core option that nothing maps to is returned as it is.
    if (const char* plugIn = FindPlugInOption(*option)) *option = plugIn;
  }
  return hr;
}

HRESULT CFeature_PlugIn::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) {
  if (!IsCoreMapped()) return FallbackGetOptionFromDevmode(devmode, devmodeSize, option);
  CDeviceModel* core = Model(kModelCore);
  if (core == nullptr || option == nullptr) return E_FAIL;
  const HRESULT hr = core->GetOptionFromDevmode(devmode, devmodeSize, m_coreKeyword.c_str(), option);
  if (hr == S_OK) {
    if (const char* plugIn = FindPlugInOption(*option)) *option = plugIn;
  }
  return hr;
}

HRESULT CFeature_PlugIn::SetOptionImpl(const char* option, DWORD* result) {
  // Starts as a failure so that a path that never reaches the core, such as a null option or an
  // absent core model, counts as refused in the test further down.
  HRESULT hr = E_FAIL;
  const bool mapped = IsCoreMapped();
  const bool unidrv = m_models != nullptr && m_models->IsUnidrvCore();
  if (mapped && option != nullptr) {
    std::string coreOption;
    MapToCoreOption(option, coreOption);
    // The pair only points at coreOption's text, so that string has to live until the core's call
    // returns.
    const PRINT_FEATURE_OPTION pair{m_coreKeyword.c_str(), coreOption.c_str()};
    if (CDeviceModel* core = Model(kModelCore)) hr = core->SetOption(&pair, result);
  }
  // The PostScript core alone holds a mapped feature; the Unidrv core's
  // refusal lets the feature be set under its own name.
  if ((unidrv || mapped) && !(unidrv && hr != S_OK)) return hr;
  // Reached when the feature is not mapped, or when a Unidrv core did not answer S_OK.
  return FallbackSetOption(option, result);
}

HRESULT CFeature_PlugIn::SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                 DWORD* result) {
  HRESULT hr = E_FAIL;
  const bool mapped = IsCoreMapped();
  const bool unidrv = m_models != nullptr && m_models->IsUnidrvCore();
  if (mapped && pairs != nullptr && count > 0 && pairs[0].pszOption != nullptr) {
    std::string coreOption;
    MapToCoreOption(pairs[0].pszOption, coreOption);
    // The core gets a single pair under its own keyword, built from the first option passed in;
    // the fallback below hands on the caller's original array instead.
    const PRINT_FEATURE_OPTION pair{m_coreKeyword.c_str(), coreOption.c_str()};
    if (CDeviceModel* core = Model(kModelCore))
      hr = core->SetOptionsInDevmode(devmode, devmodeSize, resolveConflicts, &pair, 1, written, result);
  }
  // A mapped feature on a non-Unidrv core returns here whatever the result, and on Unidrv only
  // with S_OK. An unmapped feature goes on to the fallback in both cases, because on Unidrv hr is
  // still E_FAIL.
  if ((unidrv || mapped) && !(unidrv && hr != S_OK)) return hr;
  return FallbackSetOptionsInDevmode(devmode, devmodeSize, resolveConflicts, pairs, count, written, result);
}

HRESULT CFeature_PlugIn::EnumOptions(const char*** options, DWORD* count) {
  return IsCoreMapped() ? EnumMappedCoreOptions(options, count) : EnumOwnOptions(options, count);
}

// Fills core in both cases, with the mapped name or with the option itself; the result only says
// whether an entry was found.
bool CFeature_PlugIn::MapToCoreOption(const std::string& option, std::string& core) {
  core = option;
  const auto found = m_keywordMap.find(option);
  if (found == m_keywordMap.end()) return false;
  core = found->second;
  return true;
}

const std::string& CFeature_PlugIn::GetCoreKeyword() { return m_coreKeyword; }

HRESULT CFeature_PlugIn::InitKeywordMap(CDeviceModelContainer* models) {
  CDeviceModel* model = models != nullptr ? models->GetModel(kModelPlugIn) : nullptr;
  if (model == nullptr) return E_FAIL;
  const char** options = nullptr;
  DWORD count = 0;
  HRESULT hr = model->EnumNodeOptions(&m_node, &options, &count);
  if (hr != S_OK) return hr;
  const char* keyword = KeywordMapName();
  for (DWORD i = 0; options != nullptr && i < count; ++i) {
    if (options[i] == nullptr) continue;
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    hr = model->GetOptionNodeAttribute(&m_node, options[i], keyword, &type, &data, &size);
    // Options without the keyword get no entry and so keep their own name towards the core. If a
    // name is listed twice, emplace keeps the first mapping.
    if (hr == S_OK && data != nullptr) m_keywordMap.emplace(options[i], AnswerText(data, size));
  }
  return hr;
}

bool CFeature_PlugIn::MapFromCoreOption(std::string& option) const {
  const char* plugIn = FindPlugInOption(option.c_str());
  if (plugIn == nullptr) return false;
  option = plugIn;
  return true;
}

HRESULT CFeature_PlugIn::EnumOwnOptions(const char*** options, DWORD* count) {
  if (options == nullptr || count == nullptr) return E_INVALIDARG;
  // m_ownOptions is shared with EnumMappedCoreOptions, and whichever fills it first decides what
  // both return. An empty result is not remembered, so the model is asked again next time.
  if (m_ownOptions.empty()) {
    CDeviceModel* model = Model(kModelPlugIn);
    if (model == nullptr) return E_FAIL;
    const char** names = nullptr;
    DWORD n = 0;
    if (model->EnumNodeOptions(&m_node, &names, &n) != S_OK) return E_FAIL;
    for (DWORD i = 0; names != nullptr && i < n; ++i)
      if (names[i] != nullptr) m_ownOptions.push_back(names[i]);
  }
  *options = m_ownOptions.data();
  *count = static_cast<DWORD>(m_ownOptions.size());
  return S_OK;
}

// Lists the options of a mapped feature, limited to those the core knows, but under the plug-in's
// names so that they match what SetOption translates.
HRESULT CFeature_PlugIn::EnumMappedCoreOptions(const char*** options, DWORD* count) {
  if (options == nullptr || count == nullptr) return E_INVALIDARG;
  if (m_ownOptions.empty()) {
    CDeviceModel* model = Model(kModelPlugIn);
    CDeviceModel* core = Model(kModelCore);
    if (model == nullptr || core == nullptr) return E_FAIL;
    const char** coreOptions = nullptr;
    DWORD coreCount = 0;
    if (core->EnumOptions(m_coreKeyword.c_str(), &coreOptions, &coreCount) != S_OK) return E_FAIL;
    const auto isCoreOption = [&](const char* name) {
      for (DWORD i = 0; coreOptions != nullptr && i < coreCount; ++i)
        if (SameText(coreOptions[i], name)) return true;
      return false;
    };
    const char** own = nullptr;
    DWORD ownCount = 0;
    // A node that lists no options of its own offers the core's options unchanged.
    if (model->EnumNodeOptions(&m_node, &own, &ownCount) != S_OK || own == nullptr || ownCount == 0) {
      for (DWORD i = 0; coreOptions != nullptr && i < coreCount; ++i)
        if (coreOptions[i] != nullptr) m_ownOptions.push_back(coreOptions[i]);
    } else {
      const char* keyword = KeywordMapName();
      for (DWORD i = 0; i < ownCount; ++i) {
        if (own[i] == nullptr) continue;
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        // The option's own name is the default target, so an option without a keyword is still
        // kept when the core has one of the same name.
        std::string target = own[i];
        if (GetOptionAttribute(own[i], keyword, &type, &data, &size) == S_OK && data != nullptr)
          target = AnswerText(data, size);
        // With a core that lists A4 and LETTER, "MyA4" mapped to A4 is kept as "MyA4", "LETTER"
        // without a mapping is kept, and "Poster" mapped to A0 is dropped.
        if (isCoreOption(target.c_str())) m_ownOptions.push_back(own[i]);
      }
    }
  }
  *options = m_ownOptions.data();
  *count = static_cast<DWORD>(m_ownOptions.size());
  return S_OK;
}

// ---------------------------------------------------------------------------
// CFeature_GpdPpd

CFeature_GpdPpd::CFeature_GpdPpd(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager)
    : CFeature(models, name, kModelCore, manager, 0) {}

CFeature_GpdPpd::~CFeature_GpdPpd() = default;

// Only a feature in the installable options group counts as a printer property; a missing or
// failed answer makes it a document property.
int32_t CFeature_GpdPpd::GetPropertyKind() {
  const BYTE* data = nullptr;
  if (GetAttributeText("OpenGroupType", &data) == S_OK && data != nullptr &&
      SameText(reinterpret_cast<const char*>(data), "InstallableOptions"))
    return kFeaturePropertyPrinter;
  return kFeaturePropertyDocument;
}

int32_t CFeature_GpdPpd::GetInputType() { return kFeatureInputPickOne; }

}  // namespace Qvpf
