/*
 * Answers questions about the layout as a whole by finding one top entry of the description
 * through m_access and collecting the values below it. When that entry is not found, the answer is
 * false and the caller's list stays as it was. GetResourceDll and EnumTopLevels gather into a
 * local list first and append it to the caller's at the end.
 */
#include "ui/display/layout/rootinterpreter.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

bool IsHierarchyName(const std::string& name) { return name == "DOCPROP" || name == "DEVPROP"; }

}  // namespace

bool CRootInterpreter::Accepts(const CLayoutInfo& node) { return node.GetTypeRow().typeId == kLayoutRoot; }

// An entry with index 0 counts as not found.
bool CRootInterpreter::FindHierarchy(const std::string& hierarchy, NodeHandle& entry) {
  return m_access->FindNode(nullptr, "*LayoutHierarchy:", hierarchy, entry) && entry.index != 0;
}

bool CRootInterpreter::GetResourceDll(std::list<WString>& names) {
  NodeHandle resdll;
  if (!m_access->FindNode(nullptr, "*Feature:", "RESDLL", resdll) || resdll.index == 0) return false;
  std::list<WString> found;
  for (const NodeHandle& option : DistinctChildren(resdll, "*Option:")) {
    std::vector<std::string> dll;
    // An option without a name adds nothing; of several strings the first counts.
    m_access->GetValueStrings(&option, "*Name:", dll);
    if (!dll.empty()) found.push_back(Utf8ToWide(dll.front()));
  }
  // unique drops only neighbouring equals, so the sort must come first; names already in the
  // caller's list are not compared.
  found.sort();
  found.unique();
  names.splice(names.end(), found);
  return true;
}

bool CRootInterpreter::IsOption(const std::string& kind, WString& name) {
  return GetDefaultResourceDll(*m_access, kind, name);
}

bool CRootInterpreter::EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) {
  if (!IsHierarchyName(hierarchy)) throw std::invalid_argument("CRootInterpreter::EnumTopLevels");
  NodeHandle entry;
  if (!FindHierarchy(hierarchy, entry)) return false;
  // Breadth first over the level-1 entries at any depth of the hierarchy.
  std::vector<std::pair<NodeHandle, int>> work;
  auto appendChildren = [&](const NodeHandle& node, int depth) {
    // The hierarchy's direct children get depth 1, so an entry at depth 64 is still listed but its
    // children are not.
    if (depth >= kMaxLayoutDepth) return;
    std::list<NodeHandle> children;
    m_access->EnumByType(&node, 1, children, false);
    for (const NodeHandle& child : children) work.emplace_back(child, depth + 1);
  };
  appendChildren(entry, 0);
  std::list<std::string> found;
  for (size_t i = 0; i < work.size(); ++i) {
    // Copied, not referenced: appendChildren grows work, which may move its elements.
    const auto [node, depth] = work[i];
    std::string value;
    if (m_access->GetNodeValue(&node, value)) found.push_back(std::move(value));
    appendChildren(node, depth);
  }
  found.sort();
  found.unique();
  names.splice(names.end(), found);
  return true;
}

bool CRootInterpreter::EnumTabs(const std::string& hierarchy, std::list<std::string>& names) {
  if (!IsHierarchyName(hierarchy)) throw std::invalid_argument("CRootInterpreter::EnumTabs");
  NodeHandle entry;
  if (!FindHierarchy(hierarchy, entry)) return false;
  m_access->GetValueStringList(&entry, "*Tab:", names);
  return true;
}

}  // namespace Qvpf
