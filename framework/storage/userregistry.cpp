/*
 * Keeps per-user settings under HKEY_CURRENT_USER in one key for each printer, whose path is the
 * description's base followed by the printer's identity. CCurrentUserRegAccess opens its key path
 * anew in each call that touches the registry, and the ReadPrinterUser and WritePrinterUser
 * functions build such an accessor after finding the printer's key. The first write creates that
 * key and records the printer's attributes in its unnamed value. The clean-up later relies on that
 * value to tell which keys belong to local printers and may go. Favorites are sub-keys one level
 * below, named by the hex text of their names.
 */
#include "framework/storage/userregistry.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>

#include "framework/description/descriptionutil.h"
#include "framework/util/printerdata.h"
#include "framework/util/printerid.h"
#include "framework/util/spoolerinfo.h"
#include "framework/util/strutil.h"
#include "platform/winspool.h"

namespace Qvpf {

namespace {

constexpr const WCHAR* kFavoriteKey = WSTR("Favorite");
// The names under this key that belong to a printer are its identity and its identity followed by
// kInitializedSuffix; DeletePrinterUserSettings removes both.
constexpr const WCHAR* kDontShowKey = WSTR("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain");
constexpr const WCHAR* kInitializedSuffix = WSTR("IsInitialized");

// Name buffers, in characters with the terminator: sub-key names of up to
// 254 characters, value names (and the base's sub-keys) of up to 259.
constexpr DWORD kSubKeyNameChars = 255;
constexpr DWORD kValueNameChars = 260;
// The largest value ReadAllValues takes.
constexpr DWORD kMaxAllValuesData = 33160;
// One PRINTER_INFO_4W record.
constexpr DWORD kPrinterInfo4Size = sizeof(PRINTER_INFO_4W);

// A key handle closed when it goes out of scope.
class KeyHandle {
 public:
  KeyHandle() = default;
  // A copy would close the same handle a second time, so the handle stays with one object.
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  ~KeyHandle() { Close(); }

  void Close() {
    if (m_key) RegCloseKey(m_key);
    m_key = nullptr;
  }
  HKEY get() const { return m_key; }
  // Closes what is held before giving out the address, so that one object can be opened again
  // without leaking its first handle. After a failed open the object is therefore empty and does
  // not hold the old key.
  PHKEY out() {
    Close();
    return &m_key;
  }
  explicit operator bool() const { return m_key != nullptr; }

  bool Open(HKEY parent, const WString& path, REGSAM access) {
    return RegOpenKeyExW(parent, path.c_str(), 0, access, out()) == ERROR_SUCCESS;
  }
  // Opens the key when it exists and otherwise creates it with the missing keys of the path, so
  // writers need no separate step for a new path.
  bool Create(HKEY parent, const WString& path) {
    return RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, out(),
                           nullptr) == ERROR_SUCCESS;
  }

 private:
  HKEY m_key = nullptr;
};

// Joins without a stray backslash: "A" and "B" give "A\B", while an empty part leaves the other as
// it is. An empty sub-key thus means the printer's own key.
WString JoinKey(const WString& path, const WString& subKey) {
  if (subKey.empty()) return path;
  if (path.empty()) return subKey;
  return path + WSTR("\\") + subKey;
}

// The UTF-16 units of `size` bytes of data, cut at the first NUL; an odd
// last byte is no unit.
WString TextOfData(const BYTE* data, DWORD size) {
  // Registry text need not end with a NUL, so the length comes from the byte count: 7 bytes make 3
  // units and the last byte is dropped. Copying into a string of its own also spares the data any
  // alignment.
  WString text(size / sizeof(WCHAR), WCH('\0'));
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(WCHAR));
  const size_t end = text.find(WCH('\0'));
  if (end != WString::npos) text.resize(end);
  return text;
}

// Changes A to Z only, whatever the locale; all other units stay as they are.
WString LowerAscii(WString text) {
  for (auto& c : text)
    if (c >= WCH('A') && c <= WCH('Z')) c = static_cast<WCHAR>(c - WCH('A') + WCH('a'));
  return text;
}

// The per-user base of the printer's description. The description may have
// to be loaded for it; a description that cannot be loaded leaves the base
// unknown.
bool UserBasePath(HANDLE printer, WString& base) {
  try {
    base = GetUserSettingsRegistryPath(printer);
  } catch (const std::exception&) {
    return false;
  }
  return !base.empty();
}

