// The favorites store of one printer: named sets of settings under the
// printer's per-user key "Favorite", one sub-key per favorite named by the
// favorite's name in four hexadecimal digits per UTF-16 unit, beside the
// built-in favorites that the description's "FavoriteDefaultList" names.
//
// Registry layout under "Favorite":
//   "DriverVersion"         the store's format, "6.4.3.0"
//   <hex4 name>\"Order"     the favorite's place in the list, from 0
//   <hex4 name>\"Comment"   a user favorite's comment (its presence marks one)
//   <hex4 name>\<feature>   a stored feature's value, only while it differs
//                           from the feature's default; an encrypted
//                           feature's value in its scrambled stored form
// The PostScript named settings write their values into the same sub-keys;
// both read each other's keys.
//
// Every user builds its own store over the data manager of its sheet; the
// store keeps nothing but the description's list of stored features, which
// is shared by every store over the same description.
//
// Reading never writes: a store that is missing, of another format or
// written by the PostScript named settings alone (sub-keys without "Order"
// or "DriverVersion") is read as it stands, with the built-ins it lacks
// listed after its own favorites. The first write makes it current (see
// EnsureStore); no favorite is deleted on the way.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "ui/display/commands/uicmd_defaultbase.h"

namespace Qvpf {

class CFinalSolutionsInfo;
class IFavoriteInterfaceForCstMsg;

// The format version of the store.
inline constexpr WCHAR kFavoriteStoreVersion[] = WSTR("6.4.3.0");
// The longest favorite name the registry can key: four digits per unit must
// stay within the 255 characters of a key name.
inline constexpr size_t kMaxFavoriteNameUnits = 63;

class CUICmd_Favorite : public CUICmd_DefaultBase {
 public:
  // Finds the printer's store, writing nothing, and fills the description's
  // stored features on first use.
  explicit CUICmd_Favorite(IDataMgr* dataMgr);

  int32_t Execute() override { return 0; }

  virtual bool IsStored(const WString& name);
  // Every favorite in "Order" order, then those without an "Order" value
  // (the PostScript named settings write none) in key order; a store not
  // yet current lists the built-ins it lacks too (see UpgradedNames). A sub-key whose name is
  // not a whole hex4 name is no favorite; one whose "Order" lies outside the
  // list or repeats an earlier one is left out (nothing is deleted).
  virtual std::vector<WString> ReadNames();
  // The number of favorite sub-keys.
  virtual size_t GetCount();
  // Makes the store current before its first write: creates it with the
  // built-ins when missing, upgrades one of another format (CreateStore,
  // OpenStore). Every write below calls it; false when it fails, and the
  // write is not done.
  bool EnsureStore();
  // "DriverVersion" reads the current format.
  bool IsStoreCurrent() const { return m_current; }
  virtual bool IsBuiltIn(const WString& name);
  // The display names of "FavoriteDefaultList"; in a customized driver only
  // those of "Standard" and "Previous".
  virtual std::vector<WString> GetBuiltInNames();
  virtual WString GetPreviousName();
  virtual bool HasComment(const WString& name);
  virtual std::vector<WString> GetUserNames();
  // "Order" = index for each name; the list must be the stored one.
  virtual bool WriteOrder(const std::vector<WString>& names);
  // A new user favorite at the end. Refuses a stored name, an empty one and
  // one longer than kMaxFavoriteNameUnits.
  virtual bool AppendFavorite(const WString& name);
  // Deletes a user favorite and closes the gap in the order; false when its
  // sub-key cannot be deleted.
  virtual bool DeleteFavorite(const WString& name);
  // Copies every value to the new name, then deletes the old sub-key; on
  // any failure the old favorite stays as it was and the copy is removed.
  virtual bool RenameFavorite(const WString& oldName, const WString& newName);
  // The writes below take user favorites and "Previous" only.
  virtual bool ClearValues(const WString& name);
  // The paper size with "SelectedFormName" (the same value) and
  // "SelectedFormType" (its current option).
  virtual bool WritePaperSizeValue(const WString& name, const std::string& feature,
                                   const WString& value);
  // A default value is deleted rather than stored.
  virtual bool WriteValue(const WString& name, const std::string& feature, const WString& value);
  // The favorite's value, or the feature's default with `fromDefault` set
  // (and false) when it holds none.
  virtual bool ReadValue(const WString& name, const std::string& feature, WString& value,
                         bool& fromDefault);
  virtual bool WriteComment(const WString& name, const WString& text);
  virtual bool ReadComment(const WString& name, WString& text);
  virtual bool FindBuiltInOption(const WString& displayName, std::string& option);
  // The features a favorite of this printer's description holds.
  virtual const std::vector<std::string>& GetStoredFeatureKeys();
  virtual bool GetStoredFeatures(const WString& name, std::vector<std::string>& features);
  virtual bool IsDefaultValue(const std::string& feature, const WString& value);
  virtual WString GetDefaultValue(const std::string& feature);
  // Compares a favorite's header and footer values with the current ones
  // while they are locked for the user; adds the solutions that keep the
  // current ones, the features to delete from the favorite, and sets
  // `changed` when anything differs.
  virtual void CheckHeaderFooterValues(IFavoriteInterfaceForCstMsg& favorite, CFinalSolutionsInfo& solutions,
                                       std::vector<std::string>& removals, bool& changed);
  virtual WString GetKeyName(HANDLE printer);
  // The key does not exist: "DriverVersion" and the built-ins' sub-keys.
  virtual bool CreateStore(const WString& keyPath);
  // The key exists in another format: every favorite it holds keeps its
  // sub-key (one without a comment too: the PostScript named settings write
  // none) and is numbered in UpgradedNames' order with the built-ins it
  // lacks, and "DriverVersion" is written last. Nothing is done
  // to a current store.
  virtual bool OpenStore(const WString& keyPath);
  virtual void SelectFeatures(std::vector<std::string>& features);

