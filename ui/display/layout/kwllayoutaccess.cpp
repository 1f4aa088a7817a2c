/*
 * Lists the child entries of a node whose keywords belong to layout table rows within a range of
 * levels. LayoutChildren takes one of two routes, a single pass over the node's list in a compiled
 * description or one search per table row otherwise, and both must deliver the same grouping and
 * order. EnumByType and EnumChildren turn that result into handles or names. The compiled route
 * remembers which rows each keyword text matches, filling that memory when a keyword is first met.
 */
#include "ui/display/layout/kwllayoutaccess.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {
namespace {

// Bit 63 is the "not yet known" mark, so no table row may use it: with one bit per row index, the
// table can have at most 63 rows, counting the skipped row 0.
constexpr uint64_t kUnknownRows = 1ull << 63;

bool LevelIn(const LayoutTypeRow& row, int minLevel, int maxLevel) {
  return row.level >= minLevel && row.level <= maxLevel;
}

}  // namespace

CKWLLayoutAccess::CKWLLayoutAccess(CDeviceDescription_PlugIn* description)
    : CKWLAccess(description), m_compiled(dynamic_cast<CDeviceDescription_PlugIn_bin*>(description)) {
  // The slots are indexed by string number, as the keyword field of a node record is. With another
  // kind of description the vector stays empty.
  if (m_compiled != nullptr) m_keywordRows.assign(m_compiled->Compiled().StringCount(), kUnknownRows);
}

uint64_t CKWLLayoutAccess::RowsOfKeyword(uint16_t keyword) {
  if (keyword >= m_keywordRows.size()) return 0;
  uint64_t& rows = m_keywordRows[keyword];
  if (rows == kUnknownRows) {
    // The mark must be cleared before row bits are added. A keyword that matches no row keeps 0
    // and is not compared again.
    rows = 0;
    const char* text = m_compiled->Compiled().Text(keyword);
    const auto& table = LayoutTypeTable();
    for (size_t row = 1; row < table.size(); ++row) {
      // The search goes on after a match because rows may share a keyword: matches at rows 3 and 5
      // give 8 + 32 = 40.
      if (std::strcmp(text, table[row].keyword) == 0) rows |= 1ull << row;
    }
  }
  return rows;
}

// One pass over the node's list of the compiled description, bounded by
// the list's end and by the node table (a damaged file is not read past
// either).
std::vector<CKWLLayoutAccess::LayoutChild> CKWLLayoutAccess::CompiledLayoutChildren(const NodeHandle* node,
                                                                                   int minLevel, int maxLevel) {
  std::vector<LayoutChild> children;
  NodeHandle first;
  // An empty handle has no children, whereas a null pointer means the top level; the two must not
  // be mixed up.
  if (node != nullptr && node->index == 0) return children;
  if (!m_compiled->GetFirstChild(node, &first) || first.index == 0) return children;
  const CompiledDescription& compiled = m_compiled->Compiled();
  const auto& table = LayoutTypeTable();
  // Siblings stand next to each other in the node table, and an entry with keyword 0 ends their
  // list.
  for (DWORD i = first.index; i < compiled.NodeCount() && compiled.Node(i).keyword != 0; ++i) {
    const DescriptionNodeRecord& record = compiled.Node(i);
    const uint64_t rows = RowsOfKeyword(record.keyword);
    if (rows == 0) continue;
    for (size_t row = 1; row < table.size(); ++row) {
      if (!(rows & (1ull << row)) || !LevelIn(table[row], minLevel, maxLevel)) continue;
      // Of one keyword and value only the first entry counts.
      const bool repeated = std::any_of(children.begin(), children.end(), [&](const LayoutChild& earlier) {
        if (earlier.row != row) return false;
        const DescriptionNodeRecord& other = compiled.Node(earlier.node.index);
        // Equal text indices settle the comparison at once. Otherwise differing hashes rule a
        // match out cheaply, and equal hashes still need the text comparison, since different
        // texts can share one.
        return other.value == record.value ||
               (other.valueHash == record.valueHash &&
                std::strcmp(compiled.Text(other.value), compiled.Text(record.value)) == 0);
      });
      if (!repeated) children.push_back({NodeHandle{nullptr, i}, row});
    }
  }
  // Stability keeps document order within a row: entries met as rows 5, 2, 5 become 2, 5, 5 with
  // the two fives in their old order.
  std::stable_sort(children.begin(), children.end(),
                   [](const LayoutChild& a, const LayoutChild& b) { return a.row < b.row; });
  return children;
}

std::vector<CKWLLayoutAccess::LayoutChild> CKWLLayoutAccess::LayoutChildren(const NodeHandle* node, int minLevel,
                                                                           int maxLevel) {
  if (m_compiled != nullptr) return CompiledLayoutChildren(node, minLevel, maxLevel);
  std::vector<LayoutChild> children;
  const auto& table = LayoutTypeTable();
  // Going through the rows in the outer loop yields the grouping that the compiled route gets by
  // sorting.
  for (size_t row = 1; row < table.size(); ++row) {
    if (!LevelIn(table[row], minLevel, maxLevel)) continue;
    for (const NodeHandle& handle : FindDistinctNodes(node, table[row].keyword)) children.push_back({handle, row});
  }
  return children;
}

std::vector<NodeHandle> CKWLLayoutAccess::FindDistinctNodes(const NodeHandle* node, const char* keyword) {
  std::vector<NodeHandle> found;
  FindNodes(node, keyword, found);
  std::vector<NodeHandle> distinct;
  std::unordered_set<DWORD> seen;
  for (const NodeHandle& handle : found) {
    // The first occurrence decides the position: indices 7, 0, 7, 9 leave 7, 9.
    if (handle.index != 0 && seen.insert(handle.index).second) distinct.push_back(handle);
  }
  return distinct;
}

int CKWLLayoutAccess::EnumByType(const NodeHandle* node, int level, std::list<NodeHandle>& nodes, bool deeper) {
  int appended = 0;
  // With deeper set the upper bound is the largest int, so every row from the given level upwards
  // qualifies; otherwise both bounds are the same level.
  for (const LayoutChild& child : LayoutChildren(node, level, deeper ? std::numeric_limits<int>::max() : level)) {
    nodes.push_back(child.node);
    ++appended;
  }
  return appended;
}

bool CKWLLayoutAccess::EnumChildren(const NodeHandle* node, int level, std::list<std::string>& names, bool deeper,
                                    bool documentOrder) {
  std::list<std::string> allowed;
  for (const LayoutChild& child : LayoutChildren(node, level, deeper ? std::numeric_limits<int>::max() : level)) {
    std::string value;
    GetNodeValue(&child.node, value);
    allowed.push_back(std::move(value));
  }
  if (!documentOrder) {
    // Names already in the caller's list stay in front; the new ones are moved behind them.
    names.splice(names.end(), allowed);
    return true;
  }
  // Every child entry's value in document order (every keyword begins with
  // "*"), kept where it is one of the allowed values.
  std::vector<std::string> all;
  GetValueStrings(node, "*", all, true);
  const std::unordered_set<std::string> allowedSet(allowed.begin(), allowed.end());
  for (std::string& value : all) {
    if (allowedSet.count(value)) names.push_back(std::move(value));
  }
  return true;
}

}  // namespace Qvpf
