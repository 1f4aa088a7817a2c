/*
 * Reads and writes single feature values across the private devmode, printer data, the public
 * DEVMODE and the core helper. LoadLayout has to run first, because the first two stores are found
 * through records in its lists. A read asks the customization lock, then the stores in a fixed
 * order. A write passes the lock check, then tries the public DEVMODE, the core helper and, for
 * numbers only, the private bytes. Keyword lookups in the description translate between option
 * names, stored numbers and core keywords.
 */
#include "framework/feature/dmliteaccess.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "framework/devmode/privatedevmode.h"
#include "framework/feature/customizeinfo.h"
#include "framework/model/devicemodel_public.h"
#include "framework/storage/featuredatacache.h"
#include "framework/storage/preservation_layout.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/printerdata.h"
#include "framework/util/strutil.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {

// Keywords are compared as whole strings further down, so the star and the colon are part of each
// spelling.
constexpr char kFeatureKeyword[] = "*Feature:";
constexpr char kOptionKeyword[] = "*Option:";
constexpr char kDefaultOptionKeyword[] = "*DefaultOption:";
constexpr char kCustomizeFlagKeyword[] = "*CustomizeFlag:";
constexpr char kCustomizedDefaultKeyword[] = "*CustomizedDefault:";
constexpr char kDdmMap[] = "*DdmMap:";
constexpr char kPublicDataType[] = "PUBDM";

// A name handed over as a view, ended by a zero for the interfaces that take
// C strings; only a name of 64 bytes or more is copied to the heap.
class LiteCString {
 public:
  explicit LiteCString(std::string_view text) {
    // Strictly less, so that the ending zero fits: 63 bytes stay in the buffer, 64 go to the heap.
    if (text.size() < sizeof(m_buffer)) {
      std::memcpy(m_buffer, text.data(), text.size());
      m_buffer[text.size()] = '\0';
      m_text = m_buffer;
    } else {
      m_long.assign(text);
      m_text = m_long.c_str();
    }
  }
  // m_text may point into the object's own buffer, so a copy would keep pointing at its source.
  LiteCString(const LiteCString&) = delete;
  LiteCString& operator=(const LiteCString&) = delete;
  const char* c_str() const { return m_text; }

 private:
  char m_buffer[64];
  std::string m_long;
  const char* m_text;
};

// Index 0 stands for no node and gives an empty text, as does a null value, so callers can pass an
// optional node such as a record's order node unchecked.
std::string NodeText(CDeviceDescription_PlugIn* description, DWORD index) {
  if (index == 0) return std::string();
  const NodeHandle node{nullptr, index};
  const char* value = description->GetNodeValue(&node);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

int32_t ReadLeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The digits must follow the sign directly: "-12pt" gives -12, while "- 5" gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit keeps the next multiplication from overflowing. The limit is one
    // above INT_MAX so that the lowest negative number survives: "3000000000" ends as 2147483647
    // and "-3000000000" as -2147483648.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int32_t>(value);
}

CDMLiteAccess::CDMLiteAccess(HANDLE printer, CDeviceDescription_PlugIn* description, DEVMODEW* publicDevmode,
                             BYTE* privateDevmode, IPrintCoreHelper* coreHelper, DWORD privateDevmodeSize)
    : m_printer(printer),
      m_description(description),
      m_publicDevmode(publicDevmode),
      m_privateDevmode(privateDevmode),
      m_privateDevmodeSize(privateDevmodeSize),
      m_coreHelper(coreHelper) {}

CDMLiteAccess::~CDMLiteAccess() = default;

void CDMLiteAccess::SetDevmodes(DEVMODEW* publicDevmode, BYTE* privateDevmode, DWORD privateDevmodeSize,
                                IPrintCoreHelper* coreHelper) {
  // Only pointers are exchanged and nothing is freed. Kept printer-data values and the
  // customization answer stay, which is right only for the same printer and description.
  m_publicDevmode = publicDevmode;
  m_privateDevmode = privateDevmode;
  m_privateDevmodeSize = privateDevmodeSize;
  m_coreHelper = coreHelper;
}

void CDMLiteAccess::KeepPrinterDataValues(DWORD milliseconds) {
  m_printerDataFreshness = milliseconds;
  m_keptPrinterData.clear();
}

void CDMLiteAccess::ForgetPrinterDataValues() { m_keptPrinterData.clear(); }

