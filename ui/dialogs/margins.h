// The table of user-defined print margins: six entries, each a paper size
// with its four margins, and the general margins (entry 7). The print
// margins dialog that keeps them is not built yet: until it is, the table
// holds no entry.
#pragma once

#include <cstdint>
#include <string>

namespace Qvpf {

class IDataMgr;

class CMargins {
 public:
  explicit CMargins(IDataMgr* dataMgr) : m_dataMgr(dataMgr) {}
  virtual ~CMargins() = default;

  // Whether the table holds entry `index` (1 to 7).
  bool HasEntry(int32_t index) const;
  // The entry's paper size option; false when the table lacks the entry.
  bool GetPaperSize(int32_t index, std::string& option) const;
  // The entry's margins in tenths of a millimetre; false when it lacks it.
  bool GetMargins(int32_t index, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  // Puts the entry's four margin settings back to their defaults.
  void ResetToDefault(int32_t index);

 private:
  IDataMgr* m_dataMgr;  // not owned
};

}  // namespace Qvpf
