/*
 * Moves the settings of the storage categories between a store's values in memory and the places
 * that keep them: printer data, per-user registry keys, favorites and an INI file. The stores
 * differ mainly in WriteStoredValue and ReadStoredValue, which handle one named text at a time and
 * choose the place by storage code; a code that a store does not serve gives false. The SaveAll
 * and LoadAll overrides add what has to happen around the single values, such as the portal, a
 * cache reset or the update time. A store is created for a category first and then given its
 * layout with the same category number. For the user driver settings, LoadAll must run before
 * values are read, because it decides which of two stored copies counts.
 */
#include "framework/storage/preservationstores.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/storage/userregistry.h"
#include "framework/util/printerdata.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "framework/storage/preservationnames.h"

namespace Qvpf {

namespace {

// Used in two roles: the key of category 1, and the parent of the sub-keys of categories 7 and 8,
// whose printer chain also falls back to it. A changed text would cut the stores off from values
// already saved.
constexpr const WCHAR* kDriverSettings = WSTR("DriverSettings");
constexpr const WCHAR* kUserInfo = WSTR("UserInfo");
constexpr const WCHAR* kNonDev = WSTR("NonDev");
constexpr const WCHAR* kUpdateTime = WSTR("UpdateTime");

// The favorite sub-key named by "SettingName"; false without a name. An
// empty name is refused too: it would put the values into the "Favorite"
// key itself.
bool FavoriteSubKey(const CPreservation& store, WString& subKey) {
  WString name;
  if (!store.ReadCachedString(kSettingName, name) || name.empty()) return false;
  subKey = MakeFavoriteKeyName(name);
  return true;
}

// ReadUpdateTimes takes sixteen zero bytes to mean that a copy has no update time.
bool IsAllZero(const BYTE* bytes, size_t size) {
  return std::all_of(bytes, bytes + size, [](BYTE b) { return b == 0; });
}

// The list is built on first use, so it can be asked for during static initialization of other
// code. The setter assigns into this same object, so a reference obtained earlier sees the new
// contents.
std::vector<DWORD>& LegacyModels() {
  static std::vector<DWORD> models;
  return models;
}

std::vector<std::string>& TrayPrefixes() {
  static std::vector<std::string> prefixes;
  return prefixes;
}

}  // namespace

const std::vector<DWORD>& LegacySettingsModels() { return LegacyModels(); }
const std::vector<std::string>& TrayFeaturePrefixes() { return TrayPrefixes(); }

void test::SetLegacySettingsLists(std::vector<DWORD> models, std::vector<std::string> trayPrefixes) {
  LegacyModels() = std::move(models);
  TrayPrefixes() = std::move(trayPrefixes);
}

// Models that differ only in the last hexadecimal digit share one code: "0x1A2B" and "0x1A25" both
// give 0x1A20. A number below 16 gives 0, the same result as a missing "*ModelID:".
DWORD GetModelCode(CDeviceDescription_PlugIn* description) {
  if (description == nullptr) return 0;
  NodeHandle node;
  if (description->FindNthNode(nullptr, &node, "*ModelID:", 0) != S_OK) return 0;
  const char* text = description->GetNodeValue(&node);
  if (text == nullptr) return 0;
  return ParseNumberAutoBase(text) & ~DWORD{0xF};
}

bool IsLegacySettingsModel(CDeviceDescription_PlugIn* description) {
  const DWORD code = GetModelCode(description);
  // Code 0 means that the model is unknown, so it must not match even if the list holds a 0.
  // Entries need their low four bits clear, since a code from GetModelCode has no others: an entry
  // 0x1A2B would match no model.
  if (code == 0) return false;
  const std::vector<DWORD>& models = LegacySettingsModels();
  return std::find(models.begin(), models.end(), code) != models.end();
}

// A name shorter than the prefix does not match, and an empty prefix would match every name.
bool HasTrayFeaturePrefix(const std::string& name) {
  const std::vector<std::string>& prefixes = TrayFeaturePrefixes();
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& prefix) { return name.compare(0, prefix.size(), prefix) == 0; });
}

