/*
 * Builds the tree's nodes in memory first and inserts them into the window only when the page is
 * activated. Initialize and OnRefresh share Build, which starts from an empty child list each
 * time.
 */
#include "ui/display/controls/lists/treeview.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/texts/tooltip.h"

namespace Qvpf {

CTreeView::CTreeView(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     int32_t titleStringId)
    : CNodeItem(owner, dataMgr, dialog, name, titleStringId) {}

bool CTreeView::Initialize(CToolTip* toolTip) {
  SetTreeWindow(GetControlWindow());
  std::string feature;
  if (m_dataMgr->GetFeature(m_name, feature) && toolTip != nullptr) toolTip->AddTool(GetControlWindow());
  return Build();
}

bool CTreeView::Build() {
  DeleteChildren();
  StartBuild();
  CreateChildren();
  // A tree that is too deep is emptied here, so it takes the same hidden path as one without
  // nodes.
  if (IsTooDeep()) DeleteChildren();
  if (!m_children.empty()) return true;
  ApplyState(kDspHidden, nullptr);
  return false;
}

LRESULT CTreeView::OnPageActivate(CMsgInfo&) {
  for (auto& child : m_children) child->InsertIntoTree(TVI_ROOT);
  return 1;
}

LRESULT CTreeView::OnRefresh(CMsgInfo& message) {
  if (GetChangeFlags() == 0) return 0;
  DeleteChildren();
  // DeleteChildren drops only the nodes; without this message OnPageActivate would add the new
  // items after the old ones.
  SendMessageW(GetTreeWindow(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  Build();
  OnPageActivate(message);
  return 0;
}

uint32_t CTreeView::GetChangeFlags() { return 0; }

}  // namespace Qvpf
