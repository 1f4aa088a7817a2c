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
  bool Open(const std::u16string& path, REGSAM access) {
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &m_key) == ERROR_SUCCESS;
  }
  bool Create(const std::u16string& path) {
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &m_key, nullptr) == ERROR_SUCCESS;
  }
  HKEY get() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

bool QueryCapsDword(HKEY key, const char16_t* name, DWORD& value) {
  DWORD type = 0, data = 0, size = sizeof(data);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(data))
    return false;
  value = data;
  return true;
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

bool CDevCapsCache::GetPrinterKeyPath(std::u16string& path) {
  // The key's path follows the printer's identity, which does not change
  // while the printer is open; only its existence is checked again.
  if (m_printerKey.empty() && !GetPrinterUserKeyPath(m_printer, m_printerKey)) return false;
  path = m_printerKey;
  CapsKey key;
  return key.Open(path, KEY_READ);
}

bool CDevCapsCache::GetEntryKeyPath(std::u16string& path, const std::u16string& printerKey,
                                    const std::u16string& name) {
  path = printerKey + u"\\Capabilities\\" + name;
  return true;
}

bool CDevCapsCache::EntryPath(const std::u16string& name, std::u16string& path) {
  std::u16string printerKey;
  return GetPrinterKeyPath(printerKey) && GetEntryKeyPath(path, printerKey, name);
}

bool CDevCapsCache::WriteEntry(const std::u16string& name, const BYTE* data, DWORD dataSize, DWORD result,
                               bool touch) {
  std::u16string path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  if (!key.Create(path)) return false;
  if (data != nullptr && RegSetValueExW(key.get(), u"Data", 0, REG_BINARY, data, dataSize) != ERROR_SUCCESS)
    return false;
  if (RegSetValueExW(key.get(), u"Result", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&result), sizeof(result)) !=
      ERROR_SUCCESS)
    return false;
  if (RegSetValueExW(key.get(), u"Settings", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_identity),
                     sizeof(m_identity)) != ERROR_SUCCESS)
    return false;
  return !touch || TouchEntry(name);
}

bool CDevCapsCache::TouchEntry(const std::u16string& name) {
  std::u16string path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  if (!key.Create(path)) return false;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return RegSetValueExW(key.get(), u"UpdateTime", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&now), sizeof(now)) ==
         ERROR_SUCCESS;
}

bool CDevCapsCache::IsFreshOpen(HKEY key) {
  SYSTEMTIME stored{};
  DWORD type = 0, size = sizeof(stored);
  if (RegQueryValueExW(key, u"UpdateTime", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) !=
          ERROR_SUCCESS ||
      type != REG_BINARY || size != sizeof(stored))
    return false;
  DWORD identity = 0;
  if (!QueryCapsDword(key, u"Settings", identity) || identity != m_identity) return false;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  if (now.wYear != stored.wYear || now.wMonth != stored.wMonth || now.wDay != stored.wDay ||
      now.wHour != stored.wHour)
    return false;
  const DWORD elapsed = static_cast<DWORD>((static_cast<int>(now.wMinute) - static_cast<int>(stored.wMinute)) * 60 +
                                           static_cast<int>(now.wSecond) - static_cast<int>(stored.wSecond));
  return elapsed <= kFreshSeconds;
}

bool CDevCapsCache::IsEntryFresh(const std::u16string& name) {
  std::u16string path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  return key.Open(path, KEY_READ) && IsFreshOpen(key.get());
}

bool CDevCapsCache::ReadFreshEntry(const std::u16string& name, BYTE* output, DWORD (*sizeOf)(const void*, DWORD),
                                   const void* sizeContext, const DWORD* announcedCount, bool& fresh,
                                   DWORD& result) {
  fresh = false;
  // The entry's key opens only below an existing printer key.
  if (m_printerKey.empty() && !GetPrinterUserKeyPath(m_printer, m_printerKey)) return false;
  std::u16string path;
  GetEntryKeyPath(path, m_printerKey, name);
  CapsKey key;
  if (!key.Open(path, KEY_READ) || !IsFreshOpen(key.get())) return false;
  fresh = true;
  DWORD cached = 0;
  if (!QueryCapsDword(key.get(), u"Result", cached)) return false;
  if (output != nullptr) {
    if (announcedCount != nullptr && *announcedCount != cached) return false;
    const DWORD expected = sizeOf(sizeContext, cached);
    DWORD type = 0, size = expected;
    // A value larger than the announced list does not fit and fails.
    if (RegQueryValueExW(key.get(), u"Data", nullptr, &type, output, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size != expected)
      return false;
  }
  result = cached;
  return true;
}

bool CDevCapsCache::ReadResult(const std::u16string& name, DWORD& result) {
  std::u16string path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  return key.Open(path, KEY_READ) && QueryCapsDword(key.get(), u"Result", result);
}

bool CDevCapsCache::ReadEntry(const std::u16string& name, BYTE* output, DWORD expectedSize, DWORD& result) {
  std::u16string path;
  if (!EntryPath(name, path)) return false;
  CapsKey key;
  if (!key.Open(path, KEY_READ)) return false;
  DWORD cached = 0;
  if (!QueryCapsDword(key.get(), u"Result", cached)) return false;
  if (output != nullptr) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), u"Data", nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size != expectedSize)
      return false;
    if (size > 0) {
      std::vector<BYTE> data(size);
      if (RegQueryValueExW(key.get(), u"Data", nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
          size != expectedSize)
        return false;
      std::memcpy(output, data.data(), size);
    }
  }
  result = cached;
  return true;
}

}  // namespace Qvpf