// ---------------------------------------------------------------------------
// Category 0

void CPreservation_Devmode::SortLayout(std::vector<FeatureLayoutRecord>& records) {
  // Only the order of the records changes here. Offsets follow that order, so the sort belongs
  // before they are assigned; ParseCachedLayout accepts only values placed one after the other.
  SortDevmodeLayout(m_description, records);
}

bool CPreservation_Devmode::WriteStoredValue(int32_t code, const WString& name, const WString& text) {
  if (code != kStorageFavorite || name == kDocPropFileName || name == kPrinterPreference) return false;
  WString subKey;
  // The key depends on the store's own "SettingName" value, so that value must be in place before
  // the other values can be written to or read from a favorite.
  if (!FavoriteSubKey(*this, subKey)) return false;
  return WriteUserValue(subKey, name, text);
}

bool CPreservation_Devmode::ReadStoredValue(int32_t code, const WString& name, WString& text) {
  if (code != kStorageFavorite || name == kDocPropFileName || name == kPrinterPreference) return false;
  WString subKey;
  if (!FavoriteSubKey(*this, subKey)) return false;
  return ReadUserValueOrDefault(subKey, name, text);
}

// ---------------------------------------------------------------------------
// Category 1

CPreservation_PrinterData_PS::CPreservation_PrinterData_PS() : m_portal(std::make_unique<CDevicePortal>()) {
  // The account passwords are stored and published only in their encoded
  // form, also when the description forgets to mark them "Encrypt".
  m_alwaysEncoded = {"JobOwnerNamePassword_Admin", "BillingIDPassword_Admin"};
}

CPreservation_PrinterData_PS::~CPreservation_PrinterData_PS() = default;

void CPreservation_PrinterData_PS::SaveAll(HANDLE printer, int32_t code) {
  CPreservation::SaveAll(printer, code);
  // The portal is saved after the base class because WriteStoredValue hands it the values as they
  // are written; saved earlier, it would miss those of the current pass.
  if (code == kStoragePrinterData && !m_portal->Save(printer)) NoteFailedWrite(WSTR("OEMJobAccountInfo"), "printer data");
}

void CPreservation_PrinterData_PS::LoadAll(HANDLE printer, int32_t code, SettingsOccasion occasion) {
  // Loaded before the values, because ReadStoredValue lets a text held by the portal take the
  // place of the one in printer data.
  if (code == kStoragePrinterData) m_portal->Load(printer);
  CPreservation::LoadAll(printer, code, occasion);
}

bool CPreservation_PrinterData_PS::WriteStoredValue(int32_t code, const WString& name,
                                                    const WString& text) {
  if (code != kStoragePrinterData) return false;
  const bool written = WritePrinterDataValue(kDriverSettings, name, text);
  // The portal gets the text even when the printer-data write failed. The result reports printer
  // data alone; a failure of the portal is noted in SaveAll.
  m_portal->SetValue(name, text);
  return written;
}

bool CPreservation_PrinterData_PS::ReadStoredValue(int32_t code, const WString& name, WString& text) {
  if (code != kStoragePrinterData) return false;
  const bool read = ReadPrinterDataValue(kDriverSettings, name, text);
  WString held;
  // The portal's text wins over the one just read, while the result remains that of the
  // printer-data read.
  if (m_portal->GetValue(name, held)) text = held;
  return read;
}

// ---------------------------------------------------------------------------
// Category 2

bool CPreservation_UserInfo_DocProp::WriteStoredValue(int32_t code, const WString& name,
                                                      const WString& text) {
  if (code == kStoragePrinterData) return WritePrinterDataValue(kUserInfo, name, text);
  if (code == kStorageUserKey) return WriteUserValue(kUserInfo, name, text);
  return false;
}

