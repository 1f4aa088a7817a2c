#include "ui/devcaps/devcapscache.h"

#include <cstring>
#include <vector>

#include "framework/storage/userregistry.h"

namespace Qvpf {
namespace {

constexpr DWORD kFreshSeconds = 10;

class CapsKey {
 public:
  ~CapsKey() {
    if (m_key != nullptr) RegCloseKey(m_key);
  }
  bool Open(const WString& path, REGSAM access) {
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &m_key) == ERROR_SUCCESS;
  }
  bool Create(const WString& path) {
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &m_key, nullptr) == ERROR_SUCCESS;
  }
  HKEY get() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

// ERROR_SUCCESS with the value; ERROR_INVALID_DATA for a value of another
// type or size; the registry's code otherwise.
LSTATUS ReadCapsDword(HKEY key, const WCHAR* name, DWORD& value) {
  DWORD type = 0, data = 0, size = sizeof(data);
  const LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  if (rc != ERROR_SUCCESS) return rc;
  if (type != REG_DWORD || size != sizeof(data)) return ERROR_INVALID_DATA;
  value = data;
  return ERROR_SUCCESS;
}

bool QueryCapsDword(HKEY key, const WCHAR* name, DWORD& value) {
  return ReadCapsDword(key, name, value) == ERROR_SUCCESS;
}

// A handle that no longer reaches its key: deleted (a key made again under
// the same name is another key) or of an earlier system root.
bool KeyGone(LSTATUS rc) { return rc == ERROR_KEY_DELETED || rc == ERROR_INVALID_HANDLE; }

// Fresh: the same year, month, day and hour as now, and at most 10 seconds
// before now (a time in the future wraps and is not fresh).
bool IsFreshTime(const SYSTEMTIME& stored) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  if (now.wYear != stored.wYear || now.wMonth != stored.wMonth || now.wDay != stored.wDay ||
      now.wHour != stored.wHour)
    return false;
  const DWORD elapsed = static_cast<DWORD>((static_cast<int>(now.wMinute) - static_cast<int>(stored.wMinute)) * 60 +
                                           static_cast<int>(now.wSecond) - static_cast<int>(stored.wSecond));
  return elapsed <= kFreshSeconds;
}

constexpr ULONGLONG kTicksPerSecond = 10000000;
constexpr ULONGLONG kSecondsPerHour = 3600;

// A stored time as whole seconds of the local FILETIME scale; false for a
// time that is no calendar time (only the field comparison can judge it).
bool StoredSecond(const SYSTEMTIME& stored, ULONGLONG& second) {
  FILETIME ticks{};
  if (!SystemTimeToFileTime(&stored, &ticks)) return false;
  second = ((static_cast<ULONGLONG>(ticks.dwHighDateTime) << 32) | ticks.dwLowDateTime) / kTicksPerSecond;
  return true;
}

// IsFreshTime for a stored time of `second` (StoredSecond): the local time
// now taken as a FILETIME, which is what GetLocalTime converts into its
// fields. On that scale the same year, month, day and hour is the same
// whole hour, and the fields' difference within it the seconds' difference.
bool IsFreshSecond(const SYSTEMTIME& stored, ULONGLONG second) {
  FILETIME utc{}, local{};
  GetSystemTimeAsFileTime(&utc);
  if (!FileTimeToLocalFileTime(&utc, &local)) return IsFreshTime(stored);
  const ULONGLONG now =
      ((static_cast<ULONGLONG>(local.dwHighDateTime) << 32) | local.dwLowDateTime) / kTicksPerSecond;
  return now / kSecondsPerHour == second / kSecondsPerHour && now >= second && now - second <= kFreshSeconds;
}


}  // namespace

