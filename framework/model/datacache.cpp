/*
 * Stores and looks up attribute answers by key, lending out buffers that the cache keeps.
 */
#include "framework/model/datacache.h"

namespace Qvpf {

bool CDataCache::Get(std::string_view key, DWORD* type, const BYTE** data, DWORD* size) const {
  auto it = m_entries.find(key);
  if (it == m_entries.end()) return false;
  if (type) *type = it->second.type;
  if (data) *data = it->second.data.get();
  if (size) *size = it->second.size;
  return true;
}

void CDataCache::Put(std::string_view key, DWORD type, std::unique_ptr<BYTE[]> data, DWORD size) {
  // An earlier entry for the key stays as it was.
  if (!data) return;
  auto it = m_entries.find(key);
  // A new key gets an empty entry first, so the assignments below serve both insertion and
  // replacement.
  if (it == m_entries.end()) it = m_entries.emplace(std::string(key), Entry{}).first;
  Entry& entry = it->second;
  entry.type = type;
  entry.data = std::move(data);
  entry.size = size;
}

}  // namespace Qvpf
