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
  explicit CCurrentUserRegAccess(std::u16string keyPath);
  // Owned through pointers to this class (the form sources' store).
  virtual ~CCurrentUserRegAccess() = default;

  virtual bool WriteDword(const std::u16string& name, DWORD value);
  virtual bool WriteBinary(const std::u16string& name, const BYTE* data, DWORD size);
  // REG_SZ with its terminating NUL.
  virtual bool WriteString(const std::u16string& name, const std::u16string& text);
  virtual bool ReadDword(const std::u16string& name, DWORD& value);
  // REG_BINARY only. A null buffer asks for the size; a buffer smaller than
  // the value fails and `size` then holds the size needed.
  virtual bool ReadBinary(const std::u16string& name, BYTE* buffer, DWORD& size);
  // REG_SZ only; the text is cut at the first NUL, with or without one stored.
  virtual bool ReadString(const std::u16string& name, std::u16string& text);
  virtual bool DeleteSubKey(const std::u16string& name);
  virtual bool DeleteValue(const std::u16string& name);
  virtual bool EnumSubKeys(std::vector<std::u16string>& names);
  virtual bool ReadAllValues(std::map<std::u16string, std::u16string>& values);
  virtual bool EnumValueNames(std::vector<std::u16string>& names);
  virtual bool KeyExists();

  const std::u16string& KeyPath() const { return m_keyPath; }

 private:
  std::u16string m_keyPath;
};

// A REG_SZ value of an open key, cut at its first NUL (with or without one
// stored); false for another type or a failed read.
bool ReadKeyString(HKEY key, const std::u16string& name, std::u16string& text);

// The per-user base of the printer's description, a backslash and the
// printer's identity; false when the printer has no identity and none could
// be created.
bool GetPrinterUserKeyPath(HANDLE printer, std::u16string& path);
bool EnsurePrinterUserKey(HANDLE printer, const std::u16string& path);

// Values in a sub-key (empty: the key itself) of the printer's key.
bool ReadPrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           std::u16string& value);
bool ReadPrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD& value);
// An empty value reads as failure.
bool ReadPrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           std::vector<BYTE>& value);
bool WritePrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                            const std::u16string& value);
bool WritePrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD value);
bool WritePrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                            std::vector<BYTE> value);

// DWORD values of any key under HKEY_CURRENT_USER.
bool WriteUserDwordValue(const std::u16string& keyPath, const std::u16string& name, DWORD value);
bool ReadUserDwordValue(const std::u16string& keyPath, const std::u16string& name, DWORD& value);

// The sub-keys of the per-user base: one per printer identity with a key.
std::vector<std::u16string> EnumUserPrinterKeys(HANDLE printer);
// Deletes those of the named keys that were made for a local printer; false
// when one of them belongs to a printer connection.
bool DeleteLocalPrinterKeys(HANDLE printer, const std::vector<std::u16string>& names);
// Deletes the keys of local printers that no longer exist.
void CleanUpStalePrinterKeys(HANDLE printer);
// The clean-up when a printer or a connection is deleted.
bool DeletePrinterUserSettings(HANDLE printer);

// "Favorite\" and the name as four lower-case hex digits per UTF-16 unit.
std::u16string MakeFavoriteKeyName(const std::u16string& favorite);
// The printer's key path, "\" and "Favorite".
std::u16string GetFavoriteKeyPath(HANDLE printer);

// The favorites of one printer, decoded, in enumeration order.
class CFavoriteRegInfo {
 public:
  explicit CFavoriteRegInfo(HANDLE printer);
  virtual ~CFavoriteRegInfo() = default;

  virtual std::u16string GetName(size_t index);
  virtual bool FindIndex(const std::u16string& name, size_t& index);
  virtual size_t GetCount();
  virtual bool Delete(const std::u16string& name);

  const std::u16string& KeyPath() const { return m_keyPath; }
  std::vector<std::u16string>& Names() { return m_names; }

 private:
  std::vector<std::u16string> m_names;
  std::u16string m_keyPath;
};

// Clears the names and reads them again from the favorite key.
void EnumFavoriteNames(CFavoriteRegInfo& info);

}  // namespace Qvpf
