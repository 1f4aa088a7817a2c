/*
 * Answers features, options, attributes and value lists from a device description, and reads and
 * writes option values through the plug-in's printer settings. Queries by name first find the node
 * of the feature, option or font and then join the node-based path. Plain values are handed out
 * straight from the description; resolved strings, picture references and fixed paper geometry are
 * built once in a buffer that m_cache then owns. Option texts are taken from the description or
 * interned, so that a pointer given to a caller does not depend on the settings store keeping its
 * text.
 */
#include "framework/model/devicemodel_plugin.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/model/ddattribute.h"
#include "framework/storage/printerdriversettings.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

// A value containing this text refers to a string resource instead of being the text itself. It is
// searched with strstr, so it may stand anywhere in the value.
constexpr char kStringReference[] = "RESDLL.StringRes.";
// The description is searched with whole keywords, including the leading "*" and the trailing ":";
// MakeKeyword builds the same form from a bare name.
constexpr char kFeatureKeyword[] = "*Feature:";
constexpr char kOptionKeyword[] = "*Option:";
constexpr char kDeviceFontKeyword[] = "*DeviceFont:";
// Stands around each part of a cache key, so that the parts "AB" and "C" do not give the same key
// as "A" and "BC".
constexpr char kCacheSeparator[] = "*%*";

// The display-name fallback, handed out from static storage.
constexpr WCHAR kUnknown[] = WSTR("unknown");

// The fixed paper geometry answered for the "PageSize" feature.
constexpr LONG kA4Rect[4] = {0, 0, 210000, 297000};
// Width, then height, in thousandths of a millimetre: A4 is 210 mm by 297 mm.
constexpr LONG kA4Size[2] = {210000, 297000};
constexpr DWORD kMaxMediaHeight = 1116000;
constexpr DWORD kMaxMediaWidth = 840000;

// GetBoolAttribute hands out the address of one of these two bytes, so they need static storage.
constexpr BYTE kBoolFalse = 0;
constexpr BYTE kBoolTrue = 1;

// Tests the three pointers only, not what they point to. The attribute queries call it before
// writing, so that they can fill all outputs without further checks.
bool OutputsValid(const DWORD* type, const BYTE* const* data, const DWORD* size) {
  return type != nullptr && data != nullptr && size != nullptr;
}

// A new buffer holding the wide text and its terminator.
std::unique_ptr<BYTE[]> WideBuffer(const WString& text, DWORD* size) {
  // Counted in bytes with the terminator: with a two-byte WCHAR, "Tray" gives (4 + 1) * 2 = 10.
  const size_t bytes = (text.size() + 1) * sizeof(WCHAR);
  auto buffer = std::make_unique<BYTE[]>(bytes);
  std::memcpy(buffer.get(), text.c_str(), bytes);
  *size = static_cast<DWORD>(bytes);
  return buffer;
}

// A new buffer holding the narrow text and its terminator.
std::unique_ptr<BYTE[]> NarrowBuffer(const std::string& text, DWORD* size) {
  // An empty text still gives a buffer of one byte, which matters because Cached takes a null
  // buffer for a failure.
  auto buffer = std::make_unique<BYTE[]>(text.size() + 1);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  *size = static_cast<DWORD>(text.size() + 1);
  return buffer;
}

}  // namespace

// The description has to outlive the model: nearly every query goes through it, and its texts are
// handed to callers without a copy.
CDeviceModel_PlugIn::CDeviceModel_PlugIn(CDeviceDescription_PlugIn* description, PrivateDevmode* privateDevmode,
                                         HANDLE printer)
    : m_description(description) {
  // Tested before the settings and the resource handler are made, since both are built from the
  // description.
  if (description == nullptr) throw std::invalid_argument("CDeviceModel_PlugIn");
  m_settings = std::make_unique<CPrinterDriverSettings>(description, printer, privateDevmode);
  m_resources = std::make_unique<CResourceHandler>(description->GetBaseDirectory());
}

// Defaulted here and not in the class, because deleting what the unique_ptr members hold needs the
// complete types.
CDeviceModel_PlugIn::~CDeviceModel_PlugIn() = default;

// ---------------------------------------------------------------------------
// Enumerations

HRESULT CDeviceModel_PlugIn::GetFeatureNodes(std::vector<NodeHandle>& nodes) {
  // A null start node stands for the root of the description, as in the other searches for
  // features and device fonts.
  return m_description->FindNodes(nullptr, kFeatureKeyword, nodes);
}

HRESULT CDeviceModel_PlugIn::EnumFeatures(const char*** features, DWORD* count) {
  if (features == nullptr || count == nullptr) return E_INVALIDARG;
  // Any result other than S_OK is reported as E_FAIL, while EnumNodeOptions passes the
  // description's own code through. Null outputs differ as well: E_INVALIDARG here, E_FAIL there.
  if (m_description->GetValueArray(nullptr, features, count, kFeatureKeyword, false) != S_OK) return E_FAIL;
  return S_OK;
}

HRESULT CDeviceModel_PlugIn::EnumNodeOptions(const NodeHandle* feature, const char*** options, DWORD* count) {
  if (options == nullptr || count == nullptr) return E_FAIL;
  return m_description->GetValueArray(feature, options, count, kOptionKeyword, false);
}

HRESULT CDeviceModel_PlugIn::EnumOptions(const char* feature, const char*** options, DWORD* count) {
  if (feature == nullptr) return E_FAIL;
  NodeHandle node;
  // Name to node, then the node-based method: the other queries by feature name follow the same
  // two steps. The outputs are left for EnumNodeOptions to check.
  if (m_description->FindNode(nullptr, &node, kFeatureKeyword, feature) != S_OK) return E_FAIL;
  return EnumNodeOptions(&node, options, count);
}