ULONGLONG CDMLiteAccess::KeptPrinterDataDue(ULONGLONG now) const {
  // Starts from the latest possible answer, which each kept value can only lower. With a freshness
  // of 5000 and values read at 1000 and 3000, a call at 4000 gives 6000. The answer lies before
  // now when a value is already overdue.
  ULONGLONG due = now + m_printerDataFreshness;
  for (const KeptPrinterDataValue& kept : m_keptPrinterData) due = std::min(due, kept.readAt + m_printerDataFreshness);
  return due;
}

// ---------------------------------------------------------------------------
// Layout

bool CDMLiteAccess::ReadLayoutCache(const WCHAR* valueName, std::vector<LiteLayoutRecord>& list) {
  if (m_description == nullptr || m_printer == nullptr) return false;
  CFeatureDataCache cache;
  DWORD size = 0;
  const std::unique_ptr<BYTE[]> data =
      cache.ReadCachedPrinterData(m_printer, valueName, size, m_description->GetIdentityHash());
  if (data == nullptr) return false;
  // A cache that does not describe this description's features, one value
  // after the other, is treated as missing: the layout is computed instead.
  std::vector<FeatureLayoutRecord> records;
  DWORD areaSize = 0;
  if (!ParseCachedLayout(m_description, data.get(), size, records, areaSize)) return false;
  // Records are appended only after the whole cache has parsed, so a false return leaves the list
  // untouched. The order text stays empty on this path.
  for (const FeatureLayoutRecord& record : records) {
    LiteLayoutRecord lite;
    lite.node = NodeHandle{nullptr, record.featureNode};
    lite.name = NodeText(m_description, record.featureNode);
    lite.size = record.ByteSize();
    lite.offset = record.offset;
    list.push_back(std::move(lite));
  }
  return true;
}

// Computes what the cache would have given and also fills the order text. When the computation
// fails the list is left as it was, which for LoadLayout means empty.
void CDMLiteAccess::FillFromLayout(int32_t category, std::vector<LiteLayoutRecord>& list) {
  std::vector<FeatureLayoutRecord> records;
  if (!ComputeFeatureLayout(m_description, category, records)) return;
  for (const FeatureLayoutRecord& record : records) {
    LiteLayoutRecord lite;
    lite.order = NodeText(m_description, record.orderNode);
    lite.node = NodeHandle{nullptr, record.featureNode};
    lite.name = NodeText(m_description, record.featureNode);
    lite.size = record.ByteSize();
    lite.offset = record.offset;
    list.push_back(std::move(lite));
  }
}

bool CDMLiteAccess::LoadLayout() {
  m_devmodeList.clear();
  m_printerDataList.clear();
  m_publicList.clear();
  m_devmodeFromCache = false;
  m_printerDataFromCache = false;
  m_keptPrinterData.clear();
  // Indexed here already, so that the early return for a missing description leaves indexes that
  // match the emptied lists.
  IndexLists();
  if (m_description == nullptr) return true;

  // The cache values the storage engine writes for these two categories.
  m_devmodeFromCache = ReadLayoutCache(GetCategoryDescriptor(kCategoryDevmode)->cacheName, m_devmodeList);
  // A refused devmode cache rules out the printer-data cache too, and both lists are then
  // computed. The other mix, a cached devmode list with a computed printer-data list, can occur.
  if (m_devmodeFromCache)
    m_printerDataFromCache =
        ReadLayoutCache(GetCategoryDescriptor(kCategoryPrinterData)->cacheName, m_printerDataList);
  if (!m_devmodeFromCache) {
    m_devmodeList.clear();
    FillFromLayout(kCategoryDevmode, m_devmodeList);
  }
  if (!m_printerDataFromCache) {
    m_printerDataList.clear();
    FillFromLayout(kCategoryPrinterData, m_printerDataList);
  }

  // The public DEVMODE's features keep description order.
  std::vector<NodeHandle> features;
  // Without features to walk the public list stays empty, but the two lists built above still need
  // their indexes before the return.
  if (m_description->FindNodes(nullptr, kFeatureKeyword, features) != S_OK) {
    IndexLists();
    return true;
  }
  for (const NodeHandle& node : features) {
    const char* dataType = GetCachedFeatureAttribute(m_description, node, "*OEMDataType:");
    if (dataType == nullptr || std::strcmp(dataType, kPublicDataType) != 0) continue;
    LiteLayoutRecord lite;
    lite.node = node;
    lite.name = NodeText(m_description, node.index);
    if (const char* order = GetCachedFeatureAttribute(m_description, node, "*DMOrder:")) lite.order = order;
    std::string typeName;
    DWORD count = 1;
    ReadLayoutDataType(m_description, node, typeName, count);
    uint32_t code = 0;
    uint32_t elementSize = 0;
    // The size covers all elements: an element size of 2 with a count of 3 gives 6. An unknown
    // type leaves it 0 and the record is listed all the same, because the lookups here use only
    // the name and node of a public record.
    if (LookUpDataType(typeName, code, elementSize)) lite.size = elementSize * count;
    m_publicList.push_back(std::move(lite));
  }
  IndexLists();
  return true;
}

