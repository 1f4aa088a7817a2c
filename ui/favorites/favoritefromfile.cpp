/*
 * Answers feature reads and deletions from the value map of one in-memory entry, changing that
 * entry directly; with a null entry, reads fail and deletions do nothing.
 */
#include "ui/favorites/favoritefromfile.h"

#include "ui/favorites/favoriteentry.h"

namespace Qvpf {

bool CFavoriteFromFile::GetValue(const std::string& feature, WString& value) {
  value.clear();
  if (m_entry == nullptr) return false;
  const auto held = m_entry->values.find(feature);
  if (held == m_entry->values.end()) return false;
  value = held->second;
  return true;
}

void CFavoriteFromFile::DeleteValue(const std::string& feature) {
  if (m_entry != nullptr) m_entry->values.erase(feature);
}

}  // namespace Qvpf