namespace {

// Slicing by eight: table 0 is the byte-wise table, table k continues it
// over k further zero bytes.
struct CrcTables {
  DWORD t[8][256];
  constexpr CrcTables() : t{} {
    for (DWORD i = 0; i < 256; ++i) {
      DWORD c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      t[0][i] = c;
    }
    for (DWORD i = 0; i < 256; ++i)
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
};
constexpr CrcTables kCrcTables;

}  // namespace

DWORD DevCapsCrc32(const BYTE* data, size_t size, DWORD crc) {
  const auto& t = kCrcTables.t;
  crc = ~crc;
  while (size >= 8) {
    const DWORD low = crc ^ (static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                             static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][data[4]] ^
          t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
    data += 8;
    size -= 8;
  }
  while (size-- > 0) crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF];
  return ~crc;
}

CDevCapsCache::~CDevCapsCache() { CloseKept(); }

void CDevCapsCache::CloseKept() {
  for (KeptEntry& entry : m_kept)
    if (entry.key != nullptr) RegCloseKey(entry.key);
  m_kept.clear();
}

namespace {

bool SameName(const WString& a, const WString& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(WCHAR)) == 0;
}

}  // namespace

CDevCapsCache::KeptEntry& CDevCapsCache::Kept(const WString& name) {
  // A pair asks for one entry twice in a row.
  if (m_lastKept < m_kept.size() && SameName(m_kept[m_lastKept].name, name)) return m_kept[m_lastKept];
  for (m_lastKept = 0; m_lastKept < m_kept.size(); ++m_lastKept)
    if (SameName(m_kept[m_lastKept].name, name)) return m_kept[m_lastKept];
  KeptEntry& entry = m_kept.emplace_back();
  entry.name = name;
  return entry;
}

void CDevCapsCache::ForgetKept(const WString& name) {
  for (KeptEntry& entry : m_kept)
    if (entry.name == name) {
      entry.known = false;
      entry.haveData = false;
      entry.listChecked = false;
    }
}

bool CDevCapsCache::GetPrinterKeyPath(WString& path) {
  // The key's path follows the printer's identity, which does not change
  // while the printer is open; only its existence is checked again.
  if (m_printerKey.empty() && !GetPrinterUserKeyPath(m_printer, m_printerKey)) return false;
  path = m_printerKey;
  CapsKey key;
  return key.Open(path, KEY_READ);
}

bool CDevCapsCache::GetEntryKeyPath(WString& path, const WString& printerKey,
                                    const WString& name) {
  path = printerKey + WSTR("\\Capabilities\\") + name;
  return true;
}

bool CDevCapsCache::EntryPath(const WString& name, WString& path) {
  WString printerKey;
  return GetPrinterKeyPath(printerKey) && GetEntryKeyPath(path, printerKey, name);
}

bool CDevCapsCache::WriteEntry(const WString& name, const BYTE* data, DWORD dataSize, DWORD result,
                               bool touch) {
  ForgetKept(name);
  WString path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  if (!key.Create(path)) return false;
  if (data != nullptr) {
    if (RegSetValueExW(key.get(), WSTR("Data"), 0, REG_BINARY, data, dataSize) != ERROR_SUCCESS) return false;
  } else {
    // A stored "Data" belongs to the "Result" and "Settings" it was written
    // with; left behind a count for other settings it would be served, while
    // the entry's time is still fresh, as the list of these settings. It goes
    // first, so that no failure leaves it with the new values.
    const LSTATUS rc = RegDeleteValueW(key.get(), WSTR("Data"));
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return false;
  }
  if (RegSetValueExW(key.get(), WSTR("Result"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&result), sizeof(result)) !=
      ERROR_SUCCESS)
    return false;
  if (RegSetValueExW(key.get(), WSTR("Settings"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_identity),
                     sizeof(m_identity)) != ERROR_SUCCESS)
    return false;
  return !touch || TouchEntry(name);
}

