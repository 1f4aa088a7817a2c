#include "ui/favorites/uicmd_favorite.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

#include "framework/datamgr/idatamgr.h"
#include "framework/description/devicedescription.h"
#include "framework/storage/userregistry.h"
#include "framework/util/critsec.h"
#include "framework/util/storedpassword.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

constexpr char kDefaultList[] = "FavoriteDefaultList";
constexpr WCHAR kDriverVersion[] = WSTR("DriverVersion");
constexpr WCHAR kOrder[] = WSTR("Order");
constexpr WCHAR kComment[] = WSTR("Comment");

// The stored features of each description: stores over the same
// description share one list.
CDescriptionLists& StoredFeatureKeys() {
  static CDescriptionLists keys;
  return keys;
}

WString LowerHex(WString text) {
  for (auto& c : text)
    if (c >= WCH('A') && c <= WCH('F')) c = static_cast<WCHAR>(c - WCH('A') + WCH('a'));
  return text;
}

WString DecimalText(size_t value) { return Utf8ToWide(std::to_string(value)); }

// Whether a value exists under the key (any type).
bool ValueExists(const WString& keyPath, const WString& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  const LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, nullptr);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

}  // namespace

CUICmd_Favorite::CUICmd_Favorite(IDataMgr* dataMgr) : CUICmd_DefaultBase(dataMgr, kSheetDocumentProperties) {
  HANDLE printer = dataMgr ? dataMgr->GetPrinterHandle() : nullptr;
  m_keyPath = printer ? GetKeyName(printer) : WString();
  // Only read here: a listing, a sheet opened and cancelled, an export must
  // leave the store as they found it.
  WString version;
  m_current = !m_keyPath.empty() && CCurrentUserRegAccess(m_keyPath).ReadString(kDriverVersion, version) &&
              version == kFavoriteStoreVersion;
  m_storedKeys = &StoredFeatureKeys().Get(DescriptionIdentity(), [this](std::vector<std::string>& list) {
    SelectFeatures(list);
  });
}

WString CUICmd_Favorite::GetKeyName(HANDLE printer) { return GetFavoriteKeyPath(printer); }

bool CUICmd_Favorite::SubKeyPath(const WString& name, WString& path) const {
  // An empty name would put the favorite's values into the "Favorite" key
  // itself, a longer one cannot be a key name.
  if (m_keyPath.empty() || name.empty() || name.size() > kMaxFavoriteNameUnits) return false;
  path = m_keyPath + WSTR("\\") + WideToHex4(name);
  return true;
}

std::vector<std::pair<WString, WString>> CUICmd_Favorite::FavoriteSubKeys() {
  std::vector<std::pair<WString, WString>> result;
  std::vector<WString> keys;
  if (m_keyPath.empty() || !CCurrentUserRegAccess(m_keyPath).EnumSubKeys(keys)) return result;
  for (const WString& hex : keys) {
    // Only a name that decodes whole is a favorite's.
    WString name = Hex4ToWide(hex);
    if (name.empty() || WideToHex4(name) != LowerHex(hex)) continue;
    result.emplace_back(hex, std::move(name));
  }
  return result;
}

bool CUICmd_Favorite::IsStored(const WString& name) {
  WString path;
  if (!SubKeyPath(name, path)) return false;
  // A store not yet made current holds its built-ins as it will once written.
  return CCurrentUserRegAccess(path).KeyExists() || (!m_current && IsBuiltIn(name));
}

std::vector<WString> CUICmd_Favorite::ReadStoredNames() {
  const auto keys = FavoriteSubKeys();
  std::vector<WString> slots(keys.size());
  std::vector<WString> unplaced;
  for (const auto& [hex, name] : keys) {
    const WString path = m_keyPath + WSTR("\\") + hex;
    // The PostScript named settings write a favorite's values and no place.
    if (!ValueExists(path, kOrder)) {
      unplaced.push_back(name);
      continue;
    }
    WString text;
    DWORD position = 0;
    if (CCurrentUserRegAccess(path).ReadString(kOrder, text)) position = ParseNumberAutoBase(WideToUtf8(text));
    // A store edited by hand: a place outside the list is left out; of two
    // favorites with one place, the later one in the key's order has it.
    if (position >= slots.size()) continue;
    slots[position] = name;
  }
  std::erase_if(slots, [](const WString& s) { return s.empty(); });
  slots.insert(slots.end(), unplaced.begin(), unplaced.end());
  return slots;
}

