/*
 * Keeps an ordered list of favorites in memory with one selected index, and answers feature values
 * for the selected entry. Construction loads the store's favorites; further entries are appended
 * later. A stored entry's values are read from the store under its loaded name, while an entry
 * read from a file answers from its own map; list lookups go by current name. Value queries and
 * deletion start from GetSelected, so they depend on the index set beforehand.
 */
#include "ui/favorites/favoritedatacache.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

constexpr char kCurrentSelName[] = "FavoriteCurrentSelName";

}  // namespace

CFavoriteDataCache::CFavoriteDataCache(IDataMgr* dataMgr) : m_dataMgr(dataMgr), m_store(dataMgr) {
  // Must come before the saved name is looked up, since IndexOf searches the loaded entries. A
  // name no longer listed gives 0, the same as the initial selection.
  Load();
  std::string changed;
  WString current;
  if (m_dataMgr != nullptr && m_dataMgr->GetOptionString("IsFavoriteChanged", changed) >= 0 && changed == "False" &&
      m_dataMgr->GetOptionWide(kCurrentSelName, current) >= 0)
    m_selected = IndexOf(current);
}

CFavoriteDataCache::~CFavoriteDataCache() = default;

// Adds to m_entries without clearing it, so a second call would list each stored favorite again.
// Values are not loaded here; they are read from the store when asked for.
void CFavoriteDataCache::Load() {
  for (const WString& name : m_store.ReadNames()) {
    auto entry = std::make_unique<FavoriteEntry>();
    entry->loadedName = name;
    entry->currentName = name;
    m_store.ReadComment(name, entry->comment);
    m_entries.push_back(std::move(entry));
  }
}

void CFavoriteDataCache::CollectNames(std::vector<WString>& names) const {
  for (const auto& entry : m_entries) names.push_back(entry->currentName);
}

void CFavoriteDataCache::Append(std::unique_ptr<FavoriteEntry> entry) {
  if (entry == nullptr) return;
  // Checked before push_back, or the entry would match itself. The size is then the new entry's
  // index: with three entries present, a duplicate name selects 3.
  if (Contains(entry->currentName)) m_selected = static_cast<int32_t>(m_entries.size());
  m_entries.push_back(std::move(entry));
}

bool CFavoriteDataCache::Contains(const WString& name) const {
  for (const auto& entry : m_entries)
    if (entry->currentName == name) return true;
  return false;
}

int32_t CFavoriteDataCache::IndexOf(const WString& name) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i]->currentName == name) return static_cast<int32_t>(i);
  return 0;
}

void CFavoriteDataCache::Swap(int32_t a, int32_t b) {
  const auto count = static_cast<int32_t>(m_entries.size());
  if (a < 0 || b < 0 || a >= count || b >= count) return;
  std::swap(m_entries[static_cast<size_t>(a)], m_entries[static_cast<size_t>(b)]);
}

FavoriteEntry* CFavoriteDataCache::GetSelected() const {
  // SetSelectedIndex takes any number, so the range is checked here; an empty list gives null too.
  if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_entries.size()) return nullptr;
  return m_entries[static_cast<size_t>(m_selected)].get();
}

bool CFavoriteDataCache::IsStoredEntry(const FavoriteEntry* entry) {
  // A file entry never answers with a stored favorite's values, even when
  // it bears a stored favorite's name. A stored entry is the favorite it
  // was loaded as until the commit renames it: under its new name the store
  // holds nothing yet, or (two names being swapped) another favorite.
  return entry != nullptr && !entry->fromFile && m_store.IsStored(entry->loadedName);
}