bool CDevCapsCache::TouchEntry(const WString& name) {
  ForgetKept(name);
  WString path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  if (!key.Create(path)) return false;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return RegSetValueExW(key.get(), WSTR("UpdateTime"), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&now), sizeof(now)) ==
         ERROR_SUCCESS;
}

bool CDevCapsCache::IsFreshOpen(HKEY key) {
  SYSTEMTIME stored{};
  DWORD type = 0, size = sizeof(stored);
  if (RegQueryValueExW(key, WSTR("UpdateTime"), nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) !=
          ERROR_SUCCESS ||
      type != REG_BINARY || size != sizeof(stored))
    return false;
  DWORD identity = 0;
  if (!QueryCapsDword(key, WSTR("Settings"), identity) || identity != m_identity) return false;
  return IsFreshTime(stored);
}

bool CDevCapsCache::IsEntryFresh(const WString& name) {
  WString path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  return key.Open(path, KEY_READ) && IsFreshOpen(key.get());
}

bool CDevCapsCache::ReadFreshEntry(const WString& name, BYTE* output, DWORD (*sizeOf)(const void*, DWORD),
                                   const void* sizeContext, const DWORD* announcedCount, bool& fresh,
                                   DWORD& result) {
  fresh = false;
  // The entry's key opens only below an existing printer key.
  if (m_printerKey.empty() && !GetPrinterUserKeyPath(m_printer, m_printerKey)) return false;
  // HKEY_CURRENT_USER follows the user; a kept key stays in the hive it was
  // opened in.
  WCHAR user[257];
  DWORD userChars = 257;
  if (!GetUserNameW(user, &userChars) || userChars == 0) return false;
  if (m_keptUser.size() != userChars - 1 || m_keptUser.compare(0, userChars - 1, user, userChars - 1) != 0) {
    CloseKept();
    m_keptUser.assign(user, userChars - 1);
  }
  KeptEntry& entry = Kept(name);
  // The list checked by the count query just before, for this query only.
  const bool listChecked = entry.listChecked;
  entry.listChecked = false;

  // The answer alone, when what was kept of the entry is still fresh for
  // these settings and the entry still answers the same.
  if (entry.key != nullptr && entry.known && entry.settings == m_identity &&
      (entry.haveSecond ? IsFreshSecond(entry.updateTime, entry.updateSecond) : IsFreshTime(entry.updateTime))) {
    const DWORD expected = static_cast<DWORD>(entry.data.size());
    if (output == nullptr && entry.haveData && expected > 0) {
      // A list's count: its "Data" is read and stands for its "Result" as
      // well (a writer stores the two together, or removes "Data" with a
      // count alone). The list query that follows takes the list checked
      // here.
      entry.check.resize(expected);
      DWORD type = 0, size = expected;
      if (RegQueryValueExW(entry.key, WSTR("Data"), nullptr, &type, entry.check.data(), &size) == ERROR_SUCCESS &&
          type == REG_BINARY && size == expected && std::memcmp(entry.check.data(), entry.data.data(), expected) == 0) {
        entry.listChecked = true;
        fresh = true;
        result = entry.result;
        return true;
      }
    } else if (output == nullptr) {
      DWORD cached = 0;
      if (ReadCapsDword(entry.key, WSTR("Result"), cached) == ERROR_SUCCESS && cached == entry.result) {
        fresh = true;
        result = cached;
        return true;
      }
    } else if (entry.haveData && (announcedCount == nullptr || *announcedCount == entry.result) &&
               sizeOf(sizeContext, entry.result) == expected) {
      if (listChecked) {
        if (expected > 0) std::memcpy(output, entry.data.data(), expected);
        fresh = true;
        result = entry.result;
        return true;
      }
      DWORD type = 0, size = expected;
      if (RegQueryValueExW(entry.key, WSTR("Data"), nullptr, &type, output, &size) == ERROR_SUCCESS &&
          type == REG_BINARY && size == expected &&
          (expected == 0 || std::memcmp(output, entry.data.data(), expected) == 0)) {
        fresh = true;
        result = entry.result;
        return true;
      }
    }
  }

  // The whole entry, through a key opened again when the kept one is gone.
  entry.known = false;
  entry.haveData = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (entry.key == nullptr) {
      WString path;
      GetEntryKeyPath(path, m_printerKey, name);
      if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &entry.key) != ERROR_SUCCESS) {
        entry.key = nullptr;
        return false;
      }
    }
    const EntryRead read = ReadWholeEntry(entry, output, sizeOf, sizeContext, announcedCount, fresh, result);
    if (read != EntryRead::kKeyGone) return read == EntryRead::kAnswered;
    RegCloseKey(entry.key);
    entry.key = nullptr;
    fresh = false;
  }
  return false;
}