std::vector<WString> CUICmd_Favorite::ReadNames() { return m_current ? ReadStoredNames() : UpgradedNames(); }

std::vector<WString> CUICmd_Favorite::UpgradedNames() {
  std::vector<WString> names = ReadStoredNames();
  const std::vector<WString> builtIns = GetBuiltInNames();
  const auto isStored = [&names](const WString& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::vector<WString> missing;
  for (const WString& builtIn : builtIns)
    if (!isStored(builtIn)) missing.push_back(builtIn);
  // A store that the named settings began holds no built-in yet: they lead
  // the list as in a store made by its first writer; an older store keeps
  // its own order and gains the missing ones at the end.
  const bool begun = missing.size() == builtIns.size();
  names.insert(begun ? names.begin() : names.end(), missing.begin(), missing.end());
  return names;
}

bool CUICmd_Favorite::EnsureStore() {
  if (m_current) return true;
  if (m_keyPath.empty()) return false;
  const bool made =
      CCurrentUserRegAccess(m_keyPath).KeyExists() ? OpenStore(m_keyPath) : CreateStore(m_keyPath);
  m_current = made;
  return made;
}

size_t CUICmd_Favorite::GetCount() { return FavoriteSubKeys().size(); }

const std::vector<CUICmd_Favorite::BuiltIn>& CUICmd_Favorite::BuiltIns() {
  if (m_builtInsRead) return m_builtIns;
  m_builtInsRead = true;
  IDataMgr* data = GetDataMgr();
  if (data == nullptr) return m_builtIns;
  std::vector<std::string> options;
  if (data->GetOptionNames(kDefaultList, options, 0) < 0) return m_builtIns;
  IDeviceModelMgr* manager = data->GetDeviceModelMgr();
  const bool customized = manager != nullptr && manager->IsCustomizedDriver();
  for (const std::string& option : options) {
    if (customized && option != "Standard" && option != "Previous") continue;
    WString display;
    if (!data->GetOptionDisplayNameString(kDefaultList, option, display) || display.empty()) continue;
    m_builtIns.push_back({option, display});
  }
  return m_builtIns;
}

std::vector<WString> CUICmd_Favorite::GetBuiltInNames() {
  std::vector<WString> names;
  for (const BuiltIn& b : BuiltIns()) names.push_back(b.displayName);
  return names;
}

bool CUICmd_Favorite::IsBuiltIn(const WString& name) {
  const auto& list = BuiltIns();
  return std::any_of(list.begin(), list.end(), [&name](const BuiltIn& b) { return b.displayName == name; });
}

WString CUICmd_Favorite::GetPreviousName() {
  for (const BuiltIn& b : BuiltIns())
    if (b.option == "Previous") return b.displayName;
  return WString();
}

bool CUICmd_Favorite::FindBuiltInOption(const WString& displayName, std::string& option) {
  for (const BuiltIn& b : BuiltIns()) {
    if (b.displayName == displayName) {
      option = b.option;
      return true;
    }
  }
  return false;
}

bool CUICmd_Favorite::HoldsOwnValues(const WString& name) {
  return !IsBuiltIn(name) || name == GetPreviousName();
}

bool CUICmd_Favorite::AdmitsValues(const WString& name) { return IsStored(name) && HoldsOwnValues(name); }

bool CUICmd_Favorite::HasComment(const WString& name) {
  WString path, text;
  return SubKeyPath(name, path) && CCurrentUserRegAccess(path).ReadString(kComment, text);
}

std::vector<WString> CUICmd_Favorite::GetUserNames() {
  std::vector<WString> names = ReadNames();
  std::erase_if(names, [this](const WString& n) { return !HasComment(n); });
  return names;
}

bool CUICmd_Favorite::WriteOrder(const std::vector<WString>& names) {
  if (names.size() != ReadNames().size() || !EnsureStore()) return false;
  for (const auto& name : names)
    if (!IsStored(name)) return false;
  return Renumber(names);
}

bool CUICmd_Favorite::Renumber(const std::vector<WString>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    WString path;
    if (!SubKeyPath(names[i], path) || !CCurrentUserRegAccess(path).WriteString(kOrder, DecimalText(i)))
      return false;
  }
  return true;
}

bool CUICmd_Favorite::AppendFavorite(const WString& name) {
  WString path;
  if (!SubKeyPath(name, path) || IsStored(name) || !EnsureStore()) return false;
  return CCurrentUserRegAccess(path).WriteString(kOrder, DecimalText(GetCount()));
}

