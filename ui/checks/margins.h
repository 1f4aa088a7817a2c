// The table of user-defined print margins: six entries, each a paper size
// with its four margins, and the general margins (entry 7, paper "dummy")
// for every other size. A snapshot: the features are read once when the
// table is made; only ResetToDefault writes, and it writes the features,
// not the table.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Qvpf {

class IDataMgr;

inline constexpr int32_t kMarginEntryCount = 6;
inline constexpr int32_t kGeneralMarginsEntry = 7;

class CMargins {
 public:
  struct Entry {
    std::string paperSize;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
  };

  explicit CMargins(IDataMgr* dataMgr);
  virtual ~CMargins() = default;

  // Whether `index` is an entry (1 to 7).
  bool HasEntry(int32_t index) const;
  // The entry's paper size option ("dummy" for entry 7); false for an index
  // outside 1 to 7.
  bool GetPaperSize(int32_t index, std::string& option) const;
  // The entry's margins in tenths of a millimetre; false for an index
  // outside 1 to 7. A margin that could not be read is 0.
  bool GetMargins(int32_t index, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  // Puts the entry's four margin features back to their effective defaults
  // ("DefaultOption"); nothing for an index outside 1 to 7.
  void ResetToDefault(int32_t index);

  // The feature prefix of an entry: "MarginsEntry<n>" for 1 to 6,
  // "Margins" for the general margins.
  static std::string Prefix(int32_t index);

 private:
  IDataMgr* m_dataMgr;  // not owned
  std::map<int32_t, Entry> m_entries;
};

}  // namespace Qvpf