bool CPreservation_UserInfo_DocProp::ReadStoredValue(int32_t code, const WString& name,
                                                     WString& text) {
  if (code != kStoragePrinterData && code != kStorageUserKey) return false;
  if (name == WSTR("MailNotify") && IsLegacySettingsModel(m_description)) {
    // Older models kept this setting with the "NonDev" values.
    if (code == kStorageUserKey) {
      // Per-user places come before printer data, and at each level "UserInfo" comes before
      // "NonDev". For the user key the order is therefore user "UserInfo", user "NonDev", printer
      // "UserInfo", printer "NonDev", default; for the printer-data code it starts at the third
      // step.
      if (ReadPrinterUserString(m_printer, kUserInfo, name, text)) return true;
      if (ReadPrinterUserString(m_printer, kNonDev, name, text)) return true;
    }
    if (GetPrinterDataString(m_printer, kUserInfo, name, text)) return true;
    if (GetPrinterDataString(m_printer, kNonDev, name, text)) return true;
    return ReadDefaultValue(name, text);
  }
  if (code == kStoragePrinterData) return ReadPrinterDataValue(kUserInfo, name, text);
  return ReadUserValueOrPrinterData(kUserInfo, name, text);
}

// ---------------------------------------------------------------------------
// Categories 3 and 4

bool CPreservation_UserInfo_UserOnly::WriteStoredValue(int32_t code, const WString& name,
                                                       const WString& text) {
  return code == kStorageUserKey && WriteUserValue(kUserInfo, name, text);
}

bool CPreservation_UserInfo_UserOnly::ReadStoredValue(int32_t code, const WString& name,
                                                      WString& text) {
  return code == kStorageUserKey && ReadUserValueOrDefault(kUserInfo, name, text);
}

// ---------------------------------------------------------------------------
// Category 5

void CPreservation_NonDev::LoadAll(HANDLE printer, int32_t code, SettingsOccasion occasion) {
  // The cached per-user values belong to the previous load, perhaps of another printer. They are
  // dropped before the base class loads, so that the next read that needs them fetches them again.
  m_userValues.clear();
  m_userValuesLoaded = false;
  if (occasion == 6) {
    // The transfer through the document-properties file reloads every value.
    InvalidateAll();
    m_loadMark = kValueNotLoaded;
  }
  CPreservation::LoadAll(printer, code, occasion);
}

bool CPreservation_NonDev::WriteStoredValue(int32_t code, const WString& name, const WString& text) {
  switch (code) {
    case kStoragePrinterData:
      return WritePrinterDataValue(kNonDev, name, text);
    case kStorageUserKey:
      return WriteUserValue(kNonDev, name, text);
    case kStorageFavorite: {
      WString subKey;
      return FavoriteSubKey(*this, subKey) && WriteUserValue(subKey, name, text);
    }
    case kStorageDocPropFile:
      return WriteIniValue(kNonDev, name, text);
    default:
      return false;
  }
}

bool CPreservation_NonDev::ReadStoredValue(int32_t code, const WString& name, WString& text) {
  switch (code) {
    case kStoragePrinterData:
      return ReadPrinterDataValue(kNonDev, name, text);
    case kStorageUserKey:
      return ReadUserValueOrPrinterData(kNonDev, name, text);
    case kStorageFavorite: {
      WString subKey;
      return FavoriteSubKey(*this, subKey) && ReadUserValueOrDefault(subKey, name, text);
    }
    case kStorageDocPropFile:
      return ReadIniValue(kNonDev, name, text);
    default:
      return false;
  }
}

// The sub-key argument is ignored: both the cache and the fallback use "NonDev". The comparison is
// exact, so "true" or a missing preference leads straight to printer data. With "True", a name
// absent from the per-user values still falls back to printer data.
bool CPreservation_NonDev::ReadUserValueOrPrinterData(const WString&, const WString& name,
                                                      WString& value) {
  WString preference;
  if (ReadCachedString(kPrinterPreference, preference) && preference == WSTR("True")) {
    if (!m_userValuesLoaded) LoadUserValues();
    auto it = m_userValues.find(name);
    if (it != m_userValues.end()) {
      value = it->second;
      return true;
    }
  }
  return ReadPrinterDataValue(kNonDev, name, value);
}