HRESULT CDeviceModel_PlugIn::EnumDeviceFonts(const char*** fonts, DWORD* count) {
  if (fonts == nullptr || count == nullptr) return E_INVALIDARG;
  if (m_description->GetValueArray(nullptr, fonts, count, kDeviceFontKeyword, false) != S_OK) return E_FAIL;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Settings

const char* CDeviceModel_PlugIn::KeepOptionText(const HashedName& feature, std::string_view text) {
  // One entry per feature remembers the last text and the pointer answered for it, which saves the
  // search in the description while the setting stays the same. Reading "A", "A", "B", "A" for a
  // feature searches three times: only the second read is answered from the entry.
  auto kept = m_keptOptions.find(feature);
  if (kept != m_keptOptions.end() && kept->second.first == text) return kept->second.second;
  std::string copy(text);
  // The name is passed on as a C string, so the HashedName has to be made from a terminated text,
  // as GetOptionFromDevmode does. The copy is moved into the entry only after this search has used
  // it.
  const char* answer = FindOptionText(feature.text.data(), copy);
  if (kept != m_keptOptions.end())
    kept->second = {std::move(copy), answer};
  else
    m_keptOptions.emplace(std::string(feature.text), std::make_pair(std::move(copy), answer));
  return answer;
}

// Finds a text that can be handed out in place of the store's own: the option name in the
// description if the feature declares it, otherwise a copy in m_valueTexts. Values that are no
// declared option, such as a free number, take the second way.
const char* CDeviceModel_PlugIn::FindOptionText(const char* feature, const std::string& text) {
  // An option name of the feature is handed out from the description itself.
  NodeHandle node;
  if (m_description->FindNode(nullptr, &node, kFeatureKeyword, feature) == S_OK) {
    NodeHandle option;
    if (m_description->FindNode(&node, &option, kOptionKeyword, text.c_str()) == S_OK) {
      if (const char* name = m_description->GetNodeValue(&option)) return name;
    }
  }
  // For a text already in the set, insert returns the existing entry, so equal values share one
  // pointer and the set grows only with new texts.
  return m_valueTexts.insert(text).first->c_str();
}

HRESULT CDeviceModel_PlugIn::GetValue(const char* feature, BYTE* buffer, DWORD* size) {
  // A null buffer is not refused here; the settings decide what it means.
  if (feature == nullptr || size == nullptr) return E_FAIL;
  return m_settings->GetBinaryValue(feature, buffer, size);
}

HRESULT CDeviceModel_PlugIn::SetValue(const char* feature, const BYTE* data, DWORD size) {
  // Null data is accepted together with a size of 0, which passes an empty value on to the
  // settings.
  if (feature == nullptr || (data == nullptr && size != 0)) return E_FAIL;
  return m_settings->SetBinaryValue(feature, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOption(const char* feature, const char** option) {
  return GetOptionFromDevmode(nullptr, 0, feature, option);
}

bool CDeviceModel_PlugIn::MayAnswerFeature(const char* feature) {
  // A null name is answered with true, so the caller goes on to ask, and GetOption then refuses it
  // with E_FAIL.
  return feature == nullptr || m_settings->HoldsFeature(feature);
}

bool CDeviceModel_PlugIn::MayAnswerBoundFeature(const char* feature) {
  return feature == nullptr || m_settings->AnswersBoundFeature(feature);
}

HRESULT CDeviceModel_PlugIn::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                                  const char** option) {
  if (feature == nullptr || option == nullptr) return E_FAIL;
  // One hash of the name for the stores' holders and the kept answers, and
  // the store's text compared where it lies.
  const HashedName name(feature);
  const char* text = nullptr;
  const HRESULT hr = m_settings->GetValueText(devmode, devmodeSize, name, &text);
  // On failure *option keeps its old value. A success has to come with a non-null text, because it
  // is turned into a string view next.
  if (FAILED(hr)) return hr;
  *option = KeepOptionText(name, text);
  return hr;
}

HRESULT CDeviceModel_PlugIn::SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) {
  return SetOptionInDevmode(nullptr, 0, pair, result);
}

HRESULT CDeviceModel_PlugIn::SetOptionInDevmode(DEVMODEW* devmode, DWORD devmodeSize,
                                                const PRINT_FEATURE_OPTION* pair, DWORD* result) {
  if (pair == nullptr || pair->pszFeature == nullptr || pair->pszOption == nullptr) return E_FAIL;
  const HRESULT hr = m_settings->SetValue(devmode, devmodeSize, pair->pszFeature, pair->pszOption);
  // A failed set leaves *result as it was; after a success it becomes 0. The pointer is optional.
  if (FAILED(hr)) return hr;
  if (result) *result = 0;
  return hr;
}

HRESULT CDeviceModel_PlugIn::SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                 DWORD* result) {
  // Conflict resolution is accepted for a single pair only and refused before anything is set.
  // Without it a longer array is accepted: for three pairs the first is set and *written becomes
  // 1, so the caller has to compare that number with its count.
  if (resolveConflicts && count != 1) return E_FAIL;
  if (pairs == nullptr || count == 0) return E_FAIL;
  // The description model sets one feature at a time: the first pair only.
  const HRESULT hr = SetOptionInDevmode(devmode, devmodeSize, &pairs[0], result);
  if (FAILED(hr)) return hr;
  if (written) *written = 1;
  return hr;
}

bool CDeviceModel_PlugIn::SaveSettings(HANDLE printer, SettingsOccasion occasion) {
  return m_settings->Save(printer, occasion);
}