// The sub-key names of an open key, up to the first error.
std::vector<WString> SubKeyNames(HKEY key, DWORD nameChars) {
  std::vector<WString> names;
  WString buffer(nameChars, WCH('\0'));
  for (DWORD index = 0;; ++index) {
    // The count is both input and output: the call takes the buffer's size with the terminator and
    // gives back the name's length without it, so it must be set again for each index.
    DWORD chars = nameChars;
    // The end of the list and a name too long for the buffer both stop the loop here; the names
    // gathered so far are still returned.
    if (RegEnumKeyExW(key, index, buffer.data(), &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(buffer.data(), chars < nameChars ? chars : nameChars - 1);
  }
  return names;
}

// The identities of every local printer. False when one of them could not
// be asked: it does not open, or its "PRNID" exists but cannot be read as
// text. A printer without any "PRNID" has no key and no identity to add.
bool CollectLiveIdentities(std::vector<WString>& identities) {
  identities.clear();
  DWORD needed = 0, returned = 0;
  // The first call only asks for the size. With printers present it fails with
  // ERROR_INSUFFICIENT_BUFFER, which is the expected answer; another error means the list is
  // unknown, not empty.
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  }
  if (needed < kPrinterInfo4Size) return true;  // no local printer at all
  std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
  DWORD filled = 0;
  // A printer added since the size was asked can make this call fail. The result is then false, so
  // that CleanUpStalePrinterKeys never works from a partial list.
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.get(), needed, &filled, &returned)) return false;
  if (static_cast<size_t>(returned) * kPrinterInfo4Size > needed) return false;
  const auto* records = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.get());
  for (DWORD i = 0; i < returned; ++i) {
    // The name points into the buffer, which therefore has to live until the loop ends.
    if (!records[i].pPrinterName) return false;
    HANDLE other = nullptr;
    if (!OpenPrinterW(records[i].pPrinterName, &other, nullptr) || !other) return false;
    WString id;
    bool known = GetPrinterDataString(other, WString(), kPrinterIdValue, id);
    if (!known) {
      DWORD type = 0, size = 0;
      const WString key = PrinterDataKey(WString());
      // Tells a printer that has no identity from one whose identity could not be read. Only
      // ERROR_FILE_NOT_FOUND lets the loop go on; any other result, success included, means that a
      // value may be there, and the whole collection fails.
      const DWORD rc = GetPrinterDataExW(other, key.c_str(), kPrinterIdValue, &type, nullptr, 0, &size);
      if (rc != ERROR_FILE_NOT_FOUND) {
        ClosePrinter(other);
        return false;
      }
    }
    ClosePrinter(other);
    if (known) identities.push_back(std::move(id));
  }
  return true;
}

}  // namespace

// Asks for type and size first, then reads. Types other than REG_SZ are refused, REG_EXPAND_SZ
// among them, and an empty value is a success with empty text. On failure `text` keeps its old
// content.
bool ReadKeyString(HKEY key, const WString& name, WString& text) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ) return false;
  if (size == 0) {
    text.clear();
    return true;
  }
  std::vector<BYTE> data(size);
  DWORD read = size;
  // The value may have been replaced between the two calls, so the type is checked again; one that
  // has grown no longer fits and fails the read.
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &read) != ERROR_SUCCESS || type != REG_SZ)
    return false;
  text = TextOfData(data.data(), read);
  return true;
}

// ---------------------------------------------------------------------------
// CCurrentUserRegAccess

CCurrentUserRegAccess::CCurrentUserRegAccess(WString keyPath) : m_keyPath(std::move(keyPath)) {}