CDevCapsCache::EntryRead CDevCapsCache::ReadWholeEntry(KeptEntry& entry, BYTE* output,
                                                       DWORD (*sizeOf)(const void*, DWORD), const void* sizeContext,
                                                       const DWORD* announcedCount, bool& fresh, DWORD& result) {
  SYSTEMTIME stored{};
  DWORD type = 0, size = sizeof(stored);
  LSTATUS rc = RegQueryValueExW(entry.key, WSTR("UpdateTime"), nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size);
  if (KeyGone(rc)) return EntryRead::kKeyGone;
  if (rc != ERROR_SUCCESS || type != REG_BINARY || size != sizeof(stored)) return EntryRead::kRefused;
  DWORD identity = 0;
  rc = ReadCapsDword(entry.key, WSTR("Settings"), identity);
  if (KeyGone(rc)) return EntryRead::kKeyGone;
  if (rc != ERROR_SUCCESS || identity != m_identity || !IsFreshTime(stored)) return EntryRead::kRefused;
  fresh = true;
  DWORD cached = 0;
  rc = ReadCapsDword(entry.key, WSTR("Result"), cached);
  if (KeyGone(rc)) return EntryRead::kKeyGone;
  if (rc != ERROR_SUCCESS) return EntryRead::kRefused;
  DWORD expected = 0;
  if (output != nullptr) {
    if (announcedCount != nullptr && *announcedCount != cached) return EntryRead::kRefused;
    expected = sizeOf(sizeContext, cached);
    size = expected;
    // A value larger than the announced list does not fit and fails.
    rc = RegQueryValueExW(entry.key, WSTR("Data"), nullptr, &type, output, &size);
    if (KeyGone(rc)) return EntryRead::kKeyGone;
    if (rc != ERROR_SUCCESS || type != REG_BINARY || size != expected) return EntryRead::kRefused;
  }
  entry.updateTime = stored;
  entry.haveSecond = StoredSecond(stored, entry.updateSecond);
  entry.settings = identity;
  entry.result = cached;
  entry.known = true;
  if (output != nullptr) {
    entry.data.assign(output, output + expected);
    entry.haveData = true;
  }
  result = cached;
  return EntryRead::kAnswered;
}

bool CDevCapsCache::ReadResult(const WString& name, DWORD& result) {
  WString path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  return key.Open(path, KEY_READ) && QueryCapsDword(key.get(), WSTR("Result"), result);
}

bool CDevCapsCache::ReadEntry(const WString& name, BYTE* output, DWORD expectedSize, DWORD& result) {
  WString path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  if (!key.Open(path, KEY_READ)) return false;
  DWORD cached = 0;
  if (!QueryCapsDword(key.get(), WSTR("Result"), cached)) return false;
  if (output != nullptr) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), WSTR("Data"), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size != expectedSize)
      return false;
    if (size > 0) {
      std::vector<BYTE> data(size);
      if (RegQueryValueExW(key.get(), WSTR("Data"), nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
          size != expectedSize)
        return false;
      std::memcpy(output, data.data(), size);
    }
  }
  result = cached;
  return true;
}

}  // namespace Qvpf