namespace {

// Sorts positions instead of records, so the list keeps its own order. The sort is stable: names
// B, A, B at positions 0, 1, 2 give the order 1, 0, 2, and a lookup of B then meets position 0
// first.
void SortByName(const std::vector<LiteLayoutRecord>& list, std::vector<uint32_t>& order) {
  order.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&list](uint32_t a, uint32_t b) { return list[a].name < list[b].name; });
}

}  // namespace

// Has to run after every change to the lists, since the indexes hold positions. The option entries
// are dropped with them because they are matched to devmode records by position as well.
void CDMLiteAccess::IndexLists() {
  SortByName(m_devmodeList, m_devmodeByName);
  SortByName(m_printerDataList, m_printerDataByName);
  SortByName(m_publicList, m_publicByName);
  m_devmodeOptions.assign(m_devmodeList.size(), RecordOptions{});
}

// Picks the index by the address of the list, so the binary search works only for the three
// members themselves; a copy of one gets the linear walk.
const LiteLayoutRecord* CDMLiteAccess::FindRecord(const std::vector<LiteLayoutRecord>& list,
                                                  std::string_view name) const {
  const std::vector<uint32_t>* order = &list == &m_devmodeList        ? &m_devmodeByName
                                       : &list == &m_printerDataList ? &m_printerDataByName
                                       : &list == &m_publicList      ? &m_publicByName
                                                                     : nullptr;
  // An index of another length is out of step with its list, and its positions could point past
  // the end.
  if (order == nullptr || order->size() != list.size()) {
    for (const LiteLayoutRecord& record : list)
      if (record.name == name) return &record;
    return nullptr;
  }
  // The first of equal names: the one a walk of the list would find.
  auto it = std::lower_bound(order->begin(), order->end(), name,
                             [&list](uint32_t at, std::string_view wanted) { return list[at].name < wanted; });
  // The search stops at the first name not less than the wanted one, which may be a different name
  // or the end of the index.
  if (it == order->end() || list[*it].name != name) return nullptr;
  return &list[*it];
}

// The returned reference points into m_devmodeOptions and holds until IndexLists rebuilds that
// vector.
const CDMLiteAccess::RecordOptions& CDMLiteAccess::OptionsOf(const LiteLayoutRecord& record) {
  // The position comes from pointer distance, so the record must be an element of m_devmodeList
  // itself, not a copy or a record of another list.
  const size_t at = static_cast<size_t>(&record - m_devmodeList.data());
  if (m_devmodeOptions.size() != m_devmodeList.size()) m_devmodeOptions.assign(m_devmodeList.size(), RecordOptions{});
  RecordOptions& entry = m_devmodeOptions[at];
  if (entry.read) return entry;
  // Marked before the reading starts, so that a failure is remembered too and a feature without an
  // option list is looked up only once per layout.
  entry.read = true;
  const char** options = nullptr;
  DWORD count = 0;
  if (m_description->GetValueArray(&record.node, &options, &count, kOptionKeyword, false) != S_OK) return entry;
  entry.listed = true;
  for (DWORD i = 0; options != nullptr && i < count && options[i] != nullptr; ++i) {
    NodeHandle optionNode;
    // Stopping here means that the stored number of this option or a later one finds no match, and
    // GetOptionMapped fails for it.
    if (m_description->FindNode(&record.node, &optionNode, kOptionKeyword, options[i]) != S_OK) break;
    std::string value;
    if (GetKeywordValue(&optionNode, "*Value:", value) != S_OK) break;
    entry.options.push_back(OptionValue{ReadLeadingInteger(value), options[i]});
  }
  return entry;
}