bool CCurrentUserRegAccess::WriteDword(const WString& name, DWORD value) {
  KeyHandle key;
  if (!key.Create(HKEY_CURRENT_USER, m_keyPath)) return false;
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof(value)) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::WriteBinary(const WString& name, const BYTE* data, DWORD size) {
  // A null pointer is accepted with size 0 only, which stores an empty value.
  if (!data && size != 0) return false;
  KeyHandle key;
  if (!key.Create(HKEY_CURRENT_USER, m_keyPath)) return false;
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_BINARY, data, size) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::WriteString(const WString& name, const WString& text) {
  // The stored size includes the terminator: "AB" takes (2 + 1) * 2 = 6 bytes. It is checked
  // before the cast to DWORD, which would otherwise cut a larger size down.
  const size_t bytes = (text.size() + 1) * sizeof(WCHAR);
  if (bytes > 0xffffffffu) return false;
  KeyHandle key;
  if (!key.Create(HKEY_CURRENT_USER, m_keyPath)) return false;
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(bytes)) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::ReadDword(const WString& name, DWORD& value) {
  KeyHandle key;
  if (!key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_READ)) return false;
  BYTE data[sizeof(DWORD)] = {};
  // The size limits the read to four bytes: a longer value fails the query instead of running past
  // `data`. `value` is set only after the query has succeeded.
  DWORD size = sizeof(data);
  DWORD type = 0;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS) return false;
  DWORD read = 0;
  std::memcpy(&read, data, sizeof(read));
  value = read;
  return true;
}

// `size` is the buffer's capacity on entry and the value's size on return. A null buffer only asks
// for the size. With a capacity of 4 and a stored value of 10 bytes the result is false and `size`
// becomes 10, so the caller can allocate and call again.
bool CCurrentUserRegAccess::ReadBinary(const WString& name, BYTE* buffer, DWORD& size) {
  KeyHandle key;
  if (!key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_READ)) return false;
  DWORD type = 0, needed = 0;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &needed) != ERROR_SUCCESS) return false;
  if (type != REG_BINARY) return false;
  if (!buffer) {
    size = needed;
    return true;
  }
  if (needed > size) {
    size = needed;
    return false;
  }
  if (needed == 0) {
    size = 0;
    return true;
  }
  // The value may have changed since its size was asked: the read is
  // bounded by the caller's size all the same.
  DWORD read = size;
  const LSTATUS rc = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, buffer, &read);
  if (rc != ERROR_SUCCESS || type != REG_BINARY) {
    // The value outgrew the buffer after its size was asked; the new size is handed back as for a
    // buffer that was too small from the start.
    if (rc == ERROR_MORE_DATA) size = read;
    return false;
  }
  size = read;
  return true;
}

bool CCurrentUserRegAccess::ReadString(const WString& name, WString& text) {
  KeyHandle key;
  return key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_READ) && ReadKeyString(key.get(), name, text);
}

bool CCurrentUserRegAccess::DeleteSubKey(const WString& name) {
  KeyHandle key;
  if (!key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_ALL_ACCESS)) return false;
  // RegDeleteKeyW refuses a key that has sub-keys of its own, so only a leaf key can be removed
  // this way.
  return RegDeleteKeyW(key.get(), name.c_str()) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::DeleteValue(const WString& name) {
  KeyHandle key;
  if (!key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_ALL_ACCESS)) return false;
  return RegDeleteValueW(key.get(), name.c_str()) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::EnumSubKeys(std::vector<WString>& names) {
  names.clear();
  KeyHandle key;
  if (!key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_READ)) return false;
  names = SubKeyNames(key.get(), kSubKeyNameChars);
  return true;
}

bool CCurrentUserRegAccess::ReadAllValues(std::map<WString, WString>& values) {
  values.clear();
  KeyHandle key;
  if (!key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_READ)) return false;
  WString name(kValueNameChars, WCH('\0'));
  std::unique_ptr<BYTE[]> data(new BYTE[kMaxAllValuesData]);
  for (DWORD index = 0;; ++index) {
    DWORD chars = kValueNameChars;
    // Both sizes are overwritten by each call and must be restored, or the next value would be
    // limited by the length of the one before.
    DWORD size = kMaxAllValuesData;
    DWORD type = 0;
    if (RegEnumValueW(key.get(), index, name.data(), &chars, nullptr, &type, data.get(), &size) != ERROR_SUCCESS)
      break;
    // The unnamed value is left out. In a printer's key it holds the binary attributes written by
    // EnsurePrinterUserKey, not a setting.
    if (chars == 0 || chars >= kValueNameChars) continue;
    values[WString(name.data(), chars)] = TextOfData(data.get(), size <= kMaxAllValuesData ? size : 0);
  }
  return true;
}

