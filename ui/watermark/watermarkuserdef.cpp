#include "ui/watermark/watermarkuserdef.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "framework/datamgr/idatamgr.h"
#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "platform/winreg.h"
#include "platform/wingdi.h"
#include "ui/watermark/wmsettings.h"

namespace Qvpf {

namespace {

constexpr WCHAR kOrder[] = WSTR("Order");
// Sub-key names are read into a buffer of this many characters.
constexpr DWORD kSubKeyNameChars = 255;
// The longest stored value taken: the bitmap path with its terminator is the
// longest a watermark holds; anything far beyond it was not written here.
constexpr DWORD kMaxValueBytes = 4096;

struct ScopedKey {
  HKEY key = nullptr;
  ScopedKey() = default;
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  ~ScopedKey() {
    if (key != nullptr) RegCloseKey(key);
  }
  bool Open(HKEY parent, const WString& path, REGSAM access) {
    return RegOpenKeyExW(parent, path.c_str(), 0, access, &key) == ERROR_SUCCESS;
  }
};

WString ValueName(const char* feature) { return WString(feature, feature + std::strlen(feature)); }

// A value of the expected type, bounded in size.
bool QueryValue(HKEY key, const WString& name, DWORD expectedType, std::vector<BYTE>& data) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != expectedType ||
      size > kMaxValueBytes)
    return false;
  data.assign(size, 0);
  if (size == 0) return true;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS || type != expectedType)
    return false;
  data.resize(std::min<size_t>(size, data.size()));
  return true;
}

bool QueryDword(HKEY key, const WString& name, DWORD& value) {
  std::vector<BYTE> data;
  if (!QueryValue(key, name, REG_DWORD, data) || data.size() != sizeof(DWORD)) return false;
  std::memcpy(&value, data.data(), sizeof value);
  return true;
}

// REG_SZ, cut at the first NUL.
bool QueryText(HKEY key, const WString& name, WString& text) {
  std::vector<BYTE> data;
  if (!QueryValue(key, name, REG_SZ, data)) return false;
  text.assign(data.size() / sizeof(WCHAR), WCH('\0'));
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(WCHAR));
  const size_t end = text.find(WCH('\0'));
  if (end != WString::npos) text.resize(end);
  return true;
}

bool QueryLogfont(HKEY key, const WString& name, LOGFONTW& font) {
  std::vector<BYTE> data;
  if (!QueryValue(key, name, REG_BINARY, data) || data.size() != sizeof(LOGFONTW)) return false;
  std::memcpy(&font, data.data(), sizeof font);
  return true;
}

// The name that a sub-key's name is the hexadecimal form of; empty when it
// is no such form (registry names compare without case, so upper-case
// digits count).
WString DecodeSubKeyName(const WString& hex) {
  WString name = Hex4ToWide(hex);
  if (name.empty()) return name;
  WString lower = hex;
  for (WCHAR& c : lower)
    if (c >= WCH('A') && c <= WCH('F')) c = static_cast<WCHAR>(c - WCH('A') + WCH('a'));
  if (WideToHex4(name) != lower) name.clear();
  return name;
}

struct SubKey {
  WString hex;
  WString name;  // empty: not a watermark's name
  std::optional<DWORD> order;
};

// Every sub-key of the store with its decoded name and readable "Order".
struct StoreScan {
  bool opened = false;
  bool complete = false;
  DWORD count = 0;
  std::vector<SubKey> subKeys;
};

