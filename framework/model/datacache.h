// The device model's attribute cache: computed attribute answers (resolved
// resource strings, display names, pictures, fixed paper geometry) by text
// key. The cache owns every buffer stored in it; the pointers it hands out
// stay valid until it is destroyed, so a repeated query answers the same
// pointer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/util/namehash.h"
#include "platform/win32.h"

namespace Qvpf {

class CDataCache {
 public:
  CDataCache() = default;
  CDataCache(const CDataCache&) = delete;
  CDataCache& operator=(const CDataCache&) = delete;
  virtual ~CDataCache() = default;

  // The entry's three values; false when the key is absent (the outputs are
  // left untouched).
  virtual bool Get(std::string_view key, DWORD* type, const BYTE** data, DWORD* size) const;
  // Nothing for null data; otherwise the key's entry becomes {type, data,
  // size} and the cache owns the buffer (a replaced buffer is freed).
  virtual void Put(std::string_view key, DWORD type, std::unique_ptr<BYTE[]> data, DWORD size);

 private:
  struct Entry {
    DWORD type = 0;
    std::unique_ptr<BYTE[]> data;
    DWORD size = 0;
  };
  // Hashed: the keys of one feature share their first characters, which a
  // sorted map compared again at each step of a look-up (some 1,200 a
  // sheet). Nothing walks the entries, so their order does not matter.
  // Searched by view, so that a key made on the stack is not copied.
  std::unordered_map<std::string, Entry, NameHash, NameEqual> m_entries;
};

}  // namespace Qvpf
