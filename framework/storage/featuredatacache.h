// The layout caches in printer data belong to one device description: they
// are read only while "FeatureDataCache_ID" holds the identity hash of the
// description's file set.
#pragma once

#include <memory>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

inline constexpr const WCHAR* kFeatureDataCacheIdName = WSTR("FeatureDataCache_ID");

class CFeatureDataCache {
 public:
  CFeatureDataCache() = default;
  virtual ~CFeatureDataCache() = default;

  // The stored identity: the first four bytes (little-endian) of
  // "FeatureDataCache_ID" under "PrinterDriverData". A missing value, or one
  // shorter than four bytes, counts as 0 (never read past what is stored).
  virtual DWORD ReadStoredIdentity(HANDLE printer);
  // The named REG_BINARY value under "PrinterDriverData", in a new buffer
  // (its size in `size`), only when the stored identity equals `identity`
  // and a value name is given; null and a size of 0 otherwise, also on any
  // printer-data failure or for an empty value.
  virtual std::unique_ptr<BYTE[]> ReadCachedPrinterData(HANDLE printer, const WCHAR* valueName, DWORD& size,
                                                        DWORD identity);
  // Writes "FeatureDataCache_ID" (REG_BINARY, 4 bytes) when the stored
  // identity differs; true when it was equal or the write succeeded.
  virtual bool WriteIdentity(HANDLE printer, DWORD identity);
};

}  // namespace Qvpf