bool CDMLiteAccess::FindFeatureNode(std::string_view feature, NodeHandle& node) {
  if (m_description == nullptr) return false;
  const LiteCString name(feature);
  // A lookup that succeeds with index 0 counts as not found, because index 0 stands for no node
  // throughout this class.
  return m_description->FindNode(nullptr, &node, kFeatureKeyword, name.c_str()) == S_OK && node.index != 0;
}

bool CDMLiteAccess::FeatureArea(BYTE*& area, DWORD& size) const {
  area = nullptr;
  size = 0;
  if (m_privateDevmode == nullptr) return false;
  // A size of 0 means the caller does not know the length; both checks against it are then skipped
  // and the header's own size field decides. This check must come before the copy below, which
  // reads a whole header.
  if (m_privateDevmodeSize != 0 && m_privateDevmodeSize < kOemPrivateHeaderSize) return false;
  OemPrivateDevmodeHeader header;
  std::memcpy(&header, m_privateDevmode, sizeof(header));
  if (header.signature != kOemPrivateSignature || header.size < kOemPrivateHeaderSize) return false;
  if (m_privateDevmodeSize != 0 && header.size > m_privateDevmodeSize) return false;
  area = m_privateDevmode + kOemPrivateHeaderSize;
  // The size field counts the header too: a section of 100 bytes with its 28-byte header leaves an
  // area of 72. The check above for a size below the header keeps this subtraction from wrapping.
  size = header.size - kOemPrivateHeaderSize;
  return true;
}

BYTE* CDMLiteAccess::RecordBytes(const LiteLayoutRecord& record) const {
  BYTE* area = nullptr;
  DWORD size = 0;
  if (!FeatureArea(area, size)) return nullptr;
  // Compared by subtraction because offset plus size could wrap around. The first test keeps the
  // difference from going below zero. In an area of 72 bytes a record at offset 70 with size 4 is
  // refused, as only 2 bytes remain.
  if (record.offset > size || record.size > size - record.offset) return nullptr;
  return area + record.offset;
}

// ---------------------------------------------------------------------------
// Customization

bool CDMLiteAccess::IsCustomizedDriver() {
  // The answer holds for the accessor's whole life; neither LoadLayout nor SetDevmodes resets it.
  if (!m_customizedKnown) {
    CDriverCustomizeInfo info(nullptr, this, m_printer);
    m_customized = info.IsCustomizedDriver();
    m_customizedKnown = true;
  }
  return m_customized;
}

bool CDMLiteAccess::GetLockedDefault(const std::string& feature, std::string& option, bool& haveDefault) {
  CCustomizeInfo info(nullptr, this);
  CCustomizeState state;
  haveDefault = false;
  // A feature whose state cannot be read counts as not locked. The option and haveDefault matter
  // to callers only when the result is true.
  if (!info.GetCustomizeState(feature, state) || !state.IsLocked()) return false;
  haveDefault = info.GetCustomizedDefault(feature, option);
  return true;
}

bool CDMLiteAccess::IsChangeAllowed(std::string_view featureName, const std::string& option) {
  if (!IsCustomizedDriver()) return true;
  const std::string feature(featureName);
  std::string locked;
  bool haveDefault = false;
  if (!GetLockedDefault(feature, locked, haveDefault)) return true;
  if (feature == "InputBin") {
    // The bin is set by its number in the public DEVMODE.
    std::vector<std::string> values;
    // Brought into decimal text, the form SetOptionInt compares with: a mapped value of 15 allows
    // exactly "15". Without a map entry the option name itself stays the permitted value.
    if (GetOptionKeywordList(feature, locked, kDdmMap, values) == S_OK && !values.empty())
      locked = std::to_string(ParseNumberAutoBase(values.front()));
  }
  // A locked feature accepts only its own default, and a lock without a readable default refuses
  // every change.
  return haveDefault && option == locked;
}

// ---------------------------------------------------------------------------
// Reading values

