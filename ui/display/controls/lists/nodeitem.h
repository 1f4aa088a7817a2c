// One node of a tree-view control: a "*Node:" of the layout under a
// "*Tree:", showing its feature's display name or, without a feature, the
// resource string its "Name" attribute gives. A node survives when its
// feature is available, or, without a feature, when some node below it
// does; its children are the surviving "*Node:" entries below it, in
// document order. Nodes are inserted into the tree-view control at each
// activation of the page and deleted with their parent.
//
// The layout is outside input: a tree whose nodes nest deeper than the
// layout handler follows (their names are not in its map) is refused as a
// whole, and a name that stands twice in one tree (a node that names one
// of its ancestors, say) is built only once, so that a planted layout
// cannot recurse without end or grow the tree past its own size.
#pragma once

#include <list>
#include <memory>
#include <set>
#include <string>

#include "platform/commctrl.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CNodeItem : public CCtrlBase {
 public:
  CNodeItem(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int32_t titleStringId);
  // Deletes the children.
  ~CNodeItem() override;

  // The text, then the children; true when the node survives.
  bool Initialize(CToolTip* toolTip) override;

  // 1: TVM_INSERTITEMW below `parent`, then the children below the new
  // item, in order.
  virtual void InsertIntoTree(HTREEITEM parent);
  // 2: the surviving "*Node:" children, in document order.
  virtual void CreateChildren();
  // 3-4: the text the node shows, composed afresh; the text it keeps.
  virtual void GetNodeText(WString& text);
  virtual void SetNodeText(const WString& text);
  // 5-9
  virtual HWND GetTreeWindow();
  virtual void SetTreeWindow(HWND window);
  virtual std::list<std::unique_ptr<CNodeItem>>& GetChildren();
  virtual void DeleteChildren();
  virtual HTREEITEM GetTreeItem();

  // The text the node was given.
  const WString& GetText() const { return m_text; }
  // True when some node of this tree nests deeper than the layout handler
  // follows.
  bool IsTooDeep() const { return m_build->tooDeep; }

 protected:
  // What one build of a tree shares among its nodes.
  struct TreeBuild {
    std::set<std::string> names;  // the layout names in the tree so far
    bool tooDeep = false;
  };
  // A fresh build state for this node as the root of a tree.
  void StartBuild();

  HTREEITEM m_treeItem = nullptr;
  HWND m_treeWindow = nullptr;
  WString m_text;
  std::list<std::unique_ptr<CNodeItem>> m_children;
  std::shared_ptr<TreeBuild> m_build;
};

}  // namespace Qvpf
