/*
 * Guards cached printer data with an identity, so that data made for one description is not read
 * for another. ReadCachedPrinterData and WriteIdentity both compare against ReadStoredIdentity,
 * which reads the printer data afresh, since the class keeps no state.
 */
#include "framework/storage/featuredatacache.h"

#include <cstring>
#include <vector>

#include "framework/util/printerdata.h"

namespace Qvpf {

DWORD CFeatureDataCache::ReadStoredIdentity(HANDLE printer) {
  DWORD size = 0;
  std::unique_ptr<BYTE[]> data = GetPrinterDataAlloc(printer, kFeatureDataCacheIdName, size);
  // A value too short to hold an identity counts as none.
  if (!data || size < 4) return 0;
  // The lowest byte comes first, as WriteIdentity stores it: the bytes 78 56 34 12 give
  // 0x12345678.
  return static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
         static_cast<DWORD>(data[3]) << 24;
}

std::unique_ptr<BYTE[]> CFeatureDataCache::ReadCachedPrinterData(HANDLE printer, const WCHAR* valueName,
                                                                 DWORD& size, DWORD identity) {
  size = 0;
  if (valueName == nullptr || *valueName == WCH('\0')) return nullptr;
  if (ReadStoredIdentity(printer) != identity) return nullptr;
  std::vector<BYTE> bytes;
  if (!GetPrinterDataBinary(printer, WSTR(""), valueName, bytes) || bytes.empty()) return nullptr;
  std::unique_ptr<BYTE[]> data(new BYTE[bytes.size()]);
  std::memcpy(data.get(), bytes.data(), bytes.size());
  size = static_cast<DWORD>(bytes.size());
  return data;
}

bool CFeatureDataCache::WriteIdentity(HANDLE printer, DWORD identity) {
  // An equal identity saves the write. A missing one reads as 0, so an identity of 0 is then taken
  // as equal and nothing is written.
  if (ReadStoredIdentity(printer) == identity) return true;
  const std::vector<BYTE> bytes = {static_cast<BYTE>(identity), static_cast<BYTE>(identity >> 8),
                                   static_cast<BYTE>(identity >> 16), static_cast<BYTE>(identity >> 24)};
  return SetPrinterDataBinary(printer, WSTR(""), kFeatureDataCacheIdName, bytes);
}

}  // namespace Qvpf