bool CFavoriteDataCache::CollectValues(std::map<std::string, WString>& values) {
  FavoriteEntry* entry = GetSelected();
  if (entry == nullptr) return false;
  // The file entry's map replaces the caller's, while stored values below are added to what it
  // already holds.
  if (!IsStoredEntry(entry)) {
    values = entry->values;
    return true;
  }
  std::vector<std::string> features;
  if (!m_store.GetStoredFeatures(entry->loadedName, features)) return false;
  for (const std::string& feature : features) {
    WString value;
    bool fromDefault = true;
    if (!m_store.ReadValue(entry->loadedName, feature, value, fromDefault)) return false;
    values[feature] = value;
  }
  return true;
}

bool CFavoriteDataCache::IsExternalFeature(const std::string& feature) {
  std::vector<std::string> kinds;
  return m_dataMgr != nullptr && m_dataMgr->GetFeatureAttributeList(feature, "*OEMDataType:", kinds) >= 0 &&
         !kinds.empty() && kinds.front() == "EXTERNAL";
}

// Sources are tried in order: the stored value, the current setting for an external feature, then
// the file entry's held value or the default. An external feature thus answers even with nothing
// selected, and its value in a file entry is passed over.
bool CFavoriteDataCache::GetValue(const std::string& feature, WString& value, bool& isDefault) {
  FavoriteEntry* entry = GetSelected();
  const bool stored = IsStoredEntry(entry);
  bool fromDefault = true;
  if (stored && m_store.ReadValue(entry->loadedName, feature, value, fromDefault)) {
    isDefault = false;
    return true;
  }
  if (IsExternalFeature(feature)) {
    if (m_dataMgr->GetOptionWide(feature, value) < 0) value.clear();
    isDefault = m_store.IsDefaultValue(feature, value);
    return true;
  }
  if (stored) {
    value = m_store.GetDefaultValue(feature);
    isDefault = true;
    return true;
  }
  if (entry == nullptr) return false;
  const auto held = entry->values.find(feature);
  if (held != entry->values.end()) {
    value = held->second;
    isDefault = false;
  } else {
    value = m_store.GetDefaultValue(feature);
    isDefault = true;
  }
  return true;
}

bool CFavoriteDataCache::GetValueUtf8(const std::string& feature, std::string& value, bool& isDefault) {
  WString wide;
  if (!GetValue(feature, wide, isDefault)) return false;
  value = WideToUtf8(wide);
  return true;
}

bool CFavoriteDataCache::GetValueInt(const std::string& feature, int32_t& value, bool& isDefault) {
  std::string text;
  if (!GetValueUtf8(feature, text, isDefault)) return false;
  value = static_cast<int32_t>(ParseNumberAutoBase(text));
  return true;
}

bool CFavoriteDataCache::DeleteCurrent() {
  FavoriteEntry* entry = GetSelected();
  if (entry == nullptr || m_dataMgr == nullptr || m_store.IsBuiltIn(entry->currentName)) return true;
  // The stored favorite is the one the entry was loaded as; the selected
  // entry itself leaves the list (an imported entry may share its name).
  const WString name = entry->loadedName;
  // Decided before the erase, which destroys the entry; the name is copied for the same reason.
  const bool stored = IsStoredEntry(entry);
  m_entries.erase(m_entries.begin() + m_selected);

  WString defaultName;
  std::vector<std::string> defaults;
  if (m_dataMgr->GetFeatureAttributeList("FavoriteDefaultList", "DefaultOption", defaults) >= 0 && !defaults.empty())
    m_dataMgr->GetOptionDisplayNameString("FavoriteDefaultList", defaults.front(), defaultName);

  bool result = true;
  if (stored) {
    result = m_store.DeleteFavorite(name);
    WString current;
    if (m_dataMgr->GetOptionWide(kCurrentSelName, current) >= 0 && !current.empty() && current == name)
      m_dataMgr->SetOptionWide(kCurrentSelName, defaultName);
  }
  // Looked up after the erase because indexes shift: with A, B, C and default C, deleting A leaves
  // C at 1. Without a match the index becomes 0.
  m_selected = IndexOf(defaultName);
  return result;
}

}  // namespace Qvpf
