/*
 * Keeps a copy of the margins of the numbered entries and of the general entry. The constructor
 * reads them once through the data manager, the getters answer from that copy, and ResetToDefault
 * writes to the data manager and leaves the copy as it was. With a null data manager there are no
 * entries, so the getters return false and a reset does nothing.
 */
#include "ui/checks/margins.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

constexpr const char* kSides[] = {"_Left", "_Top", "_Right", "_Bottom"};

int32_t ReadMargin(IDataMgr* dataMgr, const std::string& feature) {
  int32_t value = 0;
  if (FAILED(dataMgr->GetOptionInt(feature, value))) return 0;
  return value;
}

}  // namespace

std::string CMargins::Prefix(int32_t index) {
  // An index above kMarginEntryCount gets the prefix without a number; one within it keeps its
  // number, so 1 leads to the option MarginsEntry1_Left.
  if (index > kMarginEntryCount) return "Margins";
  return "MarginsEntry" + std::to_string(index);
}

CMargins::CMargins(IDataMgr* dataMgr) : m_dataMgr(dataMgr) {
  if (m_dataMgr == nullptr) return;
  for (int32_t index = 1; index <= kGeneralMarginsEntry; ++index) {
    const std::string prefix = Prefix(index);
    Entry entry;
    if (index == kGeneralMarginsEntry) {
      entry.paperSize = "dummy";
    } else if (FAILED(m_dataMgr->GetOptionString(prefix + "_PaperSize", entry.paperSize))) {
      entry.paperSize.clear();
    }
    entry.left = ReadMargin(m_dataMgr, prefix + "_Left");
    entry.top = ReadMargin(m_dataMgr, prefix + "_Top");
    entry.right = ReadMargin(m_dataMgr, prefix + "_Right");
    entry.bottom = ReadMargin(m_dataMgr, prefix + "_Bottom");
    m_entries[index] = entry;
  }
}

bool CMargins::HasEntry(int32_t index) const { return m_entries.count(index) != 0; }

bool CMargins::GetPaperSize(int32_t index, std::string& option) const {
  option.clear();
  const auto it = m_entries.find(index);
  if (it == m_entries.end()) return false;
  option = it->second.paperSize;
  return true;
}

bool CMargins::GetMargins(int32_t index, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  left = top = right = bottom = 0;
  const auto it = m_entries.find(index);
  if (it == m_entries.end()) return false;
  left = it->second.left;
  top = it->second.top;
  right = it->second.right;
  bottom = it->second.bottom;
  return true;
}

void CMargins::ResetToDefault(int32_t index) {
  if (m_dataMgr == nullptr || index < 1 || index > kGeneralMarginsEntry) return;
  const std::string prefix = Prefix(index);
  for (const char* side : kSides) {
    std::vector<std::string> values;
    // A side whose default cannot be read or is missing keeps its current value, and the remaining
    // sides are still reset.
    if (FAILED(m_dataMgr->GetFeatureAttributeList(prefix + side, "DefaultOption", values)) || values.empty()) continue;
    m_dataMgr->SetOptionString(prefix + side, values.front());
  }
}

}  // namespace Qvpf
