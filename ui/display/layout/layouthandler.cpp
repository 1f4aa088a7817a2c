#include "ui/display/layout/layouthandler.h"

#include <algorithm>
#include <stdexcept>

namespace Qvpf {
namespace {

constexpr const char* kInterpreterError = "CLayoutHandler::GetInterpreter()";

}  // namespace

CLayoutHandler::~CLayoutHandler() = default;

bool CLayoutHandler::Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) {
  {
    CCriticalSection2Guard guard(m_resourceLock);
    m_resources.clear();
  }
  m_nodeMap.clear();
  m_featurePlans.clear();
  m_nodes.clear();
  m_hierarchy.clear();
  m_access = std::make_unique<CKWLLayoutAccess>(description);
  m_root = std::make_unique<CRootInterpreter>(m_access.get(), manager);
  m_dialogs = std::make_unique<CDlgInterpreter>(m_access.get(), manager);
  m_controls = std::make_unique<CCtrlInterpreter>(m_access.get(), manager);
  if (description == nullptr) return true;
  BuildNodeMap();
  BuildHierarchy();
  return true;
}

// Displays first (level-1 rows in row order), then the containers found
// under anything found so far, then the single controls; the first node of
// a name in this order is the one the map keeps.
void CLayoutHandler::BuildNodeMap() {
  std::vector<int> depths;  // per node: its nesting, so that it stays bounded
  const auto& table = LayoutTypeTable();
  auto collect = [&](const CLayoutInfo* parent, int depth, int level) {
    for (const auto& child : m_access->LayoutChildren(parent ? &parent->GetNode() : nullptr, level, level)) {
      std::string name;
      m_access->GetNodeValue(&child.node, name);
      m_nodes.push_back(std::make_unique<CLayoutInfo>(child.node, parent, table[child.row], std::move(name)));
      depths.push_back(depth);
    }
  };
  collect(nullptr, 1, 1);
  // Nodes appended during a walk are walked too, so that containers in
  // containers and controls in controls are found.
  for (int level = 2; level <= 3; ++level) {
    for (size_t i = 0; i < m_nodes.size(); ++i) {
      if (depths[i] < kMaxLayoutDepth) collect(m_nodes[i].get(), depths[i] + 1, level);
    }
  }
  m_nodeMap.reserve(m_nodes.size());
  for (const auto& node : m_nodes) m_nodeMap.try_emplace(node->GetName(), node.get());
}

void CLayoutHandler::BuildHierarchy() {
  if (!m_hierarchy.empty()) return;
  static const struct {
    const char* name;
    int32_t mode;
  } kHierarchies[] = {{"DOCPROP", 1}, {"DEVPROP", 2}};
  for (const auto& hierarchy : kHierarchies) {
    NodeHandle entry;
    if (m_access->FindNode(nullptr, "*LayoutHierarchy:", hierarchy.name, entry) && entry.index != 0)
      AddHierarchyEntries(entry, "Root", hierarchy.mode, 0);
  }
}

void CLayoutHandler::AddHierarchyEntries(const NodeHandle& entry, const std::string& parent, int32_t mode,
                                         int depth) {
  if (depth >= kMaxLayoutDepth) return;
  std::list<NodeHandle> children;
  m_access->EnumByType(&entry, 1, children, false);
  for (const NodeHandle& child : children) {
    std::string name;
    m_access->GetNodeValue(&child, name);
    m_hierarchy.push_back({name, parent, mode});
    AddHierarchyEntries(child, name, mode, depth + 1);
  }
}

const CLayoutHandler::NamedNode& CLayoutHandler::NamedNodeOf(const std::string& name, const char* error) const {
  auto it = m_nodeMap.find(name);
  if (it == m_nodeMap.end()) throw std::invalid_argument(error);
  return it->second;
}

CKWLInterpreter& CLayoutHandler::GetInterpreter(const std::string& name) {
  return InterpreterOf(NodeOf(name, kInterpreterError));
}

CKWLInterpreter& CLayoutHandler::InterpreterOf(const CLayoutInfo& node) {
  for (CKWLInterpreter* interpreter : {static_cast<CKWLInterpreter*>(m_root.get()),
                                       static_cast<CKWLInterpreter*>(m_dialogs.get()),
                                       static_cast<CKWLInterpreter*>(m_controls.get())}) {
    if (interpreter != nullptr && interpreter->Accepts(node)) return *interpreter;
  }
  // No interpreter accepts a node of level 1 outside the table's kinds;
  // the same text as for an unknown name.
  throw std::runtime_error(kInterpreterError);
}

bool CLayoutHandler::GetResourceDll(std::list<WString>& names) {
  return m_root != nullptr && m_root->GetResourceDll(names);
}

bool CLayoutHandler::QueryResourceOption(const std::string& kind, WString& name) {
  return m_root != nullptr && m_access->GetDescription() != nullptr && m_root->IsOption(kind, name);
}

