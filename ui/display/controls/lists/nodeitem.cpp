#include "ui/display/controls/lists/nodeitem.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {

CNodeItem::CNodeItem(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     int32_t titleStringId)
    : CCtrlBase(owner, dataMgr, dialog, name, titleStringId) {
  StartBuild();
}

CNodeItem::~CNodeItem() { DeleteChildren(); }

void CNodeItem::StartBuild() {
  m_build = std::make_shared<TreeBuild>();
  m_build->names.insert(m_name);
}

bool CNodeItem::Initialize(CToolTip*) {
  WString text;
  GetNodeText(text);
  SetNodeText(text);
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  if (!feature.empty() && !IsAvailable()) return false;
  CreateChildren();
  // A group node without a feature survives only when something below it
  // does.
  return !feature.empty() || !m_children.empty();
}

void CNodeItem::CreateChildren() {
  std::list<std::string> names;
  if (!m_dataMgr->EnumLayout(m_name, names, true) || names.empty()) return;
  // The layout handler does not follow the entries below a node at its
  // depth limit: their names are not nodes, and asking for them would
  // throw. The tree is refused as a whole rather than shown cut short.
  if (m_dataMgr->GetLayoutLevel(m_name) >= kMaxLayoutDepth) {
    m_build->tooDeep = true;
    return;
  }
  for (const std::string& name : names) {
    if (m_build->tooDeep) return;
    if (m_dataMgr->GetLayoutTypeID(name) != kLayoutNode) continue;
    // A name already in the tree would show the same node again (or,
    // naming an ancestor, without end).
    if (!m_build->names.insert(name).second) continue;
    auto child = std::make_unique<CNodeItem>(m_owner, m_dataMgr, m_dialog, name, m_titleStringId);
    child->m_build = m_build;
    child->SetTreeWindow(m_treeWindow);
    if (child->Initialize(nullptr)) m_children.push_back(std::move(child));
  }
}

void CNodeItem::GetNodeText(WString& text) {
  text.clear();
  std::string feature;
  if (m_dataMgr->GetFeature(m_name, feature) && !feature.empty()) {
    WString name;
    if (m_dataMgr->GetFeatureDisplayNameString(feature, name)) text = StripAccelerator(FormatText(name));
    return;
  }
  WString module;
  UINT id = 0;
  if (!m_dataMgr->GetResource(m_name, "Name", module, id)) return;
  WString name;
  if (m_dataMgr->LoadResourceString(module, id, name)) text = StripAccelerator(FormatText(name));
}

void CNodeItem::SetNodeText(const WString& text) { m_text = text; }

void CNodeItem::InsertIntoTree(HTREEITEM parent) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = m_text.data();
  insert.item.cchTextMax = static_cast<int>(m_text.size());
  m_treeItem = reinterpret_cast<HTREEITEM>(SendMessageW(m_treeWindow, TVM_INSERTITEMW, 0,
                                                        reinterpret_cast<LPARAM>(&insert)));
  for (auto& child : m_children) child->InsertIntoTree(m_treeItem);
}

HWND CNodeItem::GetTreeWindow() { return m_treeWindow; }
void CNodeItem::SetTreeWindow(HWND window) { m_treeWindow = window; }
std::list<std::unique_ptr<CNodeItem>>& CNodeItem::GetChildren() { return m_children; }
HTREEITEM CNodeItem::GetTreeItem() { return m_treeItem; }

void CNodeItem::DeleteChildren() {
  // Each child deletes its own children first, in its destructor.
  m_children.clear();
}

}  // namespace Qvpf
