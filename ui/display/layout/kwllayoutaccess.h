// The description access specialised for the layout section: the child
// entries of a node whose keywords are layout keywords of a level, as node
// handles or as names (grouped by table row, or in document order).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "framework/description/kwlaccess.h"

namespace Qvpf {

class CDeviceDescription_PlugIn_bin;

class CKWLLayoutAccess : public CKWLAccess {
 public:
  explicit CKWLLayoutAccess(CDeviceDescription_PlugIn* description);

  // For every table row whose level equals `level` (or, with `deeper`,
  // exceeds it), in row order, the child entries of that row's keyword
  // under `node` (null: the top level) are appended; the number appended.
  virtual int EnumByType(const NodeHandle* node, int level, std::list<NodeHandle>& nodes, bool deeper);
  // The values of the same entries; with `documentOrder` in the order in
  // which they stand under the node instead of grouped by row. True.
  virtual bool EnumChildren(const NodeHandle* node, int level, std::list<std::string>& names, bool deeper,
                            bool documentOrder);

  // One child entry of a layout keyword and the table row it matched.
  struct LayoutChild {
    NodeHandle node;
    size_t row;
  };
  // The child entries under `node` (null: the top level) of the rows whose
  // level lies in [minLevel, maxLevel], grouped by row in table order and
  // in document order within a row. Children are found by their value, so
  // of two entries with one keyword and value only the first counts; it is
  // listed once (walking it twice would double its subtree at every level
  // where that repeats, and a small description would fill the memory).
  std::vector<LayoutChild> LayoutChildren(const NodeHandle* node, int minLevel, int maxLevel);
  // The child entries of one keyword, each value once, without empty
  // handles.
  std::vector<NodeHandle> FindDistinctNodes(const NodeHandle* node, const char* keyword);

 private:
  std::vector<LayoutChild> CompiledLayoutChildren(const NodeHandle* node, int minLevel, int maxLevel);
  // The rows (a bit each) a keyword text of the compiled description
  // matches, found once per text.
  uint64_t RowsOfKeyword(uint16_t keyword);

  // The compiled form, read list by list; null for another kind of
  // description, which is read keyword by keyword.
  CDeviceDescription_PlugIn_bin* m_compiled = nullptr;
  std::vector<uint64_t> m_keywordRows;  // per text index; bit 63: not yet known
};

}  // namespace Qvpf
