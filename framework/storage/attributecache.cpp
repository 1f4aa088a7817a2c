/*
 * Remembers which node carries an attribute of a feature, in one map per cached keyword, so that a
 * repeated question need not go to the description again. MapIndex turns the keyword text into a
 * map position for both Put and Get, so both ignore a keyword outside the table. SetDescription
 * has to run before them, because the maps' keys say nothing about the description they belong to.
 * One lock guards the maps and the remembered description.
 */
#include "framework/storage/attributecache.h"

#include <cstring>
#include <memory>

namespace Qvpf {

namespace {

// The keywords that have a map, in map order.
constexpr const char* kCachedKeywords[] = {
    "*OEMDataType:", "*Featuretype:",     "*InputType:",     "*Security:",
    "*DataType:",    "*FeatureProperty:", "*GPDKeywordMap:", "*PPDKeywordMap:",
};

}  // namespace

CAttributeCache_Singleton* CAttributeCache_Singleton::GetInstance() {
  // Created once on first use (the initialisation of a function-local static
  // is serialised); the static owner destroys it at process exit.
  static std::unique_ptr<CAttributeCache_Singleton> instance;
  static CAttributeCache_Singleton* created = [] {
    // The constructor is private, which is why new is used here and not std::make_unique.
    instance.reset(new CAttributeCache_Singleton());
    return instance.get();
  }();
  return created;
}

CAttributeCache_Singleton::~CAttributeCache_Singleton() = default;

CCriticalSection2& CAttributeCache_Singleton::Lock() {
  static CCriticalSection2 lock;
  return lock;
}

int CAttributeCache_Singleton::MapIndex(const char* keyword) {
  if (keyword == nullptr) return -1;
  for (int i = 0; i < kMapCount; ++i)
    if (std::strcmp(kCachedKeywords[i], keyword) == 0) return i;
  return -1;
}

void CAttributeCache_Singleton::Put(DWORD featureNode, const char* keyword, DWORD attributeNode,
                                    const char* featureName) {
  const int map = MapIndex(keyword);
  if (map < 0 || attributeNode == 0) return;
  CCriticalSection2Guard guard(Lock());
  // emplace leaves an existing entry alone, so the first node stored for a pair stays until Clear.
  // A node of 0 was refused above because Get returns 0 for a miss.
  m_maps[map].emplace(featureNode, Entry{attributeNode, featureName ? featureName : ""});
}

DWORD CAttributeCache_Singleton::Get(DWORD featureNode, const char* keyword, std::string* featureName) {
  const int map = MapIndex(keyword);
  if (map < 0) return 0;
  CCriticalSection2Guard guard(Lock());
  auto it = m_maps[map].find(featureNode);
  if (it == m_maps[map].end()) return 0;
  if (featureName) *featureName = it->second.featureName;
  return it->second.attributeNode;
}

void CAttributeCache_Singleton::Clear() {
  CCriticalSection2Guard guard(Lock());
  for (auto& map : m_maps) map.clear();
}

void CAttributeCache_Singleton::SetDescription(CDeviceDescription_PlugIn* description) {
  CCriticalSection2Guard guard(Lock());
  const DWORD identity = description ? description->GetIdentityHash() : 0;
  if (description == m_description && identity == m_identity) return;
  // Clear takes the same lock again while it is held here, so the lock must be re-entrant.
  Clear();
  m_description = description;
  m_identity = identity;
}

size_t CAttributeCache_Singleton::EntryCount() {
  CCriticalSection2Guard guard(Lock());
  size_t count = 0;
  for (const auto& map : m_maps) count += map.size();
  return count;
}

}  // namespace Qvpf
