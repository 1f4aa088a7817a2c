#include "ui/favorites/edit/favoritecommit.h"

#include <algorithm>
#include <set>
#include <vector>

#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {
namespace {

enum class Step { Keep, Rename, Append, AppendCopy };

// A name that neither a stored favorite nor an entry bears.
WString TemporaryName(std::set<WString>& taken) {
  for (unsigned n = 1;; ++n) {
    WString name = WSTR("~rename ");
    for (char c : std::to_string(n)) name.push_back(static_cast<WCHAR>(c));
    if (taken.insert(name).second) return name;
  }
}

// Appends `name` with the values the stored favorite `source` holds.
bool AppendCopyOf(CUICmd_Favorite& store, const WString& source, const WString& name) {
  std::vector<std::string> features;
  if (!store.GetStoredFeatures(source, features)) features.clear();
  std::vector<std::pair<std::string, WString>> values;
  for (const std::string& feature : features) {
    WString value;
    bool fromDefault = true;
    if (store.ReadValue(source, feature, value, fromDefault)) values.emplace_back(feature, value);
  }
  if (!store.AppendFavorite(name)) return false;
  for (const auto& [feature, value] : values) store.WriteValue(name, feature, value);
  return true;
}

bool IsStoredKey(CUICmd_Favorite& store, const std::string& feature) {
  const std::vector<std::string>& keys = store.GetStoredFeatureKeys();
  return std::find(keys.begin(), keys.end(), feature) != keys.end();
}

}  // namespace

void CommitFavorites(CFavoriteDataCache& cache) {
  CUICmd_Favorite& store = cache.Store();
  const auto& entries = cache.Entries();
  const std::vector<WString> stored = store.ReadNames();
  const auto isStored = [&](const WString& name) {
    return std::find(stored.begin(), stored.end(), name) != stored.end();
  };

  std::vector<Step> steps(entries.size(), Step::Append);
  std::vector<WString> sources(entries.size());
  std::set<WString> claimed;
  std::set<WString> taken(stored.begin(), stored.end());
  std::vector<WString> order;
  for (size_t i = 0; i < entries.size(); ++i) {
    const FavoriteEntry& entry = *entries[i];
    order.push_back(entry.currentName);
    taken.insert(entry.currentName);
    if (entry.fromFile || !isStored(entry.loadedName) || !claimed.insert(entry.loadedName).second) continue;
    sources[i] = entry.loadedName;
    steps[i] = entry.currentName == entry.loadedName ? Step::Keep : Step::Rename;
  }

  // First every renamed favorite leaves its name, then each takes its new
  // one: a name another entry gives up is free by then.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (steps[i] != Step::Rename) continue;
    const WString temporary = TemporaryName(taken);
    if (store.RenameFavorite(sources[i], temporary)) sources[i] = temporary;
    else steps[i] = Step::AppendCopy;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (steps[i] != Step::Rename) continue;
    if (store.RenameFavorite(sources[i], entries[i]->currentName)) continue;
    // The new name is taken: the favorite gets its old name back and the
    // entry is appended as a copy of it.
    if (store.RenameFavorite(sources[i], entries[i]->loadedName)) sources[i] = entries[i]->loadedName;
    steps[i] = Step::AppendCopy;
  }

  std::vector<bool> owns(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    const FavoriteEntry& entry = *entries[i];
    switch (steps[i]) {
      case Step::Keep:
      case Step::Rename:
        owns[i] = true;
        break;
      case Step::Append:
        owns[i] = store.AppendFavorite(entry.currentName);
        // Only the features a favorite holds: what a file brought beside
        // them would be stored where nothing reads it.
        if (owns[i])
          for (const auto& [feature, value] : entry.values)
            if (IsStoredKey(store, feature)) store.WriteValue(entry.currentName, feature, value);
        break;
      case Step::AppendCopy:
        owns[i] = AppendCopyOf(store, sources[i], entry.currentName);
        break;
    }
  }
  // A comment goes only to the favorite that bears the entry's name
  // because of this entry: never onto another favorite of that name.
  for (size_t i = 0; i < entries.size(); ++i)
    if (owns[i]) store.WriteComment(entries[i]->currentName, entries[i]->comment);
  store.WriteOrder(order);
}

WString MakeFavoriteFileName(const WString& name) {
  const size_t last = name.find_last_not_of(WCH(' '));
  if (last == WString::npos) return name;
  const size_t first = name.find_first_not_of(WCH(' '));
  WString cleaned;
  static constexpr WCHAR kForbidden[] = WSTR("\\/:,;*?\"<>|");
  for (size_t i = first; i <= last; ++i)
    if (WStringView(kForbidden).find(name[i]) == WStringView::npos) cleaned.push_back(name[i]);
  return cleaned;
}

WString WithFavoriteFileExtension(const WString& fileName) {
  if (fileName.find(WSTR(".kvt")) != WString::npos) return fileName;
  return fileName + WSTR(".kvt");
}

}  // namespace Qvpf