HRESULT CDMLiteAccess::GetOptionMapped(std::string_view feature, std::string& option) {
  if (IsCustomizedDriver()) {
    std::string locked;
    bool haveDefault = false;
    if (GetLockedDefault(std::string(feature), locked, haveDefault)) {
      // Failing here keeps a store from answering with a value that the lock may not permit.
      if (!haveDefault) return E_FAIL;
      option = locked;
      return S_OK;
    }
  }

  // A feature found in the devmode list is answered from there or not at all: a missing section or
  // an unmatched number is a failure and no later source is asked.
  if (const LiteLayoutRecord* record = FindRecord(m_devmodeList, feature)) {
    // Only a value that lies inside the section given is read.
    const BYTE* bytes = RecordBytes(*record);
    if (bytes == nullptr) return E_FAIL;
    int32_t stored = 0;
    // One and two byte fields are read as unsigned, so a byte of 0xFF becomes 255 and not -1.
    // SetOptionInt accepts the same ranges. The wider fields are copied because the record need
    // not be aligned for its type.
    if (record->size == 1) {
      stored = bytes[0];
    } else if (record->size == 2) {
      uint16_t word = 0;
      std::memcpy(&word, bytes, sizeof(word));
      stored = word;
    } else if (record->size == 4) {
      std::memcpy(&stored, bytes, sizeof(stored));
    }
    const RecordOptions& known = OptionsOf(*record);
    if (!known.listed) return E_FAIL;
    // Options sharing a number resolve to the first one in description order.
    for (const OptionValue& candidate : known.options) {
      if (candidate.value == stored) {
        option = candidate.option;
        return S_OK;
      }
    }
    return E_FAIL;
  }

  // This list is final for its features as well; only a feature in neither list reaches the public
  // DEVMODE and the core.
  if (FindRecord(m_printerDataList, feature) != nullptr) return ReadPrinterDataOption(feature, option);

  if (GetPublicOption(feature, option) == S_OK) return S_OK;
  return GetOptionFromCore(feature, option);
}

// Leaves out the private devmode, printer data and the core, unlike GetOptionMapped. An option
// text without leading digits still succeeds and gives 0.
HRESULT CDMLiteAccess::GetOption(std::string_view feature, int32_t& value) {
  if (IsCustomizedDriver()) {
    std::string locked;
    bool haveDefault = false;
    if (GetLockedDefault(std::string(feature), locked, haveDefault)) {
      if (!haveDefault) return E_FAIL;
      value = ReadLeadingInteger(locked);
      return S_OK;
    }
  }
  std::string text;
  if (GetPublicOption(feature, text) != S_OK) return E_FAIL;
  value = ReadLeadingInteger(text);
  return S_OK;
}

HRESULT CDMLiteAccess::ReadPrinterDataOption(std::string_view feature, std::string& option) {
  if (m_printerDataFreshness == 0) return ReadPrinterDataValue(feature, option);
  const ULONGLONG now = GetTickCount64();
  KeptPrinterDataValue* kept = nullptr;
  for (KeptPrinterDataValue& candidate : m_keptPrinterData)
    if (candidate.feature == feature) kept = &candidate;
  if (kept == nullptr) {
    // The pointer goes into the vector, so nothing may be added to it before this method ends;
    // ReadPrinterDataValue does not touch it. A new entry skips the age test and is read below.
    kept = &m_keptPrinterData.emplace_back();
    kept->feature.assign(feature);
  } else if (now - kept->readAt < m_printerDataFreshness) {
    // Failures are kept as well, so a feature without an answer does not reach the registry again
    // until its time is up.
    if (kept->result == S_OK) option = kept->option;
    return kept->result;
  }
  kept->result = ReadPrinterDataValue(feature, kept->option);
  // Uses the time taken before the read, so a slow read counts against the value's freshness.
  kept->readAt = now;
  if (kept->result == S_OK) option = kept->option;
  return kept->result;
}

HRESULT CDMLiteAccess::ReadPrinterDataValue(std::string_view feature, std::string& option) {
  WString text;
  // A null printer or a missing value is no failure yet: the description's default option answers
  // next, and only a feature without that fails.
  if (m_printer != nullptr &&
      GetPrinterDataString(m_printer, kDriverSettingsKey, Utf8ToWide(std::string(feature)), text)) {
    option = WideToUtf8(text);
    return S_OK;
  }
  NodeHandle node;
  if (!FindFeatureNode(feature, node)) return E_FAIL;
  std::string value;
  if (GetKeywordValue(&node, kDefaultOptionKeyword, value) != S_OK) return E_FAIL;
  option = value;
  return S_OK;
}

HRESULT CDMLiteAccess::GetPublicOption(std::string_view feature, std::string& option) {
  if (m_publicDevmode == nullptr) return E_FAIL;
  CDeviceModel_public model(m_publicDevmode);
  const LiteCString name(feature);
  const char* text = nullptr;
  const HRESULT hr = model.GetOptionFromDevmode(m_publicDevmode, 0, name.c_str(), &text);
  // A success without a text is no answer.
  if (hr != S_OK || text == nullptr) return E_FAIL;
  // Copied while the model still exists, so the caller's text does not depend on the model's
  // lifetime.
  option = text;
  return S_OK;
}