bool CPreservation_NonDev::LoadUserValues() {
  // Set before the read so that a failure is not repeated for every name. The map then stays
  // empty, and all names fall back to printer data until LoadAll clears the flag.
  m_userValuesLoaded = true;
  m_userValues.clear();
  WString path;
  if (!GetPrinterUserKeyPath(m_printer, path)) return false;
  CCurrentUserRegAccess key(path + WSTR("\\") + kNonDev);
  return key.ReadAllValues(m_userValues);
}

// ---------------------------------------------------------------------------
// Category 6

bool CPreservation_Temp::WriteStoredValue(int32_t code, const WString&, const WString&) {
  // Nothing is written anywhere; for the printer-data code the value is simply reported as stored.
  return code == kStoragePrinterData;
}

bool CPreservation_Temp::ReadStoredValue(int32_t code, const WString& name, WString& text) {
  return code == kStorageNowhere && ReadDefaultValue(name, text);
}

// ---------------------------------------------------------------------------
// Categories 7 and 8

CPreservation_UserDriverSettings::CPreservation_UserDriverSettings(bool deviceOptions)
    : m_deviceOptions(deviceOptions),
      m_subKey(WString(kDriverSettings) + (deviceOptions ? WSTR("\\DeviceOptions") : WSTR("\\DeviceCommunication"))) {}

// Only S_OK stamps the new time; any other result, including another success code, keeps the old
// one. The stamp is in UTC and reaches storage with the next SaveAll that writes the update time.
HRESULT CPreservation_UserDriverSettings::SetValue(const FeatureArea* area, const char* name, const char* text) {
  const HRESULT hr = CPreservation::SetValue(area, name, text);
  if (hr == S_OK) GetSystemTime(&m_updateTime);
  return hr;
}

bool CPreservation_UserDriverSettings::WriteStoredValue(int32_t code, const WString& name,
                                                        const WString& text) {
  if (code != kStorageUserDriverSettings) return false;
  if (m_occasion == 0 && m_printerCopyArmed) {
    // Without the right to change the printer's data the rest of the save
    // writes only the per-user copies: a printer copy that fails is no
    // failure of the save.
    const WString failure = m_saveFailure;
    const char* place = m_saveFailurePlace;
    if (!WritePrinterDataValue(m_subKey, name, text)) {
      // Stays off for the remaining values and for the update time: if the first of ten values
      // fails, the other nine are not tried in printer data. SaveAll turns it on again for a
      // different printer handle.
      m_printerCopyArmed = false;
      m_saveFailure = failure;
      m_saveFailurePlace = place;
    }
  }
  // The per-user write alone decides the result, whatever happened to the printer copy.
  return WriteUserValue(m_subKey, name, text);
}

void CPreservation_UserDriverSettings::SaveAll(HANDLE printer, int32_t code) {
  // The handle must be compared before the base class is called, while m_printer still holds the
  // earlier printer.
  if (printer != m_printer) m_printerCopyArmed = true;
  CPreservation::SaveAll(printer, code);
  // The time follows the values it describes, and a store without features leaves no time behind.
  if (!m_features.empty() && code == kStorageUserDriverSettings) WriteUpdateTime();
}

void CPreservation_UserDriverSettings::WriteUpdateTime() {
  std::vector<BYTE> bytes(sizeof(SYSTEMTIME));
  std::memcpy(bytes.data(), &m_updateTime, sizeof(SYSTEMTIME));
  // A printer copy that was skipped must keep its old time. With the new time, both copies would
  // be equal, and ReadUpdateTimes would then choose the printer copy with its outdated values. A
  // failure here is not noted, unlike one of the per-user copy.
  if (m_occasion == 0 && m_printerCopyArmed) SetPrinterDataBinary(m_printer, m_subKey, kUpdateTime, bytes);
  if (!WritePrinterUserBinary(m_printer, m_subKey, kUpdateTime, bytes)) NoteFailedWrite(kUpdateTime, "per-user key");
}

