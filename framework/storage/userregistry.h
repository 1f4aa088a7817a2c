// Per-user values of one printer: the accessor of one key under
// HKEY_CURRENT_USER, the printer's own key below the per-user base of its
// description (created at the first write, with the printer's attribute bits
// as its default value), the sweep of keys left behind by deleted local
// printers, and the naming and listing of favorites.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

// One key under HKEY_CURRENT_USER. Every operation opens the key, does its
// work and closes it again; nothing is cached.
class CCurrentUserRegAccess {
 public:
  explicit CCurrentUserRegAccess(WString keyPath);
  // Owned through pointers to this class (the form sources' store).
  virtual ~CCurrentUserRegAccess() = default;

  virtual bool WriteDword(const WString& name, DWORD value);
  virtual bool WriteBinary(const WString& name, const BYTE* data, DWORD size);
  // REG_SZ with its terminating NUL.
  virtual bool WriteString(const WString& name, const WString& text);
  virtual bool ReadDword(const WString& name, DWORD& value);
  // REG_BINARY only. A null buffer asks for the size; a buffer smaller than
  // the value fails and `size` then holds the size needed.
  virtual bool ReadBinary(const WString& name, BYTE* buffer, DWORD& size);
  // REG_SZ only; the text is cut at the first NUL, with or without one stored.
  virtual bool ReadString(const WString& name, WString& text);
  virtual bool DeleteSubKey(const WString& name);
  virtual bool DeleteValue(const WString& name);
  virtual bool EnumSubKeys(std::vector<WString>& names);
  virtual bool ReadAllValues(std::map<WString, WString>& values);
  virtual bool EnumValueNames(std::vector<WString>& names);
  virtual bool KeyExists();

  const WString& KeyPath() const { return m_keyPath; }

 private:
  WString m_keyPath;
};

// A REG_SZ value of an open key, cut at its first NUL (with or without one
// stored); false for another type or a failed read.
bool ReadKeyString(HKEY key, const WString& name, WString& text);

// The per-user base of the printer's description, a backslash and the
// printer's identity; false when the printer has no identity and none could
// be created.
bool GetPrinterUserKeyPath(HANDLE printer, WString& path);
bool EnsurePrinterUserKey(HANDLE printer, const WString& path);

// Values in a sub-key (empty: the key itself) of the printer's key.
bool ReadPrinterUserString(HANDLE printer, const WString& subKey, const WString& name,
                           WString& value);
bool ReadPrinterUserDword(HANDLE printer, const WString& subKey, const WString& name, DWORD& value);
// An empty value reads as failure.
bool ReadPrinterUserBinary(HANDLE printer, const WString& subKey, const WString& name,
                           std::vector<BYTE>& value);
bool WritePrinterUserString(HANDLE printer, const WString& subKey, const WString& name,
                            const WString& value);
bool WritePrinterUserDword(HANDLE printer, const WString& subKey, const WString& name, DWORD value);
bool WritePrinterUserBinary(HANDLE printer, const WString& subKey, const WString& name,
                            std::vector<BYTE> value);

// DWORD values of any key under HKEY_CURRENT_USER.
bool WriteUserDwordValue(const WString& keyPath, const WString& name, DWORD value);
bool ReadUserDwordValue(const WString& keyPath, const WString& name, DWORD& value);

// The sub-keys of the per-user base: one per printer identity with a key.
std::vector<WString> EnumUserPrinterKeys(HANDLE printer);
// Deletes those of the named keys that were made for a local printer; false
// when one of them belongs to a printer connection.
bool DeleteLocalPrinterKeys(HANDLE printer, const std::vector<WString>& names);
// Deletes the keys of local printers that no longer exist.
void CleanUpStalePrinterKeys(HANDLE printer);
// The clean-up when a printer or a connection is deleted.
bool DeletePrinterUserSettings(HANDLE printer);

// "Favorite\" and the name as four lower-case hex digits per UTF-16 unit.
WString MakeFavoriteKeyName(const WString& favorite);
// The printer's key path, "\" and "Favorite".
WString GetFavoriteKeyPath(HANDLE printer);

// The favorites of one printer, decoded, in enumeration order.
class CFavoriteRegInfo {
 public:
  explicit CFavoriteRegInfo(HANDLE printer);
  virtual ~CFavoriteRegInfo() = default;

  virtual WString GetName(size_t index);
  virtual bool FindIndex(const WString& name, size_t& index);
  virtual size_t GetCount();
  virtual bool Delete(const WString& name);

  const WString& KeyPath() const { return m_keyPath; }
  std::vector<WString>& Names() { return m_names; }

 private:
  std::vector<WString> m_names;
  WString m_keyPath;
};

// Clears the names and reads them again from the favorite key.
void EnumFavoriteNames(CFavoriteRegInfo& info);

}  // namespace Qvpf