bool CCurrentUserRegAccess::EnumValueNames(std::vector<WString>& names) {
  names.clear();
  KeyHandle key;
  if (!key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_READ)) return false;
  WString name(kValueNameChars, WCH('\0'));
  for (DWORD index = 0;; ++index) {
    DWORD chars = kValueNameChars;
    if (RegEnumValueW(key.get(), index, name.data(), &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    // The unnamed value is kept here, as an empty name, unlike in ReadAllValues.
    names.emplace_back(name.data(), chars < kValueNameChars ? chars : kValueNameChars - 1);
  }
  return true;
}

bool CCurrentUserRegAccess::KeyExists() {
  KeyHandle key;
  return key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_READ);
}

// ---------------------------------------------------------------------------
// The printer's key

bool GetPrinterUserKeyPath(HANDLE printer, WString& path) {
  // Needs both the identity and the base. An empty identity is refused because the path would then
  // end at the base, which holds the keys of other printers too.
  WString id;
  if (!GetPrinterId(printer, &id) || id.empty()) return false;
  WString base;
  if (!UserBasePath(printer, base)) return false;
  path = base + WSTR("\\") + id;
  return true;
}

bool EnsurePrinterUserKey(HANDLE printer, const WString& path) {
  {
    KeyHandle existing;
    // An existing key is left as it is, with the attributes recorded at its creation. The sweep
    // below therefore runs only when a key has to be made, not at every write.
    if (existing.Open(HKEY_CURRENT_USER, path, KEY_WRITE)) return true;
  }
  CleanUpStalePrinterKeys(printer);
  KeyHandle key;
  if (!key.Create(HKEY_CURRENT_USER, path)) return false;
  PrinterInfoBuffer info;
  info.printer = printer;
  // Level 5 delivers a PRINTER_INFO_5W, the record from which the Attributes field is copied
  // below.
  info.level = 5;
  if (!LoadPrinterInfo(info)) return false;
  DWORD attributes = 0;
  std::memcpy(&attributes, info.buffer.get() + offsetof(PRINTER_INFO_5W, Attributes), sizeof(attributes));
  // The null name selects the key's unnamed value. DeleteLocalPrinterKeys reads it back to decide
  // whether the key may be deleted.
  return RegSetValueExW(key.get(), nullptr, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&attributes),
                        sizeof(attributes)) == ERROR_SUCCESS;
}

namespace {

// The accessor of a sub-key of the printer's key; false without a key path.
bool PrinterUserAccess(HANDLE printer, const WString& subKey, std::unique_ptr<CCurrentUserRegAccess>& access,
                       bool forWriting) {
  WString path;
  if (!GetPrinterUserKeyPath(printer, path)) return false;
  // Has to come before the accessor's first write. CCurrentUserRegAccess would create the missing
  // path by itself, but without the attributes, and DeleteLocalPrinterKeys would then pass the key
  // over as not a printer's.
  if (forWriting && !EnsurePrinterUserKey(printer, path)) return false;
  access = std::make_unique<CCurrentUserRegAccess>(JoinKey(path, subKey));
  return true;
}

}  // namespace

bool ReadPrinterUserString(HANDLE printer, const WString& subKey, const WString& name,
                           WString& value) {
  std::unique_ptr<CCurrentUserRegAccess> access;
  return PrinterUserAccess(printer, subKey, access, false) && access->ReadString(name, value);
}

bool ReadPrinterUserDword(HANDLE printer, const WString& subKey, const WString& name, DWORD& value) {
  std::unique_ptr<CCurrentUserRegAccess> access;
  return PrinterUserAccess(printer, subKey, access, false) && access->ReadDword(name, value);
}

bool ReadPrinterUserBinary(HANDLE printer, const WString& subKey, const WString& name,
                           std::vector<BYTE>& value) {
  std::unique_ptr<CCurrentUserRegAccess> access;
  if (!PrinterUserAccess(printer, subKey, access, false)) return false;
  DWORD size = 0;
  if (!access->ReadBinary(name, nullptr, size) || size == 0) return false;
  std::vector<BYTE> data(size);
  // `size` goes in as the buffer's capacity and comes back as the bytes read, so a value that has
  // shrunk since the first call is trimmed by the resize. An empty value counts as a failure, and
  // `value` is replaced only at the end.
  if (!access->ReadBinary(name, data.data(), size) || size == 0) return false;
  data.resize(size);
  value = std::move(data);
  return true;
}

bool WritePrinterUserString(HANDLE printer, const WString& subKey, const WString& name,
                            const WString& value) {
  std::unique_ptr<CCurrentUserRegAccess> access;
  return PrinterUserAccess(printer, subKey, access, true) && access->WriteString(name, value);
}

