/*
 * Reads the printer's data and the person's registry key into two trees, and can later bring both
 * stores back to them. The constructor does the reading, so it must run before the first write
 * that may have to be undone. Restore compares a fresh reading with the saved tree: new keys go
 * first, then single values are deleted or rewritten where the two differ; a user key that did not
 * exist before is deleted whole. The printer half goes through the spooler, the user half through
 * the registry. A failed write or deletion makes the result false, but the remaining ones are
 * still tried.
 */
#include "ui/tabs/settingssnapshot.h"

#include <algorithm>

#include "framework/storage/userregistry.h"
#include "platform/winreg.h"
#include "platform/winspool.h"

namespace Qvpf {
namespace {

// Paths in the printer tree start with this name, while those in the user tree are relative to the
// person's key, whose own entry has an empty path.
constexpr WCHAR kPrinterDataRoot[] = WSTR("PrinterDriverData");

WString Join(const WString& path, const WString& name) { return path + WCH('\\') + name; }

// ---------------------------------------------------------------------------
// The printer's data, through the spooler

std::vector<WString> PrinterSubKeys(HANDLE printer, const WString& key) {
  DWORD needed = 0;
  if (EnumPrinterKeyW(printer, key.c_str(), nullptr, 0, &needed) != ERROR_MORE_DATA || needed < sizeof(WCHAR))
    return {};
  // The size is in bytes and the list in characters. The extra zeroed element ends the walk below
  // even if the list fills the whole reported size.
  std::vector<WCHAR> list(needed / sizeof(WCHAR) + 1, WCH('\0'));
  if (EnumPrinterKeyW(printer, key.c_str(), list.data(), needed, &needed) != ERROR_SUCCESS) return {};
  std::vector<WString> names;
  // Names follow one another, each with its terminator, and an empty name ends the list. For "A"
  // and "BC" the size is 12 bytes, the list has 7 elements, and p stands at 0, 2 and then 5, where
  // it stops.
  for (const WCHAR* p = list.data(); *p != WCH('\0'); p += names.back().size() + 1) names.emplace_back(p);
  return names;
}

// Asks for the size first, then fetches all values in one block. The entries point into that
// block, so names and data are copied out before it is freed.
CSettingsSnapshot::Key PrinterValues(HANDLE printer, const WString& key) {
  CSettingsSnapshot::Key values;
  DWORD needed = 0;
  DWORD count = 0;
  DWORD rc = EnumPrinterDataExW(printer, key.c_str(), nullptr, 0, &needed, &count);
  // Success without a buffer means that the key has no values.
  if (rc == ERROR_SUCCESS || needed == 0) return values;
  if (rc != ERROR_MORE_DATA) return values;
  std::vector<BYTE> buffer(needed);
  if (EnumPrinterDataExW(printer, key.c_str(), buffer.data(), needed, &needed, &count) != ERROR_SUCCESS)
    return values;
  const auto* entries = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_ENUM_VALUESW& entry = entries[i];
    if (entry.pValueName == nullptr) continue;
    CSettingsSnapshot::Value value{entry.dwType, {}};
    if (entry.pData != nullptr) value.data.assign(entry.pData, entry.pData + entry.cbData);
    values.emplace(entry.pValueName, std::move(value));
  }
  return values;
}

void ReadPrinterTree(HANDLE printer, const WString& key, CSettingsSnapshot::Tree& tree) {
  // A key is entered even when it holds no values; otherwise the restore would take it for a new
  // key and delete it.
  tree[key] = PrinterValues(printer, key);
  for (const WString& sub : PrinterSubKeys(printer, key)) ReadPrinterTree(printer, Join(key, sub), tree);
}

// ---------------------------------------------------------------------------
// The person's own key, through the registry

CSettingsSnapshot::Key UserValues(HKEY key) {
  CSettingsSnapshot::Key values;
  DWORD nameMax = 0;
  DWORD dataMax = 0;
  DWORD count = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &nameMax, &dataMax,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return values;
  // The reported longest name leaves out its terminator, so the buffer needs room for more than
  // that length.
  std::vector<WCHAR> name(nameMax + 2);
  std::vector<BYTE> data(dataMax + 2);
  for (DWORD i = 0; i < count; ++i) {
    // Both sizes are set anew in each round, because the call replaces the capacity passed in with
    // the length of the value it read.
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
      continue;
    values.emplace(WString(name.data(), nameLength),
                   CSettingsSnapshot::Value{type, std::vector<BYTE>(data.begin(), data.begin() + size)});
  }
  return values;
}

std::vector<WString> UserSubKeys(HKEY key) {
  std::vector<WString> names;
  DWORD count = 0;
  DWORD nameMax = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &nameMax, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  std::vector<WCHAR> name(nameMax + 2);
  for (DWORD i = 0; i < count; ++i) {
    DWORD length = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
      names.emplace_back(name.data(), length);
  }
  return names;
}

// `path` is relative to HKEY_CURRENT_USER, `relative` the same key's path
// below the printer's own key (empty for that key).
void ReadUserTree(const WString& path, const WString& relative, CSettingsSnapshot::Tree& tree) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  tree[relative] = UserValues(key);
  // The sub-keys' names are collected first so that this handle can be closed before the
  // recursion; no parent key stays open while its sub-keys are read.
  const std::vector<WString> subs = UserSubKeys(key);
  RegCloseKey(key);
  for (const WString& sub : subs)
    ReadUserTree(Join(path, sub), relative.empty() ? sub : Join(relative, sub), tree);
}