bool CUICmd_Favorite::DeleteFavorite(const WString& name) {
  if (IsBuiltIn(name) || !IsStored(name) || !EnsureStore()) return false;
  const std::vector<WString> names = ReadNames();
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return false;
  if (!CCurrentUserRegAccess(m_keyPath).DeleteSubKey(WideToHex4(name))) return false;
  for (size_t i = static_cast<size_t>(found - names.begin()) + 1; i < names.size(); ++i) {
    WString path;
    if (!SubKeyPath(names[i], path) || !CCurrentUserRegAccess(path).WriteString(kOrder, DecimalText(i - 1)))
      return false;
  }
  return true;
}

bool CUICmd_Favorite::RenameFavorite(const WString& oldName, const WString& newName) {
  WString oldPath, newPath;
  if (!SubKeyPath(oldName, oldPath) || !SubKeyPath(newName, newPath)) return false;
  if (!IsStored(oldName) || IsBuiltIn(oldName) || IsStored(newName) || !EnsureStore()) return false;
  CCurrentUserRegAccess from(oldPath), to(newPath);
  CCurrentUserRegAccess store(m_keyPath);
  const WString newHex = WideToHex4(newName);
  std::vector<WString> values;
  if (!from.EnumValueNames(values)) return false;
  for (const WString& value : values) {
    WString text;
    // A value that is not text is no part of a favorite.
    if (value.empty() || !from.ReadString(value, text)) continue;
    if (!to.WriteString(value, text)) {
      store.DeleteSubKey(newHex);
      return false;
    }
  }
  // Every value "Order" included: an old favorite without values still
  // needs its new key.
  if (values.empty() && !to.WriteString(kOrder, DecimalText(0))) return false;
  if (!store.DeleteSubKey(WideToHex4(oldName))) {
    store.DeleteSubKey(newHex);
    return false;
  }
  return true;
}

bool CUICmd_Favorite::ClearValues(const WString& name) {
  WString path;
  if (!AdmitsValues(name) || !SubKeyPath(name, path) || !EnsureStore()) return false;
  std::vector<std::string> features;
  if (!GetStoredFeatures(name, features)) return false;
  CCurrentUserRegAccess access(path);
  bool all = true;
  for (const std::string& feature : features) all = access.DeleteValue(Utf8ToWide(feature)) && all;
  return all;
}