// The base class's LoadAll is not called; this sets the printer and code and decides which copy is
// newer, which ReadStoredValue relies on. SetPrinter must come first, because ReadUpdateTimes
// reads through m_printer.
void CPreservation_UserDriverSettings::LoadAll(HANDLE printer, int32_t code, SettingsOccasion) {
  SetPrinter(printer);
  SetStorageCode(code);
  ReadUpdateTimes();
}

void CPreservation_UserDriverSettings::ReadUpdateTimes() {
  static_assert(sizeof(SYSTEMTIME) == 16);
  BYTE printerCopy[16] = {};
  BYTE userCopy[16] = {};
  std::vector<BYTE> stored;
  // A value longer than 16 bytes is not copied, so the buffer stays zero and counts as having no
  // time. A shorter one is padded with zeros.
  if (GetPrinterDataBinary(m_printer, m_subKey, kUpdateTime, stored) && stored.size() <= sizeof(printerCopy))
    std::memcpy(printerCopy, stored.data(), stored.size());
  WString path;
  if (GetPrinterUserKeyPath(m_printer, path)) {
    CCurrentUserRegAccess key(path + WSTR("\\") + m_subKey);
    DWORD size = sizeof(userCopy);
    // A failed read may leave part of the buffer filled, so it is cleared to count as missing.
    if (!key.ReadBinary(kUpdateTime, userCopy, size) || size > sizeof(userCopy))
      std::memset(userCopy, 0, sizeof(userCopy));
  }

  bool userChosen = false;
  // A missing user time chooses the printer copy, even when both are missing. Only a user time
  // without a printer time, or a later one, chooses the user copy.
  if (IsAllZero(userCopy, sizeof(userCopy))) {
    userChosen = false;
  } else if (IsAllZero(printerCopy, sizeof(printerCopy))) {
    userChosen = true;
  } else {
    SYSTEMTIME userTime;
    SYSTEMTIME printerTime;
    std::memcpy(&userTime, userCopy, sizeof(userTime));
    std::memcpy(&printerTime, printerCopy, sizeof(printerTime));
    // The times are compared as FILETIME, a single count that grows with time; the bytes of a
    // SYSTEMTIME do not sort by date. A user time of 10:05 against a printer time of 10:00 on the
    // same day chooses the user copy.
    FILETIME userFile{};
    FILETIME printerFile{};
    const bool userValid = SystemTimeToFileTime(&userTime, &userFile) != FALSE;
    const bool printerValid = SystemTimeToFileTime(&printerTime, &printerFile) != FALSE;
    // A copy whose time is no valid date loses; equal times choose the
    // printer copy.
    if (userValid && printerValid)
      userChosen = CompareFileTime(&userFile, &printerFile) > 0;
    else
      userChosen = userValid && !printerValid;
  }
  m_userNewer = userChosen;
  // The chosen time is kept so that a save without any successful SetValue writes it back
  // unchanged instead of making the settings look newer.
  std::memcpy(&m_updateTime, userChosen ? userCopy : printerCopy, sizeof(m_updateTime));
}

// An empty text counts as missing in both printer places, so the search goes on to the next one.
bool CPreservation_UserDriverSettings::ReadPrinterChain(const WString& name, WString& text) {
  WString value;
  if (GetPrinterDataString(m_printer, m_subKey, name, value) && !value.empty()) {
    text = value;
    return true;
  }
  const bool renumber = HasTrayFeaturePrefix(WideToUtf8(name)) && IsLegacySettingsModel(m_description);
  const WString oldName = renumber ? ApplyTrayComposition(name) : name;
  if (GetPrinterDataString(m_printer, kDriverSettings, oldName, value) && !value.empty()) {
    text = value;
    return true;
  }
  return ReadDefaultValue(name, text);
}