StoreScan ScanStore(const WString& keyPath) {
  StoreScan scan;
  ScopedKey store;
  if (!store.Open(HKEY_CURRENT_USER, keyPath, KEY_READ)) {
    scan.complete = true;
    return scan;
  }
  scan.opened = true;
  if (RegQueryInfoKeyW(store.key, nullptr, nullptr, nullptr, &scan.count, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return scan;
  WCHAR buffer[kSubKeyNameChars];
  DWORD index = 0;
  for (; index < scan.count; ++index) {
    DWORD chars = kSubKeyNameChars;
    if (RegEnumKeyExW(store.key, index, buffer, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    SubKey entry;
    entry.hex.assign(buffer, std::min(chars, kSubKeyNameChars - 1));
    entry.name = DecodeSubKeyName(entry.hex);
    ScopedKey sub;
    DWORD order = 0;
    if (sub.Open(store.key, entry.hex, KEY_READ) && QueryDword(sub.key, kOrder, order)) entry.order = order;
    scan.subKeys.push_back(std::move(entry));
  }
  scan.complete = index == scan.count;
  return scan;
}

// The listed names: each watermark at its "Order", a sub-key that is no
// watermark's or whose place is unreadable, outside the list or taken
// already left out, and the empty places dropped.
std::vector<WString> ListedNames(const StoreScan& scan) {
  std::vector<WString> slots(scan.count);
  for (const SubKey& entry : scan.subKeys) {
    if (entry.name.empty() || !entry.order || *entry.order >= slots.size() || !slots[*entry.order].empty()) continue;
    slots[*entry.order] = entry.name;
  }
  std::erase_if(slots, [](const WString& name) { return name.empty(); });
  return slots;
}

}  // namespace

WString WaterMarkKeyPath(const WString& userBasePath) { return userBasePath + WSTR("\\WaterMark"); }

CWaterMarkUserDef::CWaterMarkUserDef(WString keyPath) : m_keyPath(std::move(keyPath)) {}

HRESULT CWaterMarkUserDef::Enumerate(std::vector<WString>& names) {
  names.clear();
  const StoreScan scan = ScanStore(m_keyPath);
  names = ListedNames(scan);
  return scan.complete ? S_OK : E_FAIL;
}

bool CWaterMarkUserDef::Contains(const WString& name) {
  std::vector<WString> names;
  Enumerate(names);
  return std::find(names.begin(), names.end(), name) != names.end();
}

uint32_t CWaterMarkUserDef::GetCount() {
  // The watermarks listed: a damaged sub-key (no watermark's name, or no
  // place in the list) is shown nowhere and cannot be deleted from the
  // list, so it takes none of the places either.
  return static_cast<uint32_t>(ListedNames(ScanStore(m_keyPath)).size());
}

uint32_t CWaterMarkUserDef::GetCapacity(IDataMgr* dataMgr) {
  // One option of "Watermark" means none; a feature without options leaves
  // no room at all rather than wrapping around.
  std::vector<std::string> options;
  if (dataMgr == nullptr || dataMgr->GetOptionNames("Watermark", options, 0) < 0 || options.empty()) return 0;
  return static_cast<uint32_t>(options.size() - 1);
}

HRESULT CWaterMarkUserDef::Delete(const WString& name) {
  if (name.empty()) return E_FAIL;
  return CCurrentUserRegAccess(m_keyPath).DeleteSubKey(WideToHex4(name)) ? S_OK : E_FAIL;
}

HRESULT CWaterMarkUserDef::Remove(const WString& name) {
  std::vector<WString> names;
  if (Enumerate(names) != S_OK) return E_FAIL;
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return E_FAIL;
  // The sub-key goes first: were the later ones renumbered before a delete
  // that then fails, two watermarks would share a place.
  if (Delete(name) != S_OK) return E_FAIL;
  for (auto later = found + 1; later != names.end(); ++later) {
    CCurrentUserRegAccess key(m_keyPath + WSTR("\\") + WideToHex4(*later));
    DWORD order = 0;
    if (key.ReadDword(kOrder, order) && order > 0) key.WriteDword(kOrder, order - 1);
  }
  return S_OK;
}

HRESULT CWaterMarkUserDef::Save(IDataMgr* dataMgr, const WString& name) {
  // A longer name has no key name; an empty one would write into the store's
  // own key.
  if (dataMgr == nullptr || name.empty() || name.size() > kMaxNameUnits) return E_FAIL;
  const WString hex = WideToHex4(name);
  CCurrentUserRegAccess key(m_keyPath + WSTR("\\") + hex);
  const StoreScan scan = ScanStore(m_keyPath);
  const std::vector<WString> listed = ListedNames(scan);
  if (std::find(listed.begin(), listed.end(), name) == listed.end()) {
    const bool exists = std::any_of(scan.subKeys.begin(), scan.subKeys.end(),
                                    [&name](const SubKey& entry) { return entry.name == name; });
    const DWORD count = scan.count + (exists ? 0 : 1);
    if (!exists && listed.size() >= GetCapacity(dataMgr)) return E_FAIL;
    // The first place that no other sub-key claims: the end of a sound
    // store, and in a damaged one a place that leaves the new watermark
    // listed, which a place some other sub-key already holds would not.
    std::vector<bool> taken(count, false);
    for (const SubKey& entry : scan.subKeys)
      if (entry.name != name && entry.order && *entry.order < count) taken[*entry.order] = true;
    const DWORD order = static_cast<DWORD>(std::find(taken.begin(), taken.end(), false) - taken.begin());
    if (order >= count || !key.WriteDword(kOrder, order)) return E_FAIL;
  }
  for (const WmSetting& setting : kWmSettings) {
    const WString value = ValueName(setting.feature);
    switch (setting.form) {
      case WmSettingForm::Option: {
        std::string option;
        if (dataMgr->GetOptionString(setting.feature, option) >= 0) key.WriteString(value, Utf8ToWide(option));
        break;
      }
      case WmSettingForm::Wide: {
        WString text;
        if (ReadWideSetting(dataMgr, setting.feature, text)) key.WriteString(value, text);
        break;
      }
      case WmSettingForm::Integer: {
        int32_t number = 0;
        if (dataMgr->GetOptionInt(setting.feature, number) >= 0) key.WriteDword(value, static_cast<DWORD>(number));
        break;
      }
      case WmSettingForm::Logfont: {
        LOGFONTW font{};
        DWORD size = sizeof font;
        if (dataMgr->GetValue(setting.feature, reinterpret_cast<BYTE*>(&font), &size) >= 0)
          key.WriteBinary(value, reinterpret_cast<const BYTE*>(&font), sizeof font);
        break;
      }
    }
  }
  return S_OK;
}

HRESULT CWaterMarkUserDef::LoadWatermark(IDataMgr* dataMgr, const WString& name) {
  if (dataMgr == nullptr || !Contains(name)) return E_FAIL;
  std::string typeBefore;
  dataMgr->GetOptionString("wmType", typeBefore);
  WriteWideSetting(dataMgr, "wmName", name);
  ScopedKey key;
  WString typeLoaded;
  bool haveType = false;
  if (key.Open(HKEY_CURRENT_USER, m_keyPath + WSTR("\\") + WideToHex4(name), KEY_READ)) {
    for (const WmSetting& setting : kWmSettings) {
      const WString value = ValueName(setting.feature);
      switch (setting.form) {
        case WmSettingForm::Option:
        case WmSettingForm::Wide: {
          WString text;
          if (!QueryText(key.key, value, text)) break;
          if (setting.form == WmSettingForm::Wide) {
            WriteWideSetting(dataMgr, setting.feature, text);
          } else {
            dataMgr->SetOptionString(setting.feature, WideToUtf8(text));
          }
          if (std::strcmp(setting.feature, "wmType") == 0) {
            typeLoaded = text;
            haveType = true;
          }
          break;
        }
        case WmSettingForm::Integer: {
          DWORD number = 0;
          if (QueryDword(key.key, value, number)) dataMgr->SetOptionInt(setting.feature, static_cast<int32_t>(number));
          break;
        }
        case WmSettingForm::Logfont: {
          LOGFONTW font;
          if (QueryLogfont(key.key, value, font))
            dataMgr->SetValue(setting.feature, reinterpret_cast<const BYTE*>(&font), sizeof font);
          break;
        }
      }
    }
  }
  // A bitmap cannot be drawn see-through on PostScript models: one that
  // replaces another kind of watermark goes behind the page instead.
  std::string pdl, options;
  if (haveType && typeLoaded == WSTR("Bitmap") && WideToUtf8(typeLoaded) != typeBefore &&
      dataMgr->GetOptionString("PDLKind", pdl) >= 0 && pdl == "PS" &&
      dataMgr->GetOptionString("WatermarkOptions", options) >= 0 && options == "Transparency")
    dataMgr->SetOptionString("WatermarkOptions", "Background");
  return S_OK;
}

bool CWaterMarkUserDef::IsModified(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return false;
  WString name;
  if (!ReadWideSetting(dataMgr, "wmName", name) || name.empty() || name.size() > kMaxNameUnits) return false;
  ScopedKey key;
  if (!key.Open(HKEY_CURRENT_USER, m_keyPath + WSTR("\\") + WideToHex4(name), KEY_READ)) return false;
  // A setting differs when only one side has a value, or both have
  // different ones.
  auto differs = [](bool current, bool stored, bool equal) { return current != stored || (current && !equal); };
  for (const WmSetting& setting : kWmSettings) {
    const WString value = ValueName(setting.feature);
    bool changed = false;
    switch (setting.form) {
      case WmSettingForm::Option: {
        std::string option;
        WString text;
        const bool current = dataMgr->GetOptionString(setting.feature, option) >= 0;
        const bool stored = QueryText(key.key, value, text);
        changed = differs(current, stored, option == WideToUtf8(text));
        break;
      }
      case WmSettingForm::Wide: {
        WString now, text;
        const bool current = ReadWideSetting(dataMgr, setting.feature, now);
        const bool stored = QueryText(key.key, value, text);
        changed = differs(current, stored, now == text);
        break;
      }
      case WmSettingForm::Integer: {
        int32_t number = 0;
        DWORD storedNumber = 0;
        const bool current = dataMgr->GetOptionInt(setting.feature, number) >= 0;
        const bool stored = QueryDword(key.key, value, storedNumber);
        changed = differs(current, stored, static_cast<DWORD>(number) == storedNumber);
        break;
      }
      case WmSettingForm::Logfont: {
        LOGFONTW now{}, font{};
        DWORD size = sizeof now;
        const bool current = dataMgr->GetValue(setting.feature, reinterpret_cast<BYTE*>(&now), &size) >= 0;
        const bool stored = QueryLogfont(key.key, value, font);
        changed = differs(current, stored, std::memcmp(&now, &font, sizeof font) == 0);
        break;
      }
    }
    if (changed) return true;
  }
  return false;
}

HRESULT CWaterMarkUserDef::SyncCurrentWatermark(IDataMgr* dataMgr, bool reload) {
  WString name;
  if (dataMgr == nullptr || !ReadWideSetting(dataMgr, "wmName", name)) return E_FAIL;
  return reload ? LoadWatermark(dataMgr, name) : Save(dataMgr, name);
}

}  // namespace Qvpf