bool UserKeyExists(const WString& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

CSettingsSnapshot::CSettingsSnapshot(HANDLE printer) : m_printer(printer) {
  // Without a printer nothing is recorded, and Restore returns false.
  if (printer == nullptr) return;
  // The identity that names the person's key may be made now: it is kept,
  // being read before the printer's data.
  if (GetPrinterUserKeyPath(printer, m_userPath) && !m_userPath.empty()) {
    // Remembered separately, because a key that was absent must be deleted on restore, while an
    // existing one must be kept even if it was empty.
    m_userKeyExisted = UserKeyExists(m_userPath);
    if (m_userKeyExisted) ReadUserTree(m_userPath, WString(), m_user);
  }
  ReadPrinterTree(printer, kPrinterDataRoot, m_printerData);
}

bool CSettingsSnapshot::Restore() {
  if (m_printer == nullptr) return false;
  // Both halves are put back even when one of them fails.
  const bool printerData = RestorePrinterData();
  const bool user = RestoreUserKey();
  return printerData && user;
}

bool CSettingsSnapshot::RestorePrinterData() {
  Tree now;
  ReadPrinterTree(m_printer, kPrinterDataRoot, now);
  bool restored = true;
  // A new key goes whole; the map's order puts a key before its sub-keys,
  // so that the outermost new key takes its sub-keys with it.
  WString deleted;
  for (const auto& [path, values] : now) {
    if (m_printerData.count(path) != 0) continue;
    if (!deleted.empty() && path.compare(0, deleted.size() + 1, deleted + WCH('\\')) == 0) continue;
    if (DeletePrinterKeyW(m_printer, path.c_str()) != ERROR_SUCCESS) restored = false;
    deleted = path;
  }
  // With Mem=1 and Tray=2 before, and Mem=4 and Bin=1 now, Bin is deleted, Mem is set back to 1
  // and Tray is written again. A key missing from the new reading counts as empty, so its saved
  // values are all written.
  for (const auto& [path, before] : m_printerData) {
    const auto found = now.find(path);
    const Key empty;
    const Key& after = found != now.end() ? found->second : empty;
    for (const auto& [name, value] : after)
      if (before.count(name) == 0 && DeletePrinterDataExW(m_printer, path.c_str(), name.c_str()) != ERROR_SUCCESS)
        restored = false;
    for (const auto& [name, value] : before) {
      const auto current = after.find(name);
      if (current != after.end() && current->second == value) continue;
      // The spooler call takes a pointer to writable data, so it gets a copy and the snapshot
      // stays constant.
      std::vector<BYTE> data = value.data;
      if (SetPrinterDataExW(m_printer, path.c_str(), name.c_str(), value.type, data.data(),
                            static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
        restored = false;
    }
  }
  return restored;
}

bool CSettingsSnapshot::RestoreUserKey() {
  if (m_userPath.empty()) return true;
  // The save made the key, so the whole tree goes; if it made none, there is nothing to undo.
  if (!m_userKeyExisted) {
    if (!UserKeyExists(m_userPath)) return true;
    return RegDeleteTreeW(HKEY_CURRENT_USER, m_userPath.c_str()) == ERROR_SUCCESS;
  }
  Tree now;
  ReadUserTree(m_userPath, WString(), now);
  bool restored = true;
  WString deleted;
  for (const auto& [path, values] : now) {
    if (m_user.count(path) != 0) continue;
    if (!deleted.empty() && path.compare(0, deleted.size() + 1, deleted + WCH('\\')) == 0) continue;
    const WString full = Join(m_userPath, path);
    if (RegDeleteTreeW(HKEY_CURRENT_USER, full.c_str()) != ERROR_SUCCESS) restored = false;
    deleted = path;
  }
  for (const auto& [path, before] : m_user) {
    const WString full = path.empty() ? m_userPath : Join(m_userPath, path);
    HKEY key = nullptr;
    // Opens the key or makes it again if it has gone, so that even a key without values comes
    // back. A key that cannot be opened is passed over and the others are still restored.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
      restored = false;
      continue;
    }
    const auto found = now.find(path);
    const Key empty;
    const Key& after = found != now.end() ? found->second : empty;
    // The key's default value is held under an empty name, for which the registry calls are given
    // null.
    for (const auto& [name, value] : after)
      if (before.count(name) == 0 && RegDeleteValueW(key, name.empty() ? nullptr : name.c_str()) != ERROR_SUCCESS)
        restored = false;
    for (const auto& [name, value] : before) {
      const auto current = after.find(name);
      if (current != after.end() && current->second == value) continue;
      if (RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, value.type, value.data.data(),
                         static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS)
        restored = false;
    }
    RegCloseKey(key);
  }
  return restored;
}

}  // namespace Qvpf