bool CUICmd_Favorite::IsStoreValueName(const std::string& feature) {
  for (const char* own : {"Order", "Comment", "DriverVersion"}) {
    const std::string_view name(own);
    if (feature.size() == name.size() &&
        std::equal(feature.begin(), feature.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
  }
  return false;
}

bool CUICmd_Favorite::WritePaperSizeValue(const WString& name, const std::string& feature,
                                          const WString& value) {
  WString path;
  const WString valueName = Utf8ToWide(feature);
  if (valueName.empty() || IsStoreValueName(feature) || !AdmitsValues(name) || !SubKeyPath(name, path) ||
      !EnsureStore())
    return false;
  WString formType;
  if (GetDataMgr()->GetOptionWide("SelectedFormType", formType) < 0) formType.clear();
  CCurrentUserRegAccess access(path);
  // All three or the favorite's paper is not what it says.
  return access.WriteString(valueName, value) && access.WriteString(WSTR("SelectedFormName"), value) &&
         access.WriteString(WSTR("SelectedFormType"), formType);
}

bool CUICmd_Favorite::IsEncrypted(const std::string& feature) {
  std::string security;
  return FirstFeatureAttribute(feature, "*Security:", security) && security == "Encrypt";
}

bool CUICmd_Favorite::WriteValue(const WString& name, const std::string& feature,
                                 const WString& value) {
  WString path;
  const WString valueName = Utf8ToWide(feature);
  // An empty value name is the key's default value, no feature's; the
  // store's own names are no feature's either.
  if (valueName.empty() || IsStoreValueName(feature) || !AdmitsValues(name) || !SubKeyPath(name, path) ||
      !EnsureStore())
    return false;
  CCurrentUserRegAccess access(path);
  if (IsDefaultValue(feature, value)) {
    if (!ValueExists(path, valueName)) return true;
    return access.DeleteValue(valueName);
  }
  if (!IsEncrypted(feature)) return access.WriteString(valueName, value);
  // The scrambled form is the one stored favorites and favorites files carry
  // between computers; its key is the installation's scramble key setting.
  const std::string stored = EncodeStoredPassword(WideToUtf8(value));
  if (stored.empty()) return false;
  return access.WriteString(valueName, Utf8ToWide(stored));
}

bool CUICmd_Favorite::DeleteStoredValue(const WString& name, const std::string& feature) {
  WString path;
  const WString valueName = Utf8ToWide(feature);
  return !valueName.empty() && !IsStoreValueName(feature) && SubKeyPath(name, path) && EnsureStore() &&
         CCurrentUserRegAccess(path).DeleteValue(valueName);
}

bool CUICmd_Favorite::ReadValue(const WString& name, const std::string& feature, WString& value,
                                bool& fromDefault) {
  return ValueReader(*this, name).Read(feature, value, fromDefault);
}

CUICmd_Favorite::ValueReader::ValueReader(CUICmd_Favorite& store, const WString& name)
    : m_store(store), m_name(name) {
  WString path;
  if (!store.SubKeyPath(name, path)) return;
  HKEY key = nullptr;
  const bool opened = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
  // A built-in of a store not yet written answers from the description.
  m_stored = opened || store.IsStored(name);
  m_ownValues = opened && store.HoldsOwnValues(name);
  if (m_ownValues)
    m_key = key;
  else if (opened)
    RegCloseKey(key);
}

CUICmd_Favorite::ValueReader::~ValueReader() {
  if (m_key != nullptr) RegCloseKey(m_key);
}

bool CUICmd_Favorite::ValueReader::Read(const std::string& feature, WString& value, bool& fromDefault) {
  fromDefault = true;
  bool found = false;
  if (m_ownValues) {
    const WString valueName = Utf8ToWide(feature);
    WString text;
    found = !valueName.empty() && ReadKeyString(m_key, valueName, text);
    if (found) {
      if (m_store.IsEncrypted(feature) && !text.empty()) {
        // The rule of every stored secret: a stored form that is not Base64
        // or does not decode is dropped, never applied as the secret.
        std::string plain;
        const StoredSecret read = ReadStoredSecret(WideToUtf8(text), 0, plain);
        if (read != StoredSecret::kTaken) {
          NoteDroppedSecret(feature, read, "a stored favorite");
          m_store.m_droppedValues.emplace_back(feature, StoredSecretProblem(read));
          value = m_store.GetDefaultValue(feature);
          return false;
        }
        text = Utf8ToWide(plain);
      }
      value = text;
    }
  } else if (m_stored) {
    std::string option;
    std::vector<std::string> values;
    if (m_store.FindBuiltInOption(m_name, option) &&
        m_store.GetDataMgr()->GetOptionAttributeList(kDefaultList, option, "*" + feature + ":", values) >= 0 &&
        !values.empty()) {
      value = Utf8ToWide(values.front());
      found = true;
    }
  }
  if (!found) {
    value = m_store.GetDefaultValue(feature);
    return false;
  }
  fromDefault = false;
  return true;
}

bool CUICmd_Favorite::WriteComment(const WString& name, const WString& text) {
  WString path;
  if (!IsStored(name) || IsBuiltIn(name) || !SubKeyPath(name, path) || !EnsureStore()) return false;
  return CCurrentUserRegAccess(path).WriteString(kComment, text);
}

bool CUICmd_Favorite::ReadComment(const WString& name, WString& text) {
  if (!IsStored(name)) return false;
  if (IsBuiltIn(name)) {
    std::string option;
    std::vector<std::string> values;
    if (!FindBuiltInOption(name, option) ||
        GetDataMgr()->GetOptionAttributeList(kDefaultList, option, "*Comment:", values) < 0 || values.empty())
      return false;
    text = Utf8ToWide(values.front());
    return true;
  }
  WString path;
  return SubKeyPath(name, path) && CCurrentUserRegAccess(path).ReadString(kComment, text);
}

const std::vector<std::string>& CUICmd_Favorite::GetStoredFeatureKeys() {
  static const std::vector<std::string> none;
  return m_storedKeys ? *m_storedKeys : none;
}

bool CUICmd_Favorite::GetStoredFeatures(const WString& name, std::vector<std::string>& features) {
  if (!IsStored(name)) return false;
  features.clear();
  const std::vector<std::string>& keys = GetStoredFeatureKeys();
  if (HoldsOwnValues(name)) {
    WString path;
    std::vector<WString> values;
    if (!SubKeyPath(name, path)) return false;
    // "Previous" of a store not yet written holds nothing yet.
    if (!CCurrentUserRegAccess(path).EnumValueNames(values)) return !CCurrentUserRegAccess(path).KeyExists();
    for (const WString& value : values) {
      const std::string feature = WideToUtf8(value);
      if (Contains(keys, feature)) features.push_back(feature);
    }
    return true;
  }
  std::string option;
  if (!FindBuiltInOption(name, option)) return true;
  for (const std::string& key : keys) {
    std::vector<std::string> values;
    if (GetDataMgr()->GetOptionAttributeList(kDefaultList, option, "*" + key + ":", values) >= 0)
      features.push_back(key);
  }
  return true;
}

WString CUICmd_Favorite::GetDefaultValue(const std::string& feature) {
  IDataMgr* data = GetDataMgr();
  if (data == nullptr) return WString();
  // The watermark font is held as the hexadecimal text of its LOGFONT, as
  // long as its text field holds (one digit short of the whole), and the
  // device model's font feature answers the default as the LOGFONT's bytes:
  // read as a text they end at the first zero byte and never equal the
  // current value.
  if (feature == "wmLogfont") {
    DWORD type = 0, size = 0;
    const BYTE* bytes = nullptr;
    if (data->GetFeatureAttribute(feature.c_str(), "DefaultOption", &type, &bytes, &size) < 0 || bytes == nullptr)
      return WString();
    std::string hex = BytesToHex(bytes, size);
    WString current;
    if (data->GetOptionWide(feature, current) >= 0 && !current.empty() && current.size() < hex.size())
      hex.resize(current.size());
    return Utf8ToWide(hex);
  }
  if (IsByteArrayFeature(feature)) {
    DWORD type = 0, size = 0;
    const BYTE* bytes = nullptr;
    if (data->GetFeatureAttribute(feature.c_str(), "DefaultOption", &type, &bytes, &size) < 0 || bytes == nullptr)
      return WString();
    // Compared with the current value's text, which covers the whole field.
    std::vector<BYTE> field(bytes, bytes + size);
    WString current;
    if (data->GetOptionWide(feature, current) >= 0 && !current.empty() && current.size() % 2 == 0)
      field.resize(current.size() / 2, 0);
    return Utf8ToWide(BytesToHex(field.data(), field.size()));
  }
  std::string value;
  return FirstFeatureAttribute(feature, "DefaultOption", value) ? Utf8ToWide(value) : WString();
}

bool CUICmd_Favorite::IsDefaultValue(const std::string& feature, const WString& value) {
  return value == GetDefaultValue(feature);
}

bool CUICmd_Favorite::CreateStore(const WString& keyPath) {
  if (keyPath.empty() || !CCurrentUserRegAccess(keyPath).WriteString(kDriverVersion, kFavoriteStoreVersion))
    return false;
  const std::vector<WString> builtIns = GetBuiltInNames();
  for (size_t i = 0; i < builtIns.size(); ++i) {
    WString path;
    if (!SubKeyPath(builtIns[i], path) || !CCurrentUserRegAccess(path).WriteString(kOrder, DecimalText(i)))
      return false;
  }
  return true;
}

bool CUICmd_Favorite::OpenStore(const WString& keyPath) {
  CCurrentUserRegAccess store(keyPath);
  WString version;
  if (store.ReadString(kDriverVersion, version) && version == kFavoriteStoreVersion) return true;
  // Every favorite stays: one without a comment may be a named setting of
  // the PostScript sheet, which writes none.
  if (!Renumber(UpgradedNames())) return false;
  return store.WriteString(kDriverVersion, kFavoriteStoreVersion);
}

void CUICmd_Favorite::SelectFeatures(std::vector<std::string>& features) {
  features.clear();
  IDataMgr* data = GetDataMgr();
  if (data == nullptr || data->GetFeatureNames(features) < 0) return;
  RemoveInvocationFeatures(features);
  RemoveNoDataFeatures(features);
  KeepSheetModeFeatures(features);
  RemoveExternalFeatures(features);
  RemoveTemporaryFeatures(features);
  std::string pdl;
  if (data->GetOptionString("PDLKind", pdl) >= 0 && pdl == "QDN" && !Contains(features, "WarningDisplaying"))
    features.push_back("WarningDisplaying");
  std::erase(features, std::string("VeilStamping"));
}

}  // namespace Qvpf
