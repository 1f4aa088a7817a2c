/*
 * Creates temporary files, records their owner windows in the registry and removes them once they
 * are abandoned. CreateTempFile makes a file and has RegisterFile store its record; SweepStale
 * later gets the records through ReadEntries, checks owner and age, and deletes file and entry.
 * IsOwnTempFile uses the same records to recognise a path. An object holds just the key path, so
 * objects with the same path work on the same entries, even across processes.
 */
#include "platform/qvplat.h"
#include "ui/system/docpropfile.h"

#include <cstring>
#include <vector>

#include "framework/description/descriptionutil.h"

namespace Qvpf {
namespace {

constexpr size_t kTempPathLimit = 260;
constexpr DWORD kValueNameChars = 261;
// One unit of the upper FILETIME half is 2^32 times 100 ns, about 429.5 seconds, so 1000 units are
// roughly five days.
constexpr DWORD kStaleUpperUnits = 1000;

HWND TopLevelOf(HWND window) {
  HWND top = window;
  for (HWND parent = GetParent(top); parent != nullptr; parent = GetParent(top)) top = parent;
  return top;
}

bool FindFile(const WString& path, WIN32_FIND_DATAW* data) {
  WIN32_FIND_DATAW local{};
  HANDLE find = FindFirstFileW(path.c_str(), data != nullptr ? data : &local);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

// Puts together eight bytes, lowest first, as RegisterFile stores them: offset 0 gives the window,
// 8 the instance. The bytes 34 12 followed by zeros give 0x1234.
uint64_t RecordHalf(const CDocPropFile::Record& record, size_t offset) {
  uint64_t value = 0;
  for (size_t i = 0; i < 8; ++i) value |= static_cast<uint64_t>(record[offset + i]) << (8 * i);
  return value;
}

WString TempFolder() {
  WCHAR folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // When the buffer is too small GetTempPathW returns the needed size, which the limit rejects
  // too. The folder ends with a backslash, and IsOwnTempFile relies on that when it splits off the
  // file name.
  if (length == 0 || length >= kTempPathLimit) return {};
  return WString(folder, length);
}

}  // namespace

CDocPropFile::CDocPropFile(HANDLE printer) : m_keyPath(GetUserSettingsRegistryPath(printer) + WSTR("\\TempFile")) {}

CDocPropFile CDocPropFile::ForKeyPath(WString keyPath) {
  CDocPropFile file;
  file.m_keyPath = std::move(keyPath);
  return file;
}

WString CDocPropFile::CreateTempFile(HWND window) {
  const WString folder = TempFolder();
  if (folder.empty()) return {};
  WCHAR name[MAX_PATH] = {};
  // With 0 as the number the call also creates the file, which is why a failed registration has to
  // delete it.
  if (GetTempFileNameW(folder.c_str(), WSTR("qv"), 0, name) == 0) return {};
  const WString path = name;
  if (!RegisterFile(path, window)) {
    DeleteFileW(path.c_str());
    return {};
  }
  return path;
}

bool CDocPropFile::RegisterFile(const WString& fileName, HWND window) {
  // A null window is recorded as handle 0, which SweepStale treats as an owner that is gone.
  const HWND top = TopLevelOf(window);
  const auto instance = static_cast<uint64_t>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
  const auto handle = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(top));
  Record record{};
  for (size_t i = 0; i < 8; ++i) {
    record[i] = static_cast<BYTE>(handle >> (8 * i));
    record[8 + i] = static_cast<BYTE>(instance >> (8 * i));
  }
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, m_keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LSTATUS status =
      RegSetValueExW(key, fileName.c_str(), 0, REG_BINARY, record.data(), static_cast<DWORD>(record.size()));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool CDocPropFile::DeleteEntry(const WString& fileName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, m_keyPath.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) return false;
  const LSTATUS status = RegDeleteValueW(key, fileName.c_str());
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool CDocPropFile::ReadEntries(std::map<WString, Record>& entries) {
  entries.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, m_keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // The names are collected first because deleting a value during the enumeration would shift the
  // indexes and skip entries.
  std::vector<WString> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kValueNameChars] = {};
    DWORD chars = kValueNameChars;
    if (RegEnumValueW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  for (const WString& name : names) {
    if (!FindFile(name, nullptr)) {
      // key is open for reading only; DeleteEntry opens the key again with write access.
      DeleteEntry(name);
      continue;
    }
    Record record{};
    DWORD size = static_cast<DWORD>(record.size());
    DWORD type = 0;
    // Longer data fails with ERROR_MORE_DATA and shorter data fails the size test; such an entry
    // is passed over but stays in the registry.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, record.data(), &size) != ERROR_SUCCESS ||
        size != record.size())
      continue;
    entries[name] = record;
  }
  RegCloseKey(key);
  return !entries.empty();
}

void CDocPropFile::SweepStale() {
  std::map<WString, Record> entries;
  if (!ReadEntries(entries)) return;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  for (const auto& [name, record] : entries) {
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(RecordHalf(record, 0)));
    const uint64_t instance = RecordHalf(record, 8);
    // Windows can reuse the handle of a destroyed window, so a valid handle does not prove that
    // the owner lives; a different instance shows that another module has it now.
    const bool gone =
        !IsWindow(window) || static_cast<uint64_t>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) != instance;
    if (!gone) continue;
    WIN32_FIND_DATAW data{};
    if (!FindFile(name, &data)) continue;
    const DWORD current = now.dwHighDateTime, written = data.ftLastWriteTime.dwHighDateTime;
    // The subtraction is unsigned: without the first test, a write time ahead of the clock would
    // look like a huge age. A difference of 1000 keeps the file, 1001 lets it go.
    if (current < written || current - written <= kStaleUpperUnits) continue;
    DeleteFileW(name.c_str());
    DeleteEntry(name);
  }
}

bool CDocPropFile::IsOwnTempFile(const WString& path) {
  const WString folder = TempFolder();
  if (folder.empty() || path.size() <= folder.size()) return false;
  if (!qvplat::WideEqualNoCase(WStringView(path).substr(0, folder.size()), folder)) return false;
  const WString name = path.substr(folder.size());
  if (name.find_first_of(WSTR("\\/")) != WString::npos || name.size() < 2 ||
      !qvplat::WideEqualNoCase(WStringView(name).substr(0, 2), WSTR("qv")))
    return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, m_keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // Another program's file could match in place and name, so the record that RegisterFile stored
  // under the full path decides.
  Record record{};
  DWORD size = static_cast<DWORD>(record.size());
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(key, path.c_str(), nullptr, &type, record.data(), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_BINARY && size == record.size();
}

}  // namespace Qvpf