bool CPreservation_UserDriverSettings::ReadStoredValue(int32_t code, const WString& name,
                                                       WString& text) {
  if (code != kStorageUserDriverSettings) return false;
  WString printerValue;
  const bool printerFound = ReadPrinterChain(name, printerValue);
  WString userValue;
  // The user value wins when its copy is newer, or when the printer chain gives nothing. That
  // chain ends with the default, so an older user value loses even to a default. If the newer user
  // copy lacks this name, the printer chain's text is used.
  if (ReadPrinterUserString(m_printer, m_subKey, name, userValue) && (m_userNewer || !printerFound)) {
    text = userValue;
    return true;
  }
  if (!printerFound) return false;
  text = printerValue;
  return true;
}

WString CPreservation_UserDriverSettings::ApplyTrayComposition(const WString& name) {
  const size_t digit = name.find_first_of(WSTR("0123456789"));
  // This return also ends a possible recursion: the "TrayComposition" lookup below passes through
  // ReadPrinterChain, which may call this method again if a tray prefix matches that name, and the
  // name has no digit.
  if (digit == WString::npos) return name;
  uint64_t number = 0;
  for (size_t i = digit; i < name.size() && name[i] >= WCH('0') && name[i] <= WCH('9'); ++i) {
    number = number * 10 + static_cast<uint64_t>(name[i] - WCH('0'));
    // The cap keeps a long run of digits from overflowing: ten times the cap plus 9 still fits in
    // 64 bits.
    if (number > 0xFFFFFFFFull) number = 0xFFFFFFFFull;
  }
  WString composition;
  if (ReadStoredValue(kStorageUserDriverSettings, WSTR("TrayComposition"), composition)) {
    if (composition == WSTR("4TrayHC")) {
      static constexpr uint64_t kMap[] = {1, 1, 2, 5, 6};
      // The test keeps the index within the five entries. Tray 0 becomes 1, tray 3 becomes 5, tray
      // 4 becomes 6, and a number outside the table moves up by one, so 7 becomes 8.
      number = number < 5 ? kMap[number] : number + 1;
    } else {
      // Any other composition text leaves 1 to 4 as they are and moves higher numbers up by one: 3
      // stays 3, 5 becomes 6. If no composition can be read, the number is not remapped at all.
      number = number == 0 ? 1 : (number < 5 ? number : number + 1);
    }
  }
  // The number replaces everything from the first digit on, so text after the digits is not
  // carried over and leading zeros disappear.
  return name.substr(0, digit) + Utf8ToWide(std::to_string(number));
}

// ---------------------------------------------------------------------------

std::unique_ptr<CPreservation> CreateCategoryStore(int32_t category) {
  // The user-info store shared by categories 3 and 4 is not told which one it serves. The caller
  // must pass the same category to InitializeCategoryLayout, which makes no check that store and
  // category fit together.
  switch (category) {
    case kCategoryDevmode:
      return std::make_unique<CPreservation_Devmode>();
    case kCategoryPrinterData:
      return std::make_unique<CPreservation_PrinterData_PS>();
    case kCategoryDocProperty:
      return std::make_unique<CPreservation_UserInfo_DocProp>();
    case kCategoryPrinterProperty:
    case kCategoryPopUp:
      return std::make_unique<CPreservation_UserInfo_UserOnly>();
    case kCategoryNonDev:
      return std::make_unique<CPreservation_NonDev>();
    case kCategoryTemporary:
      return std::make_unique<CPreservation_Temp>();
    case kCategoryDeviceOptions:
      return std::make_unique<CPreservation_UserDriverSettings>(true);
    case kCategoryDeviceCommunication:
      return std::make_unique<CPreservation_UserDriverSettings>(false);
    default:
      return nullptr;
  }
}

bool InitializeCategoryLayout(CPreservation& store, CDeviceDescription_PlugIn* description, HANDLE printer,
                              int32_t category, bool write) {
  const CategoryDescriptor* row = GetCategoryDescriptor(category);
  // A category outside 0..8 is refused before the store is touched.
  if (row == nullptr) return false;
  return store.InitializeLayout(description, printer, row->dataType, row->featureType, row->featureProperty, write);
}

}  // namespace Qvpf