bool CLayoutHandler::EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) {
  return m_root != nullptr ? m_root->EnumTopLevels(hierarchy, names) : false;
}

bool CLayoutHandler::EnumTabs(const std::string& hierarchy, std::list<std::string>& names) {
  return m_root != nullptr ? m_root->EnumTabs(hierarchy, names) : false;
}

// Pre-order over the hierarchy entries whose parent is the name. A display
// that the hierarchy nests inside itself (directly or further down) is
// listed but not walked into again, so such a layout ends; and the whole
// list is bounded, since entries repeated at every level would otherwise
// multiply it beyond any size of the description.
void CLayoutHandler::AppendDescendants(const std::string& name, std::list<std::string>& names,
                                       std::vector<std::string>& chain, size_t& budget) {
  if (chain.size() >= static_cast<size_t>(kMaxLayoutDepth)) return;
  if (std::find(chain.begin(), chain.end(), name) != chain.end()) return;
  chain.push_back(name);
  for (const LayoutHierarchyEntry& entry : m_hierarchy) {
    if (entry.parent != name) continue;
    if (budget == 0) break;
    --budget;
    names.push_back(entry.name);
    AppendDescendants(entry.name, names, chain, budget);
  }
  chain.pop_back();
}

bool CLayoutHandler::EnumDescendants(const std::string& name, std::list<std::string>& names) {
  std::vector<std::string> chain;
  size_t budget = m_hierarchy.size() * static_cast<size_t>(kMaxLayoutDepth);
  AppendDescendants(name, names, chain, budget);
  return true;
}

bool CLayoutHandler::EnumHierarchy(const std::string& name, std::list<std::string>& names, bool sort) {
  std::list<std::string> found;
  EnumDescendants(name, found);
  if (sort) {
    found.sort();
    found.unique();
  }
  names.splice(names.end(), found);
  return true;
}

bool CLayoutHandler::EnumLayout(const std::string& name, std::list<std::string>& names, bool documentOrder) {
  const CLayoutInfo& node = NodeOf(name, kInterpreterError);
  return InterpreterOf(node).EnumChildren(node, names, documentOrder);
}

bool CLayoutHandler::GetResource(const std::string& name, const std::string& attribute, WString& dll,
                                 UINT& id) {
  const CLayoutInfo& node = NodeOf(name, kInterpreterError);
  std::pair<const CLayoutInfo*, std::string> key(&node, attribute);
  {
    CCriticalSection2Guard guard(m_resourceLock);
    if (const auto it = m_resources.find(key); it != m_resources.end())
      return CKWLInterpreter::ApplyResource(it->second, dll, id);
  }
  // An attribute of no resource throws here, and is never kept.
  CKWLInterpreter::ResourceAnswer answer = InterpreterOf(node).ResolveResource(node, attribute);
  const bool found = CKWLInterpreter::ApplyResource(answer, dll, id);
  CCriticalSection2Guard guard(m_resourceLock);
  m_resources.emplace(std::move(key), std::move(answer));
  return found;
}

// Asked for every control at every refresh: what does not depend on the
// options is read once per node.
bool CLayoutHandler::GetFeature(const std::string& name, std::string& feature) {
  const NamedNode& named = NamedNodeOf(name, kInterpreterError);
  CKWLInterpreter& interpreter = InterpreterOf(*named.node);
  const CKWLInterpreter::FeaturePlan* plan = named.featurePlan.load(std::memory_order_acquire);
  if (plan == nullptr) {
    CCriticalSection2Guard guard(m_resourceLock);
    plan = named.featurePlan.load(std::memory_order_relaxed);
    if (plan == nullptr) {
      m_featurePlans.push_back(
          std::make_unique<CKWLInterpreter::FeaturePlan>(interpreter.PlanFeature(*named.node)));
      plan = m_featurePlans.back().get();
      named.featurePlan.store(plan, std::memory_order_release);
    }
  }
  return interpreter.FeatureFromPlan(*plan, feature);
}

bool CLayoutHandler::GetFeatureList(const std::string& name, std::vector<std::string>& features) {
  const CLayoutInfo& node = NodeOf(name, kInterpreterError);
  return InterpreterOf(node).GetFeatureList(node, features);
}

int32_t CLayoutHandler::GetLayoutTypeID(const std::string& name) {
  return NodeOf(name, "CLayoutHandler::GetLayoutTypeID()").GetTypeRow().typeId;
}

std::string CLayoutHandler::GetLayoutAttrID(const std::string& keyword, const std::string& name) {
  const CLayoutInfo& node = NodeOf(name, kInterpreterError);
  return InterpreterOf(node).GetAttributeString(keyword, node);
}

int32_t CLayoutHandler::GetLayoutLevel(const std::string& name) {
  const CLayoutInfo& node = NodeOf(name, kInterpreterError);
  return static_cast<int32_t>(InterpreterOf(node).CountLevel(node));
}

}  // namespace Qvpf
