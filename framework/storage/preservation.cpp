/*
 * Keeps the values of a description's features in one byte area and carries them between that area
 * and a store. InitializeLayout comes first: it takes the records from the printer's cached layout
 * or computes them, and makes one object per named feature. SetAreaBuffer then supplies the
 * memory, which must be at least as large as the layout needs. Reads are lazy: GetValue loads a
 * feature's stored text into the area the first time it is needed, while SaveAll walks the
 * features and hands their text to WriteStoredValue. The lower half holds the building blocks of a
 * store: INI file, per-user key, printer data and the description's default, tried in that order
 * by the reads that chain them.
 */
#include "framework/storage/preservation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/storage/featuredatacache.h"
#include "framework/storage/userregistry.h"
#include "framework/util/printerdata.h"
#include "framework/util/qvfile.h"
#include "framework/util/storedpassword.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "framework/storage/preservationnames.h"

namespace Qvpf {

namespace {

// Returned by the INI read when the key is missing; no stored (encoded)
// value can equal it, since encoded values are hex digits only.
constexpr const WCHAR* kIniNoData = WSTR("NoData");
// The INI read buffer holds as many units as the file has bytes, but no
// more than this: no stored value of a feature comes near it.
constexpr DWORD kMaxIniValueUnits = 1u << 20;

WString WithBackslashes(WString path) {
  std::replace(path.begin(), path.end(), WCH('/'), WCH('\\'));
  return path;
}

// GetTempPathW ends its folder with a backslash, while the parent cut from a full path has none,
// so "C:\Temp\" must become "C:\Temp" before the two can be compared.
WString WithoutTrailingBackslashes(WString path) {
  while (!path.empty() && path.back() == WCH('\\')) path.pop_back();
  return path;
}

}  // namespace

const char kNoDocPropFile[] = "document-properties file (\"DocPropFileName\" names no file in the temporary folder)";

// Accepts only a file lying directly in the temporary folder. With "C:\Temp\" as that folder,
// "c:/temp/a.ini" passes, while "C:\Temp\sub\a.ini", a bare "a.ini" and "C:\Temp\" itself are
// refused. The test is on the text alone, so the folder must be spelled as GetTempPathW spells it,
// apart from case and the direction of slashes.
bool IsAcceptedDocPropPath(const WString& path) {
  // The Win32 calls stop at the first zero unit, so a path with one inside would name a different
  // file from the one checked here.
  if (path.empty() || path.find(WCH('\0')) != WString::npos) return false;
  WCHAR temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // GetTempPathW answers 0 on failure and the needed size when the buffer is too small; in neither
  // case does the buffer hold a usable folder.
  if (length == 0 || length > MAX_PATH) return false;
  const WString folder = WithoutTrailingBackslashes(WithBackslashes(WString(temp, length)));
  const WString full = WithBackslashes(path);
  const size_t slash = full.rfind(WCH('\\'));
  if (slash == WString::npos) return false;
  const WString fileName = full.substr(slash + 1);
  // Two dots are refused anywhere in the name, so "a..b.ini" fails too. A colon would name a
  // stream of a file rather than the file itself.
  if (fileName.empty() || fileName.find(WSTR("..")) != WString::npos ||
      fileName.find(WCH(':')) != WString::npos)
    return false;
  const WString parent = full.substr(0, slash);
  // An empty folder would match the parent of a path such as "\a.ini". Equal lengths are required
  // because lstrcmpiW compares by the rules of the locale, not unit by unit.
  if (folder.empty() || parent.size() != folder.size()) return false;
  return lstrcmpiW(parent.c_str(), folder.c_str()) == 0;
}

CPreservation::CPreservation() { NoteFeatureSetChange(); }

CPreservation::~CPreservation() { NoteFeatureSetChange(); }

void CPreservation::SetPrinter(HANDLE printer) { m_printer = printer; }

// The first description given stays in use until ClearLayout; a different one passed to a later
// call is ignored, and null is accepted once one is set. Returns false when there is no
// description or the layout cannot be computed.
bool CPreservation::InitializeLayout(CDeviceDescription_PlugIn* description, HANDLE printer, const char* dataType,
                                     const char* featureType, const char* featureProperty, bool write) {
  if (m_description == nullptr) {
    if (description == nullptr) return false;
    m_description = description;
    m_areaSize = 0;
  }
  SetPrinter(printer);
  const WCHAR* cacheName = GetLayoutCacheName(dataType, featureType, featureProperty);
  const DWORD identity = m_description->GetIdentityHash();

  std::vector<FeatureLayoutRecord> records;
  if (cacheName != nullptr) {
    CFeatureDataCache cache;
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data = cache.ReadCachedPrinterData(printer, cacheName, size, identity);
    DWORD areaSize = 0;
    // Records that do not belong to the description or reach outside their
    // area are not trusted: the layout is computed again (and, with the
    // write flag, the cache replaced).
    if (data && ParseCachedLayout(m_description, data.get(), size, records, areaSize)) {
      // The objects are made before the records are moved away, since the vector handed to
      // m_records is no longer there to read from. The computed path below keeps the same order.
      CreateFeatureObjects(records.data(), records.size());
      m_areaSize = areaSize;
      m_records = std::move(records);
      m_layoutFromCache = true;
      return true;
    }
  }

  m_layoutFromCache = false;
  // BuildLayout also sets m_areaSize, so this path needs no assignment of its own.
  if (!BuildLayout(m_description, dataType, featureType, featureProperty, records)) return false;
  // The cache is the plain bytes of the record array, so a change to the fields of
  // FeatureLayoutRecord changes the format of the stored data. An empty layout is not written.
  if (write && cacheName != nullptr && !records.empty()) {
    // A failed write (no right to change the printer's data) is ignored;
    // the next process computes the layout again.
    SetPrinterDataExW(printer, WSTR("PrinterDriverData"), cacheName, REG_BINARY, reinterpret_cast<LPBYTE>(records.data()),
                      static_cast<DWORD>(records.size() * sizeof(FeatureLayoutRecord)));
  }
  CreateFeatureObjects(records.data(), records.size());
  m_records = std::move(records);
  return true;
}

// Adds to the features already present and replaces none: when two records carry the same name,
// the first keeps it and the second gets no object. A record whose node has no value is passed
// over as well.
void CPreservation::CreateFeatureObjects(const FeatureLayoutRecord* records, size_t count) {
  if (records == nullptr || m_description == nullptr) return;
  for (size_t i = 0; i < count; ++i) {
    const char* name = m_description->GetValueAt(records[i].featureNode);
    if (name == nullptr || m_features.count(name) != 0) continue;
    std::unique_ptr<CFeatureOnDevmode> feature;
    if (records[i].pickOne)
      feature = std::make_unique<CFeatureOnDevmode_pickOne>(records[i], m_description);
    else
      feature = std::make_unique<CFeatureOnDevmode_any>(records[i], m_description);
    feature->SetState(kValueNotLoaded);
    auto added = m_features.emplace(name, std::move(feature)).first;
    // The index key is a view of the string held by the m_features entry, and its pointer is owned
    // there. An index entry must therefore never outlive its feature.
    m_featureIndex.emplace(std::string_view(added->first), added->second.get());
    ++m_layoutGeneration;
    NoteFeatureSetChange();
  }
}

bool CPreservation::SelectFeatures(CDeviceDescription_PlugIn* description, const char* dataType,
                                   const char* featureType, const char* featureProperty,
                                   std::vector<NodeHandle>& nodes) {
  return SelectLayoutFeatures(description, dataType, featureType, featureProperty, nodes);
}

// Starts from a blank record and stops at the first step that fails. Only the data type and the
// default option can fail; the input type, security and order steps answer true even when they
// find nothing. After a false result the record may be partly filled.
bool CPreservation::FillLayoutRecord(const NodeHandle& featureNode, FeatureLayoutRecord& record) {
  record = FeatureLayoutRecord{};
  record.featureNode = featureNode.index;
  return ReadDataType(featureNode, record) && ReadInputType(featureNode, record) &&
         ReadSecurity(featureNode, record) && ReadDefaultOption(featureNode, record) &&
         ReadDMOrder(featureNode, record);
}

bool CPreservation::ReadDataType(const NodeHandle& featureNode, FeatureLayoutRecord& record) {
  return m_description != nullptr && ReadRecordDataType(m_description, featureNode, record);
}

bool CPreservation::ReadInputType(const NodeHandle& featureNode, FeatureLayoutRecord& record) {
  if (m_description) ReadRecordInputType(m_description, featureNode, record);
  return true;
}

bool CPreservation::ReadSecurity(const NodeHandle& featureNode, FeatureLayoutRecord& record) {
  if (m_description) ReadRecordSecurity(m_description, featureNode, record);
  return true;
}

bool CPreservation::ReadDefaultOption(const NodeHandle& featureNode, FeatureLayoutRecord& record) {
  return m_description != nullptr && ReadRecordDefaultOption(m_description, featureNode, record);
}

bool CPreservation::ReadDMOrder(const NodeHandle& featureNode, FeatureLayoutRecord& record) {
  if (m_description) ReadRecordDMOrder(m_description, featureNode, record);
  return true;
}

const WCHAR* CPreservation::GetLayoutCacheName(const char* dataType, const char* featureType,
                                                  const char* featureProperty) {
  return Qvpf::GetLayoutCacheName(dataType, featureType, featureProperty);
}

// Besides filling the records, this overwrites the object's area size.
bool CPreservation::BuildLayout(CDeviceDescription_PlugIn* description, const char* dataType,
                                const char* featureType, const char* featureProperty,
                                std::vector<FeatureLayoutRecord>& records) {
  // The one layout routine every user of the layouts shares; it applies the
  // devmode category's sort itself, so that a plain store of that category
  // and the devmode store agree.
  return ComputeFeatureLayout(description, dataType, featureType, featureProperty, records, &m_areaSize);
}

// Values read under one code must not be taken for those of another, so a change of code
// invalidates the features. Favorites are invalidated even when the code stays the same, so
// setting that code again forces a fresh read.
void CPreservation::SetStorageCode(int32_t code) {
  if (code != m_storageCode || code == kStorageFavorite) InvalidateAll();
  m_storageCode = code;
}

// The index goes before the features because its keys and pointers refer to them. Pointers
// obtained from FindFeature are dead afterwards, and the next InitializeLayout must be given a
// description. Returns whether there was one to clear.
bool CPreservation::ClearLayout() {
  const bool had = m_description != nullptr;
  m_description = nullptr;
  m_featureIndex.clear();
  m_features.clear();
  ++m_layoutGeneration;
  NoteFeatureSetChange();
  m_records.clear();
  return had;
}

DWORD CPreservation::GetAreaSize() { return m_areaSize; }

// The buffer is kept by address and not copied, so it must stay alive while values are read or
// written through this object. Call it after InitializeLayout, as the size is checked against the
// layout's area size. A refused buffer leaves the earlier one in place.
bool CPreservation::SetAreaBuffer(BYTE* buffer, DWORD size) {
  if (buffer == nullptr || size < m_areaSize) return false;
  m_area.data = buffer;
  m_area.size = size;
  return true;
}

// Null selects the object's own area. An area that is given but has no data yields null; it does
// not fall back to the own area.
const FeatureArea* CPreservation::AreaOf(const FeatureArea* area) const {
  if (area != nullptr) return area->data ? area : nullptr;
  return m_area.data ? &m_area : nullptr;
}

// The state becomes modified only once the text has been written, so a refused text leaves both
// the state and the mark of its origin as they were.
HRESULT CPreservation::SetValue(const FeatureArea* area, const char* name, const char* text) {
  if (name == nullptr) return E_FAIL;
  CFeatureOnDevmode* feature = FindFeature(name);
  if (feature == nullptr) return E_FAIL;
  if (WriteFeatureValue(area, feature, text) != S_OK) return E_FAIL;
  feature->SetState(kValueModified);
  return S_OK;
}

HRESULT CPreservation::WriteFeatureValue(const FeatureArea* area, CFeatureOnDevmode* feature, const char* text) {
  if (feature == nullptr || text == nullptr) return E_FAIL;
  const FeatureArea* target = AreaOf(area);
  if (target == nullptr) return E_FAIL;
  return feature->SetValueText(*target, text) ? S_OK : E_FAIL;
}

HRESULT CPreservation::GetValue(const FeatureArea* area, const char* name, const char** text) {
  if (name == nullptr || text == nullptr) return E_FAIL;
  return GetValueOf(area, FindFeature(name), name, text);
}

// The result of the load is ignored on purpose of the flow: when the store has nothing, the bytes
// already in the field are the value. The load writes to the object's own area, whichever area the
// caller passed for reading.
HRESULT CPreservation::GetValueOf(const FeatureArea* area, CFeatureOnDevmode* feature, const char* name,
                                  const char** text) {
  if (name == nullptr || text == nullptr) return E_FAIL;
  const FeatureArea* source = AreaOf(area);
  if (source == nullptr || feature == nullptr) return E_FAIL;
  if (!feature->IsLoaded()) LoadStoredValue(m_storageCode, name, feature);
  return feature->GetValueText(*source, text) ? S_OK : E_FAIL;
}

// Returns true when the store gave a text, even if the feature then refused it; in that case the
// state is left unchanged.
bool CPreservation::LoadStoredValue(int32_t code, const char* name, CFeatureOnDevmode* feature) {
  if (name == nullptr || feature == nullptr) return false;
  // Feature names are ASCII as a rule: widened in place into the kept buffer.
  // A read that finds nothing leaves the value unloaded, so this runs again
  // at each read of it: sized once, not grown a unit at a time.
  const size_t length = std::strlen(name);
  m_loadName.resize(length);
  for (size_t i = 0; i < length; ++i) {
    // One byte outside ASCII makes the unit-by-unit copy wrong, since a UTF-8 character of two
    // bytes is a single UTF-16 unit. The whole name is then converted afresh, replacing what was
    // copied so far.
    if (static_cast<unsigned char>(name[i]) >= 0x80) {
      m_loadName = Utf8ToWide(name);
      break;
    }
    m_loadName[i] = static_cast<WCHAR>(name[i]);
  }
  m_loadText.clear();
  // ReadDefaultValue raises this flag during the read below, so it has to be cleared for each
  // value first.
  m_defaultRead = false;
  if (!ReadStoredValue(code, m_loadName, m_loadText)) return false;
  // The mark speaks for the store as a whole: once one value has come from its default, values
  // loaded later do not lift it.
  if (m_loadMark != kValueDefault) m_loadMark = kValueLoaded;
  std::string text = WideToUtf8(m_loadText);
  if (IsStoredEncoded(name, feature)) text = DecodeStoredPassword(text);
  // The state is this value's own: a default used for an earlier value
  // leaves the store's mark at 0, but a value read from its place is loaded,
  // so that re-applying the defaults never replaces a stored choice.
  if (WriteFeatureValue(nullptr, feature, text.c_str()) == S_OK)
    feature->SetState(m_defaultRead ? kValueDefault : kValueLoaded);
  return true;
}

// A feature not yet loaded is first loaded by GetValue, under the current storage code and not the
// one passed here. Values that cannot be read are skipped, and a failed write does not stop the
// rest; the store's write helpers record the first failure, which is why the record is cleared at
// the start.
void CPreservation::SaveAll(HANDLE printer, int32_t code) {
  SetPrinter(printer);
  m_saveFailure.clear();
  m_saveFailurePlace = "";
  for (const auto& [name, feature] : m_features) {
    const char* text = nullptr;
    if (GetValue(nullptr, name.c_str(), &text) != S_OK || text == nullptr) continue;
    // Copied at once, because the text of a byte string is overwritten by the next such read.
    std::string stored = text;
    if (IsStoredEncoded(name, feature.get())) stored = EncodeStoredPassword(stored);
    WriteStoredValue(code, Utf8ToWide(name), Utf8ToWide(stored));
  }
}

// Reads no value itself. It sets the printer and the code, and each value is fetched when GetValue
// first asks for it.
void CPreservation::LoadAll(HANDLE printer, int32_t code, SettingsOccasion) {
  SetPrinter(printer);
  SetStorageCode(code);
}

void CPreservation::SetOccasion(SettingsOccasion occasion) { m_occasion = occasion; }
SettingsOccasion CPreservation::GetOccasion() { return m_occasion; }

// An unknown name gives the same answer as a known feature that has not been loaded.
int32_t CPreservation::GetFeatureState(const char* name) {
  CFeatureOnDevmode* feature = name ? FindFeature(name) : nullptr;
  return feature ? feature->GetState() : kValueNotLoaded;
}

int32_t CPreservation::GetLoadMark() { return m_loadMark; }

// The type name and count are preset to one DWORD, which stands when there is no description to
// read from.
bool CPreservation::GetDataTypeInfo(const NodeHandle& featureNode, std::string& typeName, DWORD& count) {
  typeName = "DWORD";
  count = 1;
  if (m_description) ReadLayoutDataType(m_description, featureNode, typeName, count);
  return true;
}

const char* CPreservation::GetAttribute(const NodeHandle& featureNode, const char* keyword) {
  return GetCachedFeatureAttribute(m_description, featureNode, keyword);
}

void CPreservation::InvalidateAll() {
  for (auto& entry : m_features) entry.second->Invalidate();
}

// This class has no store of its own: nothing is saved, and reads find nothing, so fields keep the
// bytes they have.
bool CPreservation::WriteStoredValue(int32_t, const WString&, const WString&) { return false; }
bool CPreservation::ReadStoredValue(int32_t, const WString&, WString&) { return false; }

bool CPreservation::ReadDocPropValue(const WString& section, const WString& name,
                                     WString& value) {
  return ReadIniValue(section, name, value);
}

bool CPreservation::ReadIniValue(const WString& section, const WString& name, WString& value) {
  const WString path = DocPropFilePath();
  const DWORD fileSize = path.empty() ? 0 : GetFileSizeByName(path.c_str());
  if (fileSize != 0) {
    // A value cannot have more units than its file has bytes, so the file size bounds the buffer,
    // with one unit more for the terminator: a 300-byte file gives 301 units.
    const DWORD units = std::min(fileSize, kMaxIniValueUnits) + 1;
    std::vector<WCHAR> buffer(units, WCH('\0'));
    // Names are written in hex, which keeps characters such as "=", "[" or ";" from upsetting the
    // INI syntax.
    const WString key = WideToHex4(name);
    const DWORD got =
        GetPrivateProfileStringW(section.c_str(), key.c_str(), kIniNoData, buffer.data(), units, path.c_str());
    const WString text(buffer.data(), std::min(got, units - 1));
    // A key that exists with an empty value counts as found and ends the search; the registry is
    // not asked.
    if (text != kIniNoData) {
      CFeatureOnDevmode* feature = FindFeature(WideToUtf8(name).c_str());
      // The text of a byte string is already hex digits and is stored as it stands; other values
      // were encoded when written. WriteIniValue makes the same choice, and the two must agree.
      value = feature && feature->IsByteString() ? text : Hex4ToWide(text);
      return true;
    }
  }
  return ReadUserValueOrPrinterData(section, name, value);
}

// The user's own value wins over the printer's, and the description's default comes last.
bool CPreservation::ReadUserValueOrPrinterData(const WString& subKey, const WString& name,
                                               WString& value) {
  if (ReadPrinterUserString(m_printer, subKey, name, value)) return true;
  return ReadPrinterDataValue(subKey, name, value);
}

// Goes from the user's value straight to the default, leaving the printer data out.
bool CPreservation::ReadUserValueOrDefault(const WString& subKey, const WString& name,
                                           WString& value) {
  if (ReadPrinterUserString(m_printer, subKey, name, value)) return true;
  return ReadDefaultValue(name, value);
}

bool CPreservation::ReadPrinterDataValue(const WString& subKey, const WString& name,
                                         WString& value) {
  if (GetPrinterDataString(m_printer, subKey, name, value)) return true;
  return ReadDefaultValue(name, value);
}

// Last link of the read chains. It notes the origin twice: in the mark of the whole store and in
// the flag from which LoadStoredValue sets this one value's state. With no such feature or no
// default it returns false, and the value stays unloaded.
bool CPreservation::ReadDefaultValue(const WString& name, WString& value) {
  CFeatureOnDevmode* feature = FindFeature(WideToUtf8(name).c_str());
  if (feature == nullptr) return false;
  std::string text;
  if (!feature->GetDefaultText(text)) return false;
  value = Utf8ToWide(text);
  m_loadMark = kValueDefault;
  m_defaultRead = true;
  return true;
}

bool CPreservation::ReservedFalse() { return false; }

// Unlike the INI read, this has no fallback: without a usable file the value is written nowhere.
bool CPreservation::WriteIniValue(const WString& section, const WString& name,
                                  const WString& value) {
  const WString path = DocPropFilePath();
  if (path.empty()) {
    // Without "DocPropFileName" there is no file to write; a name the store
    // may not use loses the value, which the save must say rather than
    // report done.
    WString given;
    if (ReadCachedString(kDocPropFileName, given) && !given.empty()) NoteFailedWrite(name, kNoDocPropFile);
    return false;
  }
  CFeatureOnDevmode* feature = FindFeature(WideToUtf8(name).c_str());
  const WString key = WideToHex4(name);
  const WString stored = feature && feature->IsByteString() ? value : WideToHex4(value);
  // An empty value is passed as an empty string and not as null, which would delete the key, so
  // the later read still finds it.
  if (WritePrivateProfileStringW(section.c_str(), key.c_str(), stored.c_str(), path.c_str())) return true;
  NoteFailedWrite(name, "document-properties file");
  return false;
}

bool CPreservation::WriteUserValue(const WString& subKey, const WString& name,
                                   const WString& value) {
  if (WritePrinterUserString(m_printer, subKey, name, value)) return true;
  NoteFailedWrite(name, "per-user key");
  return false;
}

bool CPreservation::WritePrinterDataValue(const WString& subKey, const WString& name,
                                          const WString& value) {
  if (SetPrinterDataString(m_printer, subKey, name, value)) return true;
  NoteFailedWrite(name, "printer data");
  return false;
}

// Keeps the first failure of a save and ignores later ones. A non-empty name is what marks a
// failure as recorded, hence the "?" for a value without a name.
void CPreservation::NoteFailedWrite(const WString& name, const char* place) {
  if (!m_saveFailure.empty()) return;
  m_saveFailure = name.empty() ? WSTR("?") : name;
  m_saveFailurePlace = place;
}

void CPreservation::SortLayout(std::vector<FeatureLayoutRecord>&) {}

void CPreservation::AssignOffsets(DWORD& areaSize, std::vector<FeatureLayoutRecord>& records) {
  AssignLayoutOffsets(areaSize, records);
}

void CPreservation::StoreCachedString(const WString& name, const WString& value) {
  m_stringCache[name] = value;
}

// A missing name returns false and leaves the output untouched, which sets it apart from a name
// stored with an empty value.
bool CPreservation::ReadCachedString(const WString& name, WString& value) const {
  auto it = m_stringCache.find(name);
  if (it == m_stringCache.end()) return false;
  value = it->second;
  return true;
}

// The pointer stays owned by m_features and is good until ClearLayout.
CFeatureOnDevmode* CPreservation::FindFeature(const char* name) const {
  if (name == nullptr) return nullptr;
  auto it = m_featureIndex.find(std::string_view(name));
  return it == m_featureIndex.end() ? nullptr : it->second;
}

// Loading and saving both ask this, so a value is decoded exactly when it would be encoded. Adding
// a name to m_alwaysEncoded changes how values already stored under it are read.
bool CPreservation::IsStoredEncoded(const std::string& name, CFeatureOnDevmode* feature) const {
  return (feature != nullptr && feature->IsEncrypted()) || m_alwaysEncoded.count(name) != 0;
}

// An empty result stands for a name that is unset, empty or not accepted. Reads then go on to the
// registry and writes fail. The path is checked at each use, against the temporary folder of that
// moment.
WString CPreservation::DocPropFilePath() const {
  WString path;
  if (!ReadCachedString(kDocPropFileName, path) || path.empty()) return WString();
  return IsAcceptedDocPropPath(path) ? path : WString();
}

}  // namespace Qvpf