  // Applies a stored favorite to the current settings, resolves the layout
  // rules and reports what could not be applied as stored (messages 112, 60
  // and 59, shown over `owner` with `comboFeature`'s display name). False
  // when the name is not stored.
  virtual bool ApplyFavorite(const WString& name, const std::string& comboFeature, HWND owner);

  // Deletes one value of a favorite's sub-key, without checks but for the
  // store's own values.
  bool DeleteStoredValue(const WString& name, const std::string& feature);
  // A name the store keeps for itself beside the favorites' feature values
  // ("Order", "Comment", "DriverVersion", in any case, as the registry
  // compares value names): no feature value may be written under it.
  static bool IsStoreValueName(const std::string& feature);
  // The values dropped (feature, reason) since the last ClearDroppedValues:
  // a secret whose stored form is not Base64 or does not decode (read as
  // the feature's default), and a value an apply could not set because the
  // settings refuse it (the current value stays).
  const std::vector<std::pair<std::string, std::string>>& DroppedValues() const { return m_droppedValues; }
  void ClearDroppedValues() { m_droppedValues.clear(); }
  const WString& KeyPath() const { return m_keyPath; }

  // One favorite's values for many reads in a row (the comparison with the
  // current settings): ReadValue's answers, with the favorite looked up and
  // its sub-key opened once, when the reader is made.
  class ValueReader {
   public:
    ValueReader(CUICmd_Favorite& store, const WString& name);
    ~ValueReader();
    ValueReader(const ValueReader&) = delete;
    ValueReader& operator=(const ValueReader&) = delete;
    bool Read(const std::string& feature, WString& value, bool& fromDefault);

   private:
    CUICmd_Favorite& m_store;
    const WString m_name;
    bool m_stored = false;
    bool m_ownValues = false;
    HKEY m_key = nullptr;  // the sub-key of a stored favorite with values of its own
  };

 private:
  struct BuiltIn {
    std::string option;
    WString displayName;
  };
  const std::vector<BuiltIn>& BuiltIns();
  // The favorite's sub-key path; false for a name the registry cannot key.
  bool SubKeyPath(const WString& name, WString& path) const;
  // Stored, and a user favorite or "Previous".
  bool AdmitsValues(const WString& name);
  bool HoldsOwnValues(const WString& name);
  bool IsEncrypted(const std::string& feature);
  // The favorites the store's sub-keys hold, in ReadNames' order.
  std::vector<WString> ReadStoredNames();
  // The list as a store not yet current reads and as its upgrade numbers it:
  // its own favorites with the built-ins it lacks.
  std::vector<WString> UpgradedNames();
  // "Order" = index for each name, without checks.
  bool Renumber(const std::vector<WString>& names);
  std::vector<std::pair<WString, WString>> FavoriteSubKeys();

  WString m_keyPath;
  const std::vector<std::string>* m_storedKeys = nullptr;
  std::vector<BuiltIn> m_builtIns;
  bool m_builtInsRead = false;
  bool m_current = false;
  std::vector<std::pair<std::string, std::string>> m_droppedValues;
};

}  // namespace Qvpf
