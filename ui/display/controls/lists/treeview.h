// A tree-view control whose items are the "*Node:" entries of a "*Tree:" of
// the layout (see CNodeItem). The tree is the root node: its own item stays
// null and its children are the top-level items. A tree without any
// surviving node, or one that nests deeper than the layout handler follows,
// is hidden and its initialisation fails, so the display drops it. The
// items are inserted at each page activation; a refresh rebuilds them when
// the change flags say so (never in this base: the trees of particular
// features answer them).
#pragma once

#include <string>

#include "ui/display/controls/lists/nodeitem.h"

namespace Qvpf {

class CTreeView : public CNodeItem {
 public:
  CTreeView(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int32_t titleStringId);
  ~CTreeView() override = default;

  bool Initialize(CToolTip* toolTip) override;
  // Inserts every top-level node below TVI_ROOT; 1.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnRefresh(CMsgInfo& message) override;
  // 0: the subclasses decide.
  uint32_t GetChangeFlags() override;

 private:
  // The children of a fresh build; false (and the tree hidden) when none
  // survives or the tree nests too deep.
  bool Build();
};

}  // namespace Qvpf
