// The favorites working copy of the favorites edit dialog: the favorites of
// the store and those read from files, the selected one, and the value of
// any feature for it. It writes to the store only when it deletes a stored
// favorite; the dialog's commit writes the rest.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/favorites/favoriteentry.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

class IDataMgr;

class CFavoriteDataCache {
 public:
  // Loads the store's favorites and selects the one "FavoriteCurrentSelName"
  // names while "IsFavoriteChanged" is "False" (else the first).
  explicit CFavoriteDataCache(IDataMgr* dataMgr);
  virtual ~CFavoriteDataCache();
  CFavoriteDataCache(const CFavoriteDataCache&) = delete;
  CFavoriteDataCache& operator=(const CFavoriteDataCache&) = delete;

  void Load();
  void CollectNames(std::vector<WString>& names) const;
  // Appends the entry; when its name is taken already the new entry is
  // selected.
  void Append(std::unique_ptr<FavoriteEntry> entry);
  bool Contains(const WString& name) const;
  // The first entry of that current name; 0 when there is none.
  int32_t IndexOf(const WString& name) const;
  // The values the selected favorite holds.
  bool CollectValues(std::map<std::string, WString>& values);
  // Deletes the selected entry (a stored favorite at once in the store) and
  // selects the default favorite.
  bool DeleteCurrent();
  // The selected favorite's value of a feature; `isDefault` when it is the
  // feature's default (or, for a feature kept outside the favorites, the
  // current setting equal to its default).
  bool GetValue(const std::string& feature, WString& value, bool& isDefault);
  bool GetValueUtf8(const std::string& feature, std::string& value, bool& isDefault);
  // Hexadecimal after "0x", else decimal.
  bool GetValueInt(const std::string& feature, int32_t& value, bool& isDefault);
  bool IsExternalFeature(const std::string& feature);

  int32_t GetSelectedIndex() const { return m_selected; }
  void SetSelectedIndex(int32_t index) { m_selected = index; }
  // The entries at `a` and `b` change places (nothing when one is out of
  // range); the selection stays where it was.
  void Swap(int32_t a, int32_t b);
  FavoriteEntry* GetSelected() const;
  const std::vector<std::unique_ptr<FavoriteEntry>>& Entries() const { return m_entries; }
  CUICmd_Favorite& Store() { return m_store; }

 private:
  // The entry is a favorite of the store under its current name.
  bool IsStoredEntry(const FavoriteEntry* entry);

  IDataMgr* m_dataMgr;
  std::vector<std::unique_ptr<FavoriteEntry>> m_entries;
  int32_t m_selected = 0;
  CUICmd_Favorite m_store;
};

}  // namespace Qvpf
