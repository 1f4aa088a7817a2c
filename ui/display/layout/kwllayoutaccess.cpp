#include "ui/display/layout/kwllayoutaccess.h"

#include <unordered_set>
#include <vector>

#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {

std::vector<NodeHandle> CKWLLayoutAccess::FindDistinctNodes(const NodeHandle* node, const char* keyword) {
  std::vector<NodeHandle> found;
  FindNodes(node, keyword, found);
  std::vector<NodeHandle> distinct;
  std::unordered_set<DWORD> seen;
  for (const NodeHandle& handle : found) {
    if (handle.index != 0 && seen.insert(handle.index).second) distinct.push_back(handle);
  }
  return distinct;
}

int CKWLLayoutAccess::EnumByType(const NodeHandle* node, int level, std::list<NodeHandle>& nodes, bool deeper) {
  int appended = 0;
  for (const LayoutTypeRow& row : LayoutTypeTable()) {
    if (row.level != level && !(deeper && row.level > level)) continue;
    for (const NodeHandle& handle : FindDistinctNodes(node, row.keyword)) {
      nodes.push_back(handle);
      ++appended;
    }
  }
  return appended;
}

bool CKWLLayoutAccess::EnumChildren(const NodeHandle* node, int level, std::list<std::string>& names, bool deeper,
                                    bool documentOrder) {
  std::list<std::string> allowed;
  for (const LayoutTypeRow& row : LayoutTypeTable()) {
    if (row.level != level && !(deeper && row.level > level)) continue;
    GetValueStringList(node, row.keyword, allowed, false);
  }
  if (!documentOrder) {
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