bool CDeviceModel_PlugIn::LoadSettings(HANDLE printer, SettingsOccasion occasion) {
  return m_settings->Load(printer, occasion);
}

void CDeviceModel_PlugIn::SetPrivateDevmode(PrivateDevmode* privateDevmode) {
  // The pointer goes on to the settings, which do the reading and writing of option values; the
  // model itself does not look into the devmode.
  m_settings->AttachPrivateDevmode(privateDevmode);
}

int32_t CDeviceModel_PlugIn::GetFeatureState(int32_t category, const char* feature) {
  return m_settings->GetFeatureState(category, feature);
}

// ---------------------------------------------------------------------------
// Attributes of the interface

HRESULT CDeviceModel_PlugIn::GetNodeAttribute(const NodeHandle* feature, const char* attribute, DWORD* type,
                                              const BYTE** data, DWORD* size) {
  // Three names have methods of their own; any other is searched as it is passed, so it has to be
  // the whole keyword. "DisplayName" succeeds even for a node without a name, because
  // GetDisplayName falls back to a fixed text.
  if (attribute == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  if (std::strcmp(attribute, "DisplayName") == 0) return GetDisplayName(feature, type, data, size);
  if (std::strcmp(attribute, "DefaultOption") == 0) return GetDefaultOption(feature, type, data, size);
  if (std::strcmp(attribute, "*Bitmap:") == 0) return GetBitmap(feature, type, data, size);
  return GetAttributeValue(feature, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                                 const BYTE** data, DWORD* size) {
  if (feature == nullptr) return E_FAIL;
  NodeHandle node;
  if (m_description->FindNode(nullptr, &node, kFeatureKeyword, feature) != S_OK) return E_FAIL;
  return GetNodeAttribute(&node, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data,
                                                DWORD* size) {
  if (attribute == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  // These two come as bare names and are searched as "*ColorDevice:" and "*Product:"; the rest are
  // taken as whole keywords. The temporary keyword lives until the return expression ends, and no
  // answer points into it.
  if (std::strcmp(attribute, "ColorDevice") == 0)
    return GetBoolAttribute(nullptr, MakeKeyword(attribute).c_str(), type, data, size);
  if (std::strcmp(attribute, "Product") == 0)
    return GetBinaryAttribute(nullptr, MakeKeyword(attribute).c_str(), type, data, size);
  return GetAttributeValue(nullptr, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionNodeAttribute(const NodeHandle* feature, const char* option,
                                                    const char* attribute, DWORD* type, const BYTE** data,
                                                    DWORD* size) {
  if (option == nullptr || attribute == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  const char* featureName = m_description->GetNodeValue(feature);
  // Compared in place: copies of the two names were a tenth of a read.
  const std::string_view name = featureName ? featureName : "";
  // Has to come before the display-name test: for this feature "DisplayName" gets no special
  // treatment and is looked up like any other keyword.
  if (name == "WaterMarkDefaultList") return GetOptionNodeText(feature, option, attribute, type, data, size);
  const std::string_view what = attribute;
  if (what == "DisplayName") return GetOptionDisplayName(feature, option, type, data, size);
  // Fixed geometry belongs to "PageSize" alone and depends on the option. "CustomPageSize" has
  // fixed answers for the area and the dimension, other options for the margins and the media
  // limits. A name that its branch does not match falls through to the lookup in the option's
  // node, for example "ImageableArea" for option "A4".
  if (name != "PageSize") {
    if (what == "*Bitmap:" || what == "*Icon:")
      return GetCachedOptionAttribute(feature, option, attribute, type, data, size);
    if (what == "*rcRegisterNameID:") return GetRegisterName(feature, option, type, data, size);
  } else if (std::strcmp(option, "CustomPageSize") == 0) {
    if (what == "ImageableArea") return GetImageableArea(featureName, option, type, data, size);
    if (what == "PaperDimension") return GetPaperDimension(featureName, option, type, data, size);
  } else {
    if (what == "HWMargins") return GetHWMargins(featureName, option, type, data, size);
    if (what == "MaxMediaHeight") return GetMaxMediaHeight(featureName, option, type, data, size);
    if (what == "MaxMediaWidth") return GetMaxMediaWidth(featureName, option, type, data, size);
  }
  NodeHandle optionNode;
  const HRESULT hr = FindOptionNode(feature, option, &optionNode);
  if (hr != S_OK) return hr;
  return GetAttributeValue(&optionNode, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                                DWORD* type, const BYTE** data, DWORD* size) {
  if (feature == nullptr || option == nullptr || attribute == nullptr || !OutputsValid(type, data, size))
    return E_FAIL;
  NodeHandle node;
  if (m_description->FindNode(nullptr, &node, kFeatureKeyword, feature) != S_OK) return E_FAIL;
  return GetOptionNodeAttribute(&node, option, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                                    const BYTE** data, DWORD* size) {
  if (font == nullptr || attribute == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  // Answered before the font is searched: an unknown font gets the fallback text with S_OK here,
  // while its other attributes fail with the code of the search.
  if (std::strcmp(attribute, "DisplayName") == 0) return GetDeviceFontDisplayName(font, type, data, size);
  NodeHandle node;
  const HRESULT hr = m_description->FindNode(nullptr, &node, kDeviceFontKeyword, font);
  if (hr != S_OK) return hr;
  return GetAttributeValue(&node, attribute, type, data, size);
}

// ---------------------------------------------------------------------------
// Value lists

HRESULT CDeviceModel_PlugIn::GetAttributeList(const NodeHandle* node, const char* keyword, CDDAttribute* list) {
  if (keyword == nullptr || list == nullptr) return E_FAIL;
  if (*keyword == '\0') return E_INVALIDARG;
  NodeHandle found;
  // Index 0 asks for the first entry with this keyword under the node; further entries of the same
  // keyword are not looked at here.
  const HRESULT hr = m_description->FindNthNode(node, &found, keyword, 0);
  if (hr != S_OK) return hr;
  // The list is touched only once the entry is found, so a failed query leaves its earlier content
  // alone.
  list->Parse(m_description, found);
  return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetGlobalAttributeList(const char* keyword, CDDAttribute* list) {
  return GetAttributeList(nullptr, keyword, list);
}

HRESULT CDeviceModel_PlugIn::GetNodeAttributeList(const NodeHandle* node, const char* keyword, CDDAttribute* list) {
  return GetAttributeList(node, keyword, list);
}

HRESULT CDeviceModel_PlugIn::GetFeatureAttributeList(const char* feature, const char* keyword, CDDAttribute* list) {
  if (feature == nullptr || keyword == nullptr) return E_FAIL;
  NodeHandle node;
  const HRESULT hr = m_description->FindNode(nullptr, &node, kFeatureKeyword, feature);
  if (hr != S_OK) return hr;
  return GetAttributeList(&node, keyword, list);
}

HRESULT CDeviceModel_PlugIn::GetNodeOptionAttributeList(const NodeHandle* feature, const char* option,
                                                        const char* keyword, CDDAttribute* list) {
  if (option == nullptr || keyword == nullptr) return E_FAIL;
  NodeHandle optionNode;
  const HRESULT hr = FindOptionNode(feature, option, &optionNode);
  if (hr != S_OK) return hr;
  return GetAttributeList(&optionNode, keyword, list);
}

HRESULT CDeviceModel_PlugIn::GetOptionAttributeList(const char* feature, const char* option, const char* keyword,
                                                    CDDAttribute* list) {
  if (feature == nullptr || option == nullptr || keyword == nullptr) return E_FAIL;
  NodeHandle node;
  const HRESULT hr = m_description->FindNode(nullptr, &node, kFeatureKeyword, feature);
  if (hr != S_OK) return hr;
  // The query passes down one level at a time: feature name to node, node and option to the
  // option's node, then GetAttributeList for the keyword. A failure on a level is returned with
  // that level's code.
  return GetNodeOptionAttributeList(&node, option, keyword, list);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontAttributeList(const char* font, const char* keyword, CDDAttribute* list) {
  if (font == nullptr || keyword == nullptr) return E_FAIL;
  NodeHandle node;
  const HRESULT hr = m_description->FindNode(nullptr, &node, kDeviceFontKeyword, font);
  if (hr != S_OK) return hr;
  return GetAttributeList(&node, keyword, list);
}

// ---------------------------------------------------------------------------
// Helpers

HRESULT CDeviceModel_PlugIn::FindOptionNode(const NodeHandle* node, const char* option, NodeHandle* optionNode) {
  // The search runs under the given node, so the same option name may occur in several features
  // without being confused.
  if (option == nullptr) return E_FAIL;
  return m_description->FindNode(node, optionNode, kOptionKeyword, option);
}

// Answers from the cache or computes the answer and keeps it. The callable fills type, buffer and
// size, and has to return S_OK with a non-null buffer to count as successful. Failures are not
// kept, so a later query with the same key computes again.
template <typename Compute>
HRESULT CDeviceModel_PlugIn::Cached(std::string_view key, DWORD* type, const BYTE** data, DWORD* size,
                                    Compute compute) {
  if (m_cache.Get(key, type, data, size)) return S_OK;
  DWORD computedType = 0;
  DWORD computedSize = 0;
  std::unique_ptr<BYTE[]> buffer;
  const HRESULT hr = compute(&computedType, buffer, &computedSize);
  // A success code other than S_OK becomes E_FAIL: S_FALSE from the computation would otherwise
  // pass a FAILED test in the caller although no output was written.
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  if (!buffer) return E_FAIL;
  // Taken before the move, after which the buffer variable is null. Moving the ownership does not
  // move the heap block, so the pointer stays good for as long as the cache keeps the entry.
  const BYTE* kept = buffer.get();
  m_cache.Put(key, computedType, std::move(buffer), computedSize);
  *type = computedType;
  *data = kept;
  *size = computedSize;
  return S_OK;
}

void CDeviceModel_PlugIn::AnswerUnknown(DWORD* type, const BYTE** data, DWORD* size) {
  *type = kAttributeUnicode;
  *data = reinterpret_cast<const BYTE*>(kUnknown);
  *size = sizeof(kUnknown);
}

std::string CDeviceModel_PlugIn::MakeKeyword(const char* name) {
  // "DefaultOption" becomes "*DefaultOption:". A null name gives an empty keyword, which
  // GetAttributeValue refuses with E_INVALIDARG.
  if (name == nullptr) return std::string();
  return std::string("*") + name + ":";
}

// Joins the three parts with separators before, between and after them; null parts count as empty.
// Node value "Duplex" without an option and with "DisplayName" gives
// "*%*Duplex*%**%*DisplayName*%*". A short key lies in the object itself, so that a cache lookup
// needs no heap allocation.
CDeviceModel_PlugIn::CacheKey::CacheKey(const char* nodeValue, const char* option, const char* attribute) {
  const std::string_view parts[3] = {nodeValue ? nodeValue : "", option ? option : "", attribute ? attribute : ""};
  constexpr std::string_view kSeparator(kCacheSeparator);
  // Has to equal exactly what is written below, because the copy into m_short makes no check of
  // its own. For the "Duplex" key it is 4 * 3 + 6 + 0 + 11 = 29.
  const size_t length = 4 * kSeparator.size() + parts[0].size() + parts[1].size() + parts[2].size();
  const bool fits = length <= sizeof(m_short);
  if (!fits) m_long.reserve(length);
  const auto put = [&](std::string_view piece) {
    if (!fits) {
      m_long.append(piece);
      return;
    }
    std::memcpy(m_short + m_length, piece.data(), piece.size());
    m_length += piece.size();
  };
  put(kSeparator);
  for (const std::string_view part : parts) {
    put(part);
    put(kSeparator);
  }
}

std::string CDeviceModel_PlugIn::MakeCacheKey(const char* nodeValue, const char* option, const char* attribute) {
  // Gives a string that owns its text, whereas View is usable only while the CacheKey exists.
  return std::string(CacheKey(nodeValue, option, attribute).View());
}

bool CDeviceModel_PlugIn::ParseResourceReference(const char* text, WString& dllList, UINT* id) {
  return ParseResourceReferenceText(m_description, text, dllList, id);
}

const WCHAR* CDeviceModel_PlugIn::InternWideString(const char* text) {
  // Null is taken as an empty text. Equal texts share one entry, so asking again for the same
  // option adds nothing.
  return m_interned.insert(Utf8ToWide(text ? text : "")).first->c_str();
}

// ---------------------------------------------------------------------------
// Values

HRESULT CDeviceModel_PlugIn::GetAttributeValue(const NodeHandle* node, const char* keyword, DWORD* type,
                                               const BYTE** data, DWORD* size) {
  if (keyword == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  if (*keyword == '\0') return E_INVALIDARG;
  NodeHandle found;
  HRESULT hr = m_description->FindNthNode(node, &found, keyword, 0);
  if (hr != S_OK) return hr;
  const char* value = nullptr;
  DWORD valueSize = 0;
  hr = m_description->GetNodeValueAndSize(&found, &value, &valueSize);
  if (hr != S_OK) return hr;
  if (value == nullptr) return E_FAIL;

  // A literal value is handed out from the description without a copy, with the size the
  // description reports.
  if (std::strstr(value, kStringReference) == nullptr) {
    *type = kAttributeAscii;
    *data = reinterpret_cast<const BYTE*>(value);
    *size = valueSize;
    return S_OK;
  }
  // A resource string: resolved once, then answered from the cache under
  // the reference text itself.
  return Cached(value, type, data, size, [&](DWORD* t, std::unique_ptr<BYTE[]>& buffer, DWORD* s) -> HRESULT {
    WString dllList;
    UINT id = 0;
    // If the reference cannot be parsed or the string cannot be loaded, nothing enters the cache,
    // and the next query tries again.
    if (!ParseResourceReference(value, dllList, &id)) return E_FAIL;
    WString text;
    if (!m_resources->LoadResourceString(dllList, id, text)) return E_FAIL;
    // Converted to narrow text so that the caller gets the same attribute type for a literal value
    // and for a resource string.
    buffer = NarrowBuffer(WideToUtf8(text), s);
    *t = kAttributeAscii;
    return S_OK;
  });
}

// Does the lookup of GetAttributeValue but gives wide text, for literal values too, in a new
// buffer that belongs to the caller. It does no caching itself; the display-text methods run it
// inside Cached under their own keys.
HRESULT CDeviceModel_PlugIn::GetResolvedValue(const NodeHandle* node, const char* keyword, DWORD* type,
                                              std::unique_ptr<BYTE[]>& data, DWORD* size) {
  if (keyword == nullptr || type == nullptr || size == nullptr) return E_FAIL;
  if (*keyword == '\0') return E_INVALIDARG;
  NodeHandle found;
  HRESULT hr = m_description->FindNthNode(node, &found, keyword, 0);
  if (hr != S_OK) return hr;
  const char* value = nullptr;
  DWORD valueSize = 0;
  hr = m_description->GetNodeValueAndSize(&found, &value, &valueSize);
  if (hr != S_OK) return hr;
  if (value == nullptr) return E_FAIL;

  WString text;
  if (std::strstr(value, kStringReference) == nullptr) {
    text = Utf8ToWide(value);
  } else {
    WString dllList;
    UINT id = 0;
    if (!ParseResourceReference(value, dllList, &id)) return E_FAIL;
    if (!m_resources->LoadResourceString(dllList, id, text)) return E_FAIL;
  }
  // Both outputs and the type are written only here, so a failed lookup leaves them untouched and
  // a caller can try another keyword with the same variables.
  data = WideBuffer(text, size);
  *type = kAttributeUnicode;
  return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetRootAttributeValue(const char* keyword, const BYTE** data, DWORD* size) {
  if (keyword == nullptr || data == nullptr || size == nullptr) return E_FAIL;
  DWORD type = 0;
  // The type can be dropped because GetAttributeValue answers narrow text both for literal values
  // and for resource strings.
  return GetAttributeValue(nullptr, keyword, &type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetNodeResolvedValue(const NodeHandle* node, const char* keyword,
                                                  std::unique_ptr<BYTE[]>& data, DWORD* size) {
  if (keyword == nullptr || size == nullptr) return E_FAIL;
  DWORD type = 0;
  // The type can be dropped here too: GetResolvedValue gives wide text whenever it succeeds.
  return GetResolvedValue(node, keyword, &type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetNodeAttributeValue(const NodeHandle* node, const char* keyword, const BYTE** data,
                                                   DWORD* size) {
  if (keyword == nullptr || data == nullptr || size == nullptr) return E_FAIL;
  DWORD type = 0;
  return GetAttributeValue(node, keyword, &type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionResolvedValue(const NodeHandle* node, const char* option, const char* keyword,
                                                    std::unique_ptr<BYTE[]>& data, DWORD* size) {
  NodeHandle optionNode;
  const HRESULT hr = FindOptionNode(node, option, &optionNode);
  if (hr != S_OK) return hr;
  return GetNodeResolvedValue(&optionNode, keyword, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionAttributeValue(const NodeHandle* node, const char* option, const char* keyword,
                                                     const BYTE** data, DWORD* size) {
  NodeHandle optionNode;
  const HRESULT hr = FindOptionNode(node, option, &optionNode);
  if (hr != S_OK) return hr;
  return GetNodeAttributeValue(&optionNode, keyword, data, size);
}

// Starts from the feature's name where the methods above start from a node. ResolvePictureValue
// needs this, since a picture reference names another feature and option by text.
HRESULT CDeviceModel_PlugIn::GetFeatureOptionAttributeValue(const char* feature, const char* option,
                                                            const char* keyword, const BYTE** data, DWORD* size) {
  if (feature == nullptr) return E_FAIL;
  NodeHandle node;
  const HRESULT hr = m_description->FindNode(nullptr, &node, kFeatureKeyword, feature);
  if (hr != S_OK) return hr;
  return GetOptionAttributeValue(&node, option, keyword, data, size);
}

HRESULT CDeviceModel_PlugIn::GetBoolAttribute(const NodeHandle* node, const char* keyword, DWORD* type,
                                              const BYTE** data, DWORD* size) {
  DWORD valueType = 0;
  const BYTE* value = nullptr;
  DWORD valueSize = 0;
  const HRESULT hr = GetAttributeValue(node, keyword, &valueType, &value, &valueSize);
  if (hr != S_OK) return hr;
  const char* text = reinterpret_cast<const char*>(value);
  // Only these two spellings are false. Any other text is true, including "false" and an empty
  // value, and a missing entry is a failure and not false.
  const bool isFalse = std::strcmp(text, "FALSE") == 0 || std::strcmp(text, "False") == 0;
  *type = kAttributeBool;
  *data = isFalse ? &kBoolFalse : &kBoolTrue;
  *size = 1;
  return S_OK;
}

// Reads the value as text and reports it without its terminator: "ABC" has a size of 4 as text and
// 3 here. A size of 0 stays 0, because subtracting 1 from an unsigned zero would give the largest
// DWORD.
HRESULT CDeviceModel_PlugIn::GetBinaryAttribute(const NodeHandle* node, const char* keyword, DWORD* type,
                                                const BYTE** data, DWORD* size) {
  DWORD valueType = 0;
  const BYTE* value = nullptr;
  DWORD valueSize = 0;
  const HRESULT hr = GetAttributeValue(node, keyword, &valueType, &value, &valueSize);
  if (hr != S_OK) return hr;
  *type = kAttributeBinary;
  *data = value;
  *size = valueSize > 0 ? valueSize - 1 : 0;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Display texts

HRESULT CDeviceModel_PlugIn::GetNodeNameText(const NodeHandle* node, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                             DWORD* size) {
  if (type == nullptr || size == nullptr) return E_FAIL;
  // The resource entry goes first, so a node with both entries shows the resource text. The
  // literal name is tried when that entry is missing and also when its string cannot be loaded.
  if (GetNodeResolvedValue(node, "*rcNameID:", data, size) != S_OK &&
      GetNodeResolvedValue(node, "*Name:", data, size) != S_OK)
    return E_FAIL;
  *type = kAttributeUnicode;
  return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetOptionNameText(const NodeHandle* node, const char* option, DWORD* type,
                                               std::unique_ptr<BYTE[]>& data, DWORD* size) {
  if (type == nullptr || size == nullptr) return E_FAIL;
  NodeHandle optionNode;
  if (FindOptionNode(node, option, &optionNode) != S_OK) return E_FAIL;
  return GetNodeNameText(&optionNode, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionRegisterNameText(const NodeHandle* node, const char* option, DWORD* type,
                                                       std::unique_ptr<BYTE[]>& data, DWORD* size) {
  if (type == nullptr || size == nullptr) return E_FAIL;
  // There is no second keyword to try here: without this entry the call fails, and GetRegisterName
  // answers with the fallback text.
  if (GetOptionResolvedValue(node, option, "*rcRegisterNameID:", data, size) != S_OK) return E_FAIL;
  *type = kAttributeUnicode;
  return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetDisplayName(const NodeHandle* node, DWORD* type, const BYTE** data, DWORD* size) {
  if (!OutputsValid(type, data, size)) return E_FAIL;
  // The key holds the node's value and not the handle, so handles to the same feature obtained by
  // separate searches share one cached text.
  const CacheKey key(m_description->GetNodeValue(node), nullptr, "DisplayName");
  // A missing name is turned into the fallback text with S_OK, so a caller has something to show.
  // The fallback is not cached, and the next query looks for the name again.
  if (Cached(key.View(), type, data, size, [&](DWORD* t, std::unique_ptr<BYTE[]>& b, DWORD* s) {
        return GetNodeNameText(node, t, b, s);
      }) != S_OK)
    AnswerUnknown(type, data, size);
  return S_OK;
}

// Tries three sources in turn: the option's own name, the option text itself if the feature takes
// integers, and the fixed fallback text. With valid arguments it therefore returns S_OK in every
// case.
HRESULT CDeviceModel_PlugIn::GetOptionDisplayName(const NodeHandle* node, const char* option, DWORD* type,
                                                  const BYTE** data, DWORD* size) {
  if (option == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  const CacheKey key(m_description->GetNodeValue(node), option, "DisplayName");
  if (Cached(key.View(), type, data, size, [&](DWORD* t, std::unique_ptr<BYTE[]>& b, DWORD* s) {
        return GetOptionNameText(node, option, t, b, s);
      }) == S_OK)
    return S_OK;
  // Options of a number feature without a name of their own show as they
  // are written.
  DWORD inputKind = 0, inputSize = 0;
  const BYTE* input = nullptr;
  // The lookup has to come first in the condition: input is still null when it fails, and strcmp
  // must not see it then.
  const bool isNumber = GetAttributeValue(node, "*InputType:", &inputKind, &input, &inputSize) == S_OK &&
                        std::strcmp(reinterpret_cast<const char*>(input), "Integer") == 0;
  if (isNumber) {
    // Option "100" is shown as "100", with a size of (3 + 1) * 2 = 8 bytes for a two-byte WCHAR.
    // The text lives in the interned set, so it needs no cache entry.
    const WCHAR* text = InternWideString(option);
    *type = kAttributeUnicode;
    *data = reinterpret_cast<const BYTE*>(text);
    *size = static_cast<DWORD>((std::char_traits<WCHAR>::length(text) + 1) * sizeof(WCHAR));
    return S_OK;
  }
  AnswerUnknown(type, data, size);
  return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetRegisterName(const NodeHandle* node, const char* option, DWORD* type,
                                             const BYTE** data, DWORD* size) {
  if (option == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  const CacheKey key(m_description->GetNodeValue(node), option, "*rcRegisterNameID:");
  if (Cached(key.View(), type, data, size, [&](DWORD* t, std::unique_ptr<BYTE[]>& b, DWORD* s) {
        return GetOptionRegisterNameText(node, option, t, b, s);
      }) != S_OK)
    AnswerUnknown(type, data, size);
  return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetOptionNodeText(const NodeHandle* node, const char* option, const char* keyword,
                                               DWORD* type, const BYTE** data, DWORD* size) {
  if (option == nullptr || keyword == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  NodeHandle optionNode;
  const HRESULT hr = FindOptionNode(node, option, &optionNode);
  if (hr != S_OK) return hr;
  const std::string what = keyword;
  // These four keywords give wide text, resolved and cached; any other gives narrow text through
  // GetAttributeValue. The caller has to look at the type before it reads the data.
  if (what == "*Name:" || what == "*Text:" || what == "*Bitmap:" || what == "*FontFaceName:") {
    const CacheKey key(m_description->GetNodeValue(node), option, keyword);
    return Cached(key.View(), type, data, size, [&](DWORD* t, std::unique_ptr<BYTE[]>& b, DWORD* s) {
      return GetResolvedValue(&optionNode, keyword, t, b, s);
    });
  }
  return GetAttributeValue(&optionNode, keyword, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetDefaultOption(const NodeHandle* node, DWORD* type, const BYTE** data, DWORD* size) {
  if (GetAttributeValue(node, MakeKeyword("DefaultOption").c_str(), type, data, size) == S_OK) return S_OK;
  // Without an entry for the default, the first option under the node is taken, since the lookup
  // stops at the first match: for options "A" and "B" the answer is "A".
  return GetAttributeValue(node, kOptionKeyword, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontResolvedValue(const char* font, const char* keyword,
                                                        std::unique_ptr<BYTE[]>& data, DWORD* size) {
  if (font == nullptr || keyword == nullptr || size == nullptr) return E_FAIL;
  NodeHandle node;
  const HRESULT hr = m_description->FindNode(nullptr, &node, kDeviceFontKeyword, font);
  if (hr != S_OK) return hr;
  return GetNodeResolvedValue(&node, keyword, data, size);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontNameText(const char* font, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                                   DWORD* size) {
  if (type == nullptr || size == nullptr) return E_FAIL;
  // The same order of keywords as for features and options. An unknown font fails both attempts
  // and ends as E_FAIL.
  if (GetDeviceFontResolvedValue(font, "*rcNameID:", data, size) != S_OK &&
      GetDeviceFontResolvedValue(font, "*Name:", data, size) != S_OK)
    return E_FAIL;
  *type = kAttributeUnicode;
  return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontDisplayName(const char* font, DWORD* type, const BYTE** data,
                                                      DWORD* size) {
  if (font == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  const CacheKey key(font, nullptr, "DisplayName");
  // As for features, a font without a usable name gets the fallback text and S_OK, so S_OK does
  // not show that the font exists.
  if (Cached(key.View(), type, data, size, [&](DWORD* t, std::unique_ptr<BYTE[]>& b, DWORD* s) {
        return GetDeviceFontNameText(font, t, b, s);
      }) != S_OK)
    AnswerUnknown(type, data, size);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Pictures

HRESULT CDeviceModel_PlugIn::ResolvePictureValue(const char* value, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                                 DWORD* size) {
  if (value == nullptr) return E_FAIL;
  // "feature.option.id": the DLL list is that option's first "*Name:".
  const char* first = std::strchr(value, '.');
  if (first == nullptr) return E_FAIL;
  // Only the first two dots divide the value; any later dot stays in the last part. With fewer
  // than two dots the value is refused.
  const char* second = std::strchr(first + 1, '.');
  if (second == nullptr) return E_FAIL;
  // "Res.Icons.12" gives feature "Res" and option "Icons"; if that option's "*Name:" is "a.dll",
  // the answer is "a.dll=12".
  const std::string feature(value, first);
  const std::string option(first + 1, second);
  const BYTE* name = nullptr;
  DWORD nameSize = 0;
  if (GetFeatureOptionAttributeValue(feature.c_str(), option.c_str(), "*Name:", &name, &nameSize) != S_OK ||
      name == nullptr)
    return E_FAIL;
  // The text is put together in a new buffer, so it depends neither on the reference nor on the
  // looked-up name afterwards. That name came through GetAttributeValue, so a resource string in
  // it is already resolved.
  data = NarrowBuffer(std::string(reinterpret_cast<const char*>(name)) + "=" + (second + 1), size);
  *type = kAttributeAscii;
  return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetNodeBitmapResource(const NodeHandle* node, DWORD* type,
                                                   std::unique_ptr<BYTE[]>& data, DWORD* size) {
  if (type == nullptr || size == nullptr) return E_FAIL;
  const BYTE* value = nullptr;
  DWORD valueSize = 0;
  // The reference is read from the node itself, while GetNodeNameResource reads it from one of the
  // node's options under a keyword of the caller's choice. Both leave the rest to
  // ResolvePictureValue.
  if (GetNodeAttributeValue(node, "*Bitmap:", &value, &valueSize) != S_OK) return E_FAIL;
  return ResolvePictureValue(reinterpret_cast<const char*>(value), type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetNodeNameResource(const NodeHandle* node, const char* option, const char* keyword,
                                                 DWORD* type, std::unique_ptr<BYTE[]>& data, DWORD* size) {
  if (type == nullptr || size == nullptr) return E_FAIL;
  const BYTE* value = nullptr;
  DWORD valueSize = 0;
  if (GetOptionAttributeValue(node, option, keyword, &value, &valueSize) != S_OK) return E_FAIL;
  return ResolvePictureValue(reinterpret_cast<const char*>(value), type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetBitmap(const NodeHandle* node, DWORD* type, const BYTE** data, DWORD* size) {
  if (!OutputsValid(type, data, size)) return E_FAIL;
  const CacheKey key(m_description->GetNodeValue(node), nullptr, "*Bitmap:");
  // There is no fallback picture: unlike a display name, a missing or malformed reference is
  // returned as a failure.
  return Cached(key.View(), type, data, size, [&](DWORD* t, std::unique_ptr<BYTE[]>& b, DWORD* s) {
    return GetNodeBitmapResource(node, t, b, s);
  });
}

HRESULT CDeviceModel_PlugIn::GetCachedOptionAttribute(const NodeHandle* node, const char* option,
                                                      const char* attribute, DWORD* type, const BYTE** data,
                                                      DWORD* size) {
  if (option == nullptr || attribute == nullptr || !OutputsValid(type, data, size)) return E_FAIL;
  // The attribute is part of the key, which keeps the bitmap and the icon of one option in
  // separate entries.
  const CacheKey key(m_description->GetNodeValue(node), option, attribute);
  return Cached(key.View(), type, data, size, [&](DWORD* t, std::unique_ptr<BYTE[]>& b, DWORD* s) {
    return GetNodeNameResource(node, option, attribute, t, b, s);
  });
}

// ---------------------------------------------------------------------------
// Fixed paper geometry

HRESULT CDeviceModel_PlugIn::FixedGeometry(const char* feature, const char* option, const char* attribute,
                                           DWORD type, const void* value, DWORD valueSize, DWORD* outType,
                                           const BYTE** data, DWORD* size) {
  if (!OutputsValid(outType, data, size)) return E_FAIL;
  // The temporary key lives until this whole call has returned, so its view is still valid when
  // Cached stores the new entry.
  return Cached(CacheKey(feature, option, attribute).View(), outType, data, size,
                [&](DWORD* t, std::unique_ptr<BYTE[]>& b, DWORD* s) -> HRESULT {
                  b = std::make_unique<BYTE[]>(valueSize);
                  // The constant is copied as plain bytes, so rectangles, sizes and single numbers
                  // share this method. The size has to be that of the constant itself, which is
                  // why the callers pass sizeof of the same object.
                  std::memcpy(b.get(), value, valueSize);
                  *t = type;
                  *s = valueSize;
                  return S_OK;
                });
}

HRESULT CDeviceModel_PlugIn::GetImageableArea(const char* feature, const char* option, DWORD* type,
                                              const BYTE** data, DWORD* size) {
  // The rectangle starts at 0, 0 and ends at the values of kA4Size, so the printable area covers
  // the whole sheet that GetPaperDimension reports.
  return FixedGeometry(feature, option, "ImageableArea", kAttributeRect, kA4Rect, sizeof(kA4Rect), type, data,
                       size);
}

HRESULT CDeviceModel_PlugIn::GetPaperDimension(const char* feature, const char* option, DWORD* type,
                                               const BYTE** data, DWORD* size) {
  return FixedGeometry(feature, option, "PaperDimension", kAttributeSize, kA4Size, sizeof(kA4Size), type, data,
                       size);
}

HRESULT CDeviceModel_PlugIn::GetHWMargins(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                          DWORD* size) {
  return FixedGeometry(feature, option, "HWMargins", kAttributeRect, kA4Rect, sizeof(kA4Rect), type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetMaxMediaHeight(const char* feature, const char* option, DWORD* type,
                                               const BYTE** data, DWORD* size) {
  // The value is the same for each page size, but the option belongs to the key, so each option
  // asked for gets its own cache entry.
  return FixedGeometry(feature, option, "MaxMediaHeight", kAttributeDword, &kMaxMediaHeight,
                       sizeof(kMaxMediaHeight), type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetMaxMediaWidth(const char* feature, const char* option, DWORD* type,
                                              const BYTE** data, DWORD* size) {
  return FixedGeometry(feature, option, "MaxMediaWidth", kAttributeDword, &kMaxMediaWidth, sizeof(kMaxMediaWidth),
                       type, data, size);
}

}  // namespace Qvpf