// Feature and option keywords both get their map name here, so a pair sent to the core comes from
// one and the same map.
const char* CDMLiteAccess::KeywordMapName() const {
  return GetCoreDriverKind() == kCoreUnidrv ? kGpdKeywordMap : kPpdKeywordMap;
}

DWORD CDMLiteAccess::PublicDevmodeSize() const {
  if (m_publicDevmode == nullptr) return 0;
  // The driver's extra bytes follow the public part, and the helper is given the size of both: 220
  // and 1000 give 1220.
  return static_cast<DWORD>(m_publicDevmode->dmSize) + m_publicDevmode->dmDriverExtra;
}

HRESULT CDMLiteAccess::GetCoreFeatureKeyword(const std::string& feature, std::string& keyword) {
  // The list calls append, so a fresh vector makes the first element the answer of this very call.
  std::vector<std::string> values;
  if (GetFeatureKeywordList(feature, KeywordMapName(), values) != S_OK || values.empty()) return E_FAIL;
  keyword = values.front();
  return S_OK;
}

HRESULT CDMLiteAccess::GetCoreOptionKeyword(const std::string& feature, const std::string& option,
                                            std::string& keyword) {
  std::vector<std::string> values;
  if (GetOptionKeywordList(feature, option, KeywordMapName(), values) != S_OK || values.empty()) return E_FAIL;
  keyword = values.front();
  return S_OK;
}

HRESULT CDMLiteAccess::GetOptionFromCore(std::string_view featureName, std::string& option) {
  if (m_coreHelper == nullptr) return E_FAIL;
  // Only a feature of the description is mapped to a keyword of the core.
  NodeHandle node;
  if (!FindFeatureNode(featureName, node)) return E_FAIL;
  const std::string feature(featureName);
  std::string coreFeature;
  if (GetCoreFeatureKeyword(feature, coreFeature) != S_OK) return E_FAIL;
  if (m_publicDevmode == nullptr) return E_FAIL;
  const char* answer = nullptr;
  HRESULT hr = E_FAIL;
  // An exception from the helper ends here as E_FAIL, so callers have only result codes to handle.
  try {
    hr = m_coreHelper->GetOption(m_publicDevmode, PublicDevmodeSize(), coreFeature.c_str(), &answer);
  } catch (...) {
    return E_FAIL;
  }
  // Other success codes are passed on too, which is why callers compare with S_OK instead of
  // testing for success.
  if (hr != S_OK) return hr;
  if (answer == nullptr) return E_FAIL;
  std::vector<std::string> options;
  if (GetOptionNames(feature, options) != S_OK) return E_FAIL;
  // The keyword map runs from option to core keyword, so the way back is a search: each option is
  // translated and compared with the core's answer, and the first match wins. An option without a
  // map entry is passed over.
  for (const std::string& candidate : options) {
    std::string coreOption;
    if (GetCoreOptionKeyword(feature, candidate, coreOption) == S_OK && coreOption == answer) {
      option = candidate;
      return S_OK;
    }
  }
  // The core's option is none of the feature's: there is no answer.
  return E_FAIL;
}

// ---------------------------------------------------------------------------
// Writing values

HRESULT CDMLiteAccess::SetOption(std::string_view feature, const std::string& option) {
  // S_FALSE is a success code, so a caller that tests only with SUCCEEDED takes a refused change
  // for a written one.
  if (!IsChangeAllowed(feature, option)) return S_FALSE;
  if (m_publicDevmode != nullptr) {
    CDeviceModel_public model(m_publicDevmode);
    const LiteCString name(feature);
    const PRINT_FEATURE_OPTION pair{name.c_str(), option.c_str()};
    DWORD result = 0;
    const HRESULT hr = model.SetOptionInDevmode(m_publicDevmode, 0, &pair, &result);
    // Only a failure of the public model leads on to the core helper; any success code ends the
    // write.
    if (SUCCEEDED(hr)) return hr;
  }
  return SetOptionToCore(std::string(feature), option);
}