bool WritePrinterUserDword(HANDLE printer, const WString& subKey, const WString& name, DWORD value) {
  std::unique_ptr<CCurrentUserRegAccess> access;
  return PrinterUserAccess(printer, subKey, access, true) && access->WriteDword(name, value);
}

bool WritePrinterUserBinary(HANDLE printer, const WString& subKey, const WString& name,
                            std::vector<BYTE> value) {
  // Checked before the cast to DWORD below, which would store only a part of a larger vector.
  if (value.size() > 0xffffffffu) return false;
  std::unique_ptr<CCurrentUserRegAccess> access;
  return PrinterUserAccess(printer, subKey, access, true) &&
         access->WriteBinary(name, value.data(), static_cast<DWORD>(value.size()));
}

bool WriteUserDwordValue(const WString& keyPath, const WString& name, DWORD value) {
  // The path is taken as it stands below HKEY_CURRENT_USER, with no printer's base or identity
  // added, and the key is created when missing.
  return CCurrentUserRegAccess(keyPath).WriteDword(name, value);
}

bool ReadUserDwordValue(const WString& keyPath, const WString& name, DWORD& value) {
  return CCurrentUserRegAccess(keyPath).ReadDword(name, value);
}

// ---------------------------------------------------------------------------
// The sweep and the clean-up

std::vector<WString> EnumUserPrinterKeys(HANDLE printer) {
  WString base;
  if (!UserBasePath(printer, base)) return {};
  KeyHandle key;
  if (!key.Open(HKEY_CURRENT_USER, base, KEY_READ)) return {};
  // Lists every sub-key of the base, whether or not it is a printer's key; DeleteLocalPrinterKeys
  // sorts them out by their recorded attributes.
  return SubKeyNames(key.get(), kValueNameChars);
}

// Deletes those of the named keys whose recorded attributes mark a local printer. False means that
// the base is unknown or that at least one named key belongs to a printer that is not local; names
// without a key do not count against the result.
bool DeleteLocalPrinterKeys(HANDLE printer, const std::vector<WString>& names) {
  WString base;
  // Without a known base nothing can be found, and nothing is deleted.
  if (!UserBasePath(printer, base)) return false;
  KeyHandle baseKey;
  // A base that does not open leaves nothing to delete, which is no failure.
  if (!baseKey.Open(HKEY_CURRENT_USER, base, KEY_ALL_ACCESS)) return true;
  bool result = true;
  for (const auto& name : names) {
    // An empty name would stand for the base itself.
    if (name.empty()) continue;
    KeyHandle sub;
    if (!sub.Open(baseKey.get(), name, KEY_QUERY_VALUE)) continue;
    BYTE data[sizeof(DWORD)] = {};
    DWORD size = sizeof(data);
    DWORD type = 0;
    const bool read = RegQueryValueExW(sub.get(), nullptr, nullptr, &type, data, &size) == ERROR_SUCCESS;
    // Closed first, so that no handle of this loop is still open on the key when it is deleted.
    sub.Close();
    if (!read) continue;  // no attributes recorded: not a printer's key
    DWORD attributes = 0;
    std::memcpy(&attributes, data, sizeof(attributes));
    // The local flag is the bit 0x40: attributes of 0x48 contain it and the key goes, while 0x10,
    // a network printer, keeps its key and turns the result false.
    if (attributes & PRINTER_ATTRIBUTE_LOCAL) {
      // Removes the key with everything below it, such as the favorites, which RegDeleteKeyW would
      // not do.
      SHDeleteKeyW(baseKey.get(), name.c_str());
    } else {
      result = false;
    }
  }
  return result;
}

void CleanUpStalePrinterKeys(HANDLE printer) {
  // A key may be deleted only when its printer is known to be gone. When
  // one local printer cannot be asked for its identity, any key might be its
  // key, so nothing is deleted this time.
  std::vector<WString> live;
  if (!CollectLiveIdentities(live)) return;
  std::vector<WString> names = EnumUserPrinterKeys(printer);
  std::vector<WString> stale;
  for (auto& name : names) {
    bool isLive = false;
    for (const auto& id : live) {
      if (id == name) {
        isLive = true;
        break;
      }
    }
    // With keys A, B and C and B as the only live identity, A and C end up here. Being on this
    // list is not enough for deletion: network printers are not among the live ones, and their
    // keys are kept by the attribute test in DeleteLocalPrinterKeys.
    if (!isLive) stale.push_back(std::move(name));
  }
  if (!stale.empty()) DeleteLocalPrinterKeys(printer, stale);
}

