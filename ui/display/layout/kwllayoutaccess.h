// The description access specialised for the layout section: the child
// entries of a node whose keywords are layout keywords of a level, as node
// handles or as names (grouped by table row, or in document order).
#pragma once

#include <list>
#include <string>
#include <vector>

#include "framework/description/kwlaccess.h"

namespace Qvpf {

class CKWLLayoutAccess : public CKWLAccess {
 public:
  explicit CKWLLayoutAccess(CDeviceDescription_PlugIn* description) : CKWLAccess(description) {}

  // For every table row whose level equals `level` (or, with `deeper`,
  // exceeds it), in row order, the child entries of that row's keyword
  // under `node` (null: the top level) are appended; the number appended.
  virtual int EnumByType(const NodeHandle* node, int level, std::list<NodeHandle>& nodes, bool deeper);
  // The values of the same entries; with `documentOrder` in the order in
  // which they stand under the node instead of grouped by row. True.
  virtual bool EnumChildren(const NodeHandle* node, int level, std::list<std::string>& names, bool deeper,
                            bool documentOrder);

  // The child entries of the keyword under `node` (null: the top level),
  // each once, without empty handles. Children are found by their value,
  // so two entries of one keyword and value give the first entry twice;
  // walking it twice would double its subtree at every level where that
  // repeats, and a small description would then fill the memory.
  std::vector<NodeHandle> FindDistinctNodes(const NodeHandle* node, const char* keyword);
};

}  // namespace Qvpf