HRESULT CDMLiteAccess::SetOptionToCore(const std::string& feature, const std::string& option) {
  if (m_coreHelper == nullptr) return E_FAIL;
  std::string coreFeature;
  std::string coreOption;
  if (GetCoreFeatureKeyword(feature, coreFeature) != S_OK) return E_FAIL;
  if (GetCoreOptionKeyword(feature, option, coreOption) != S_OK) return E_FAIL;
  if (m_publicDevmode == nullptr) return E_FAIL;
  // The pair borrows the buffers of both strings, which therefore have to live until the call
  // returns.
  const PRINT_FEATURE_OPTION pair{coreFeature.c_str(), coreOption.c_str()};
  DWORD written = 0;
  DWORD result = 0;
  try {
    return m_coreHelper->SetOptions(m_publicDevmode, PublicDevmodeSize(), FALSE, &pair, 1, &written, &result);
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CDMLiteAccess::SetOptionInt(std::string_view feature, int32_t value) {
  const std::string text = std::to_string(value);
  // Checked here although SetOption checks again: its S_FALSE is not S_OK, so without this return
  // a refused number would go on into the private devmode below.
  if (!IsChangeAllowed(feature, text)) return S_FALSE;
  const HRESULT hr = SetOption(feature, text);
  if (hr == S_OK) return S_OK;
  const LiteLayoutRecord* record = FindRecord(m_devmodeList, feature);
  // With no field to fall back on, the caller gets the result of the SetOption attempt.
  if (record == nullptr) return hr;
  BYTE* bytes = RecordBytes(*record);
  if (bytes == nullptr) return E_FAIL;
  // The field keeps the number whole or not at all: reading it back must
  // give the number written.
  switch (record->size) {
    case 1:
      // A plain cast would turn 300 into 44 here, and -1 in the two-byte case into 65535.
      if (value < 0 || value > 0xFF) return E_INVALIDARG;
      bytes[0] = static_cast<BYTE>(value);
      return S_OK;
    case 2: {
      if (value < 0 || value > 0xFFFF) return E_INVALIDARG;
      const uint16_t word = static_cast<uint16_t>(value);
      std::memcpy(bytes, &word, sizeof(word));
      return S_OK;
    }
    case 4:
      // Each int32_t fits, negative ones included, and GetOptionMapped reads the four bytes back
      // as signed.
      std::memcpy(bytes, &value, sizeof(value));
      return S_OK;
    default:
      // A text or byte-string field holds no number.
      return E_FAIL;
  }
}

// ---------------------------------------------------------------------------
// Lists and keywords

HRESULT CDMLiteAccess::GetPaperSizeOptionNames(std::vector<std::string>& options) {
  if (m_description == nullptr) return E_FAIL;
  std::vector<NodeHandle> features;
  if (m_description->FindNodes(nullptr, kFeatureKeyword, features) != S_OK) return E_FAIL;
  // The feature is recognized by its keyword map and not by its name, which may be anything. The
  // first match decides: if its options cannot be listed the search ends with a failure.
  for (const NodeHandle& node : features) {
    std::string map;
    if (GetKeywordValue(&node, kGpdKeywordMap, map) != S_OK || map != "PaperSize") continue;
    std::vector<std::string> names;
    if (m_description->GetValueStrings(&node, names, kOptionKeyword, false) != S_OK) return E_FAIL;
    options = std::move(names);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CDMLiteAccess::GetOptionNames(const std::string& feature, std::vector<std::string>& options) {
  if (feature == "PaperSize") return GetPaperSizeOptionNames(options);
  const LiteLayoutRecord* record = FindRecord(m_devmodeList, feature);
  if (record == nullptr) record = FindRecord(m_printerDataList, feature);
  if (record == nullptr) record = FindRecord(m_publicList, feature);
  NodeHandle node;
  // A description feature outside the three lists (a feature the core
  // holds under its keyword map, or one of another store) lists its own
  // options too, so that a core answer can be mapped back to them.
  if (record != nullptr) {
    node = record->node;
  } else if (!FindFeatureNode(feature, node)) {
    node.index = 0;
  }
  if (node.index != 0) {
    std::vector<std::string> names;
    // m_description cannot be null here, since a node with an index comes either from a list built
    // out of the description or from FindFeatureNode, which checks it.
    if (m_description->GetValueStrings(&node, names, kOptionKeyword, false) != S_OK) return E_FAIL;
    options = std::move(names);
    return S_OK;
  }
  CDeviceModel_public model(m_publicDevmode);
  const char** names = nullptr;
  DWORD count = 0;
  if (model.EnumOptions(feature.c_str(), &names, &count) != S_OK || names == nullptr) return E_FAIL;
  options.clear();
  // Null names are left out, so the result can be shorter than count.
  for (DWORD i = 0; i < count; ++i)
    if (names[i] != nullptr) options.emplace_back(names[i]);
  return S_OK;
}

HRESULT CDMLiteAccess::GetKeywordValue(const NodeHandle* node, const std::string& keyword, std::string& value) {
  if (m_description == nullptr) return E_FAIL;
  if (keyword.empty()) return E_INVALIDARG;
  NodeHandle found;
  HRESULT hr = m_description->FindNthNode(node, &found, keyword.c_str(), 0);
  if (hr != S_OK) return hr;
  const char* text = nullptr;
  DWORD size = 0;
  hr = m_description->GetNodeValueAndSize(&found, &text, &size);
  if (hr != S_OK) return hr;
  if (text == nullptr) return E_FAIL;
  // A given size bounds the search for the ending zero, so a value without one is not read past
  // its end: size 8 holding "A4" and a zero gives two characters. With size 0 the text must be
  // zero-ended.
  value.assign(text, size > 0 ? strnlen(text, size) : std::strlen(text));
  return S_OK;
}

HRESULT CDMLiteAccess::GetFeatureKeywordList(const std::string& feature, const std::string& keyword,
                                             std::vector<std::string>& values) {
  // Asks for the customized default first and returns to the plain one when the feature has none.
  // Any other keyword goes through unchanged.
  if (keyword == kDefaultOptionKeyword && IsCustomizedDriver()) {
    if (GetFeatureKeywordValues(feature, kCustomizedDefaultKeyword, values) == S_OK) return S_OK;
    return GetFeatureKeywordValues(feature, kDefaultOptionKeyword, values);
  }
  return GetFeatureKeywordValues(feature, keyword, values);
}

HRESULT CDMLiteAccess::GetFeatureKeywordValues(const std::string& feature, const std::string& keyword,
                                               std::vector<std::string>& values) {
  // The flag keyword never fails: "None" is the answer for a driver that is not customized, and
  // also when the feature or its flag entry cannot be found.
  const bool isFlag = keyword == kCustomizeFlagKeyword;
  if (isFlag && !IsCustomizedDriver()) {
    values.emplace_back("None");
    return S_OK;
  }
  HRESULT hr = E_FAIL;
  if (keyword.empty()) {
    hr = E_INVALIDARG;
  } else if (keyword == kDefaultOptionKeyword || isFlag || keyword == kGpdKeywordMap || keyword == kPpdKeywordMap ||
             keyword == kCustomizedDefaultKeyword) {
    NodeHandle node;
    if (FindFeatureNode(feature, node)) {
      std::string value;
      hr = GetKeywordValue(&node, keyword, value);
      // A feature that names no default is answered with the value of its first option entry.
      if (hr != S_OK && keyword == kDefaultOptionKeyword) hr = GetKeywordValue(&node, kOptionKeyword, value);
      if (hr == S_OK) {
        values.push_back(std::move(value));
        return S_OK;
      }
    }
  }
  if (isFlag) {
    values.emplace_back("None");
    return S_OK;
  }
  // A success code other than S_OK brought no value, so it is turned into a failure. A keyword
  // outside the group above arrives here with the initial E_FAIL.
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT CDMLiteAccess::GetOptionKeywordList(const std::string& feature, const std::string& option,
                                            const std::string& keyword, std::vector<std::string>& values) {
  // Any other keyword is refused before the description is searched.
  if (keyword != kGpdKeywordMap && keyword != kDdmMap && keyword != kPpdKeywordMap) return E_FAIL;
  NodeHandle node;
  // Success here also proves that m_description is not null, which the next lookup relies on.
  if (!FindFeatureNode(feature, node)) return E_FAIL;
  NodeHandle optionNode;
  HRESULT hr = m_description->FindNode(&node, &optionNode, kOptionKeyword, option.c_str());
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  std::string value;
  hr = GetKeywordValue(&optionNode, keyword, value);
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  // Appended without clearing, so a caller that reuses a vector finds earlier values in front.
  values.push_back(std::move(value));
  return S_OK;
}

HRESULT CDMLiteAccess::GetGlobalAttributeString(const std::string& keyword, std::string& value) {
  return GetKeywordValue(nullptr, keyword, value);
}

// Hands out the caller's own block, so changes made through it are seen by later reads of this
// accessor.
DEVMODEW* CDMLiteAccess::GetPublicDevmode() { return m_publicDevmode; }

}  // namespace Qvpf