bool DeletePrinterUserSettings(HANDLE printer) {
  WString id;
  if (!GetPrinterDataString(printer, WString(), kPrinterIdValue, id) || id.empty()) return false;
  // The entries in the dialog key go only when no key of a printer that is not local was met; for
  // such a printer both places stay untouched.
  if (DeleteLocalPrinterKeys(printer, {id})) {
    KeyHandle key;
    if (key.Open(HKEY_CURRENT_USER, kDontShowKey, KEY_ALL_ACCESS)) {
      for (const WString& name : {id, id + kInitializedSuffix}) {
        DWORD type = 0, size = 0;
        // Only the type is asked for; a value of the same name that is not REG_SZ is left alone.
        if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            type == REG_SZ)
          RegDeleteValueW(key.get(), name.c_str());
      }
    }
  }
  // True says that the printer has an identity, not that something was deleted.
  return true;
}

// ---------------------------------------------------------------------------
// Favorites

WString MakeFavoriteKeyName(const WString& favorite) {
  // The name is encoded because a backslash in a favorite's name would otherwise split it into two
  // keys. The result is relative to the printer's key, as the sub-key arguments above expect.
  return WString(kFavoriteKey) + WSTR("\\") + WideToHex4(favorite);
}

WString GetFavoriteKeyPath(HANDLE printer) {
  WString path;
  // The empty path is the sign for "no key", which CFavoriteRegInfo::Delete and EnumFavoriteNames
  // test before they open anything.
  if (!GetPrinterUserKeyPath(printer, path)) return WString();
  return path + WSTR("\\") + kFavoriteKey;
}

CFavoriteRegInfo::CFavoriteRegInfo(HANDLE printer) : m_keyPath(GetFavoriteKeyPath(printer)) {
  EnumFavoriteNames(*this);
}

WString CFavoriteRegInfo::GetName(size_t index) {
  // Empty for an index out of range; a listed name is never empty, since EnumFavoriteNames skips
  // those.
  return index < m_names.size() ? m_names[index] : WString();
}

// Compares exactly, case included, and leaves `index` alone when the name is not found.
bool CFavoriteRegInfo::FindIndex(const WString& name, size_t& index) {
  for (size_t i = 0; i < m_names.size(); ++i) {
    if (m_names[i] == name) {
      index = i;
      return true;
    }
  }
  return false;
}

size_t CFavoriteRegInfo::GetCount() { return m_names.size(); }

bool CFavoriteRegInfo::Delete(const WString& name) {
  // An empty path would be HKEY_CURRENT_USER itself.
  if (m_keyPath.empty()) return false;
  {
    KeyHandle key;
    if (!key.Open(HKEY_CURRENT_USER, m_keyPath, KEY_ALL_ACCESS)) return false;
    const WString hex = WideToHex4(name);
    if (!hex.empty()) RegDeleteKeyW(key.get(), hex.c_str());
  }
  // Reads the list again from the registry, so indexes obtained before the call may now stand for
  // other favorites. This also happens when no key of that name existed, and the result is still
  // true.
  EnumFavoriteNames(*this);
  return true;
}

void EnumFavoriteNames(CFavoriteRegInfo& info) {
  // Cleared before the checks, so that a missing path or key leaves an empty list and not the
  // previous one.
  info.Names().clear();
  if (info.KeyPath().empty()) return;
  KeyHandle key;
  if (!key.Open(HKEY_CURRENT_USER, info.KeyPath(), KEY_READ)) return;
  for (const auto& hex : SubKeyNames(key.get(), kSubKeyNameChars)) {
    // Only names that decode completely are favorites; a key of another
    // writer would otherwise show as a part of its name.
    const WString name = Hex4ToWide(hex);
    // Encoding the decoded name again must give back the key's name. The key's letters are lowered
    // first, so hex digits in capitals are accepted too.
    if (name.empty() || WideToHex4(name) != LowerAscii(hex)) continue;
    info.Names().push_back(name);
  }
}

}  // namespace Qvpf
