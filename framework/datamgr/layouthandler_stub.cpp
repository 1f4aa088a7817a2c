// The layout handler over the description's layout section.
#include "framework/datamgr/layouthandler_stub.h"

#include <algorithm>
#include <stdexcept>

#include "framework/description/kwlaccess.h"
#include "framework/description/resourcehandler.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

// Nesting deeper than this (switch blocks in switch blocks, displays in
// displays) is not followed: a description is a finite tree, but a planted
// one must not exhaust the stack.
constexpr int kMaxDepth = 64;

// Answers questions about the property pages from the description's layout section. Initialize
// must come first: it flattens the section into a node list with parent indexes, a map from name
// to node, and a separate list of parent-child display entries. Queries on a named node look it up
// in the map and then read its entries from the description at each call. Attributes may sit
// inside switch blocks, which are resolved against the options the manager reports at that moment,
// so the same question can get another answer after an option changes.
constexpr const char* kInterpreterError = "CLayoutHandler::GetInterpreter()";

// Sorting has to come first, since unique removes equal neighbours only.
void SortUnique(std::list<std::string>& names) {
  names.sort();
  names.unique();
}

}  // namespace

// Each row holds a type id, a level and a keyword. Nodes keep the index of their row, and the
// level decides in which pass of BuildNodes the keyword is searched. "*Menu:" and "*Tree:" have a
// row in level 1 and in level 2 with the same type id, because they can stand alone or inside a
// display. Row order matters: it sets the grouping in EnumLayout and which of two nodes with one
// name is found first.
const std::vector<LayoutTypeRow>& LayoutTypeTable() {
  static const std::vector<LayoutTypeRow> table{
      {0, 0, "Root"},
      {1, 1, "*Tab:"},
      {2, 1, "*Dialog:"},
      {3, 1, "*PropSheet:"},
      {4, 1, "*PropPage:"},
      {24, 1, "*Menu:"},
      {27, 1, "*Tree:"},
      {24, 2, "*Menu:"},
      {25, 2, "*MenuItem:"},
      {26, 2, "*MenuSeparator:"},
      {27, 2, "*Tree:"},
      {28, 2, "*Node:"},
      {15, 2, "*RadioButtons:"},
      {16, 2, "*RadioButtonsWithGroup:"},
      {6, 2, "*StaticTextWithGroup:"},
      {5, 3, "*StaticText:"},
      {7, 3, "*StaticTextTitle:"},
      {8, 3, "*StaticTextDescription:"},
      {9, 3, "*ComboBox:"},
      {10, 3, "*IconicComboBox:"},
      {11, 3, "*ListBox:"},
      {12, 3, "*EditBox:"},
      {13, 3, "*EditComboBox:"},
      {14, 3, "*PushButton:"},
      {17, 3, "*RadioButton:"},
      {18, 3, "*CheckBox:"},
      {19, 3, "*SpinEditBox:"},
      {20, 3, "*Bitmap:"},
      {21, 3, "*ClickBitmap:"},
      {22, 3, "*DateTime:"},
      {23, 3, "*Slider:"},
      {29, 3, "*SubNode:"},
      {30, 3, "*StaticControl:"},
  };
  return table;
}

// Clearing all three containers lets a second call start afresh instead of adding to the old
// layout. Both pointers are kept for later queries, not just for the building here.
bool CLayoutHandlerStub::Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) {
  m_description = description;
  m_manager = manager;
  m_nodes.clear();
  m_nodeMap.clear();
  m_hierarchy.clear();
  if (m_description == nullptr) return true;  // an empty layout: every name is unknown
  BuildNodes();
  BuildHierarchy();
  return true;
}

// A handle with index 0 stands for the top of the description and is passed on as null.
std::vector<NodeHandle> CLayoutHandlerStub::Children(const NodeHandle& node, const char* keyword) {
  std::vector<NodeHandle> nodes;
  if (m_description) m_description->FindNodes(node.index ? &node : nullptr, keyword, nodes);
  return nodes;
}

std::vector<std::string> CLayoutHandlerStub::ChildValues(const NodeHandle& node, const char* keyword) {
  std::vector<std::string> values;
  if (m_description) m_description->GetValueStrings(node.index ? &node : nullptr, values, keyword, false);
  return values;
}

// Displays first (level-1 rows in row order), then the containers found
// under anything found so far, then the single controls; the first node of
// a name in this order is the one the map keeps.
void CLayoutHandlerStub::BuildNodes() {
  const auto& table = LayoutTypeTable();
  const NodeHandle root;
  for (size_t row = 0; row < table.size(); ++row) {
    if (table[row].level != 1) continue;
    for (const NodeHandle& handle : Children(root, table[row].keyword)) {
      const char* value = m_description->GetNodeValue(&handle);
      // Parent -1 marks a top-level display; GetLayoutLevel stops climbing there.
      m_nodes.push_back({handle, -1, static_cast<int32_t>(row), value ? value : ""});
    }
  }
  // Level 2 has to be finished before level 3 starts, so that the single controls are also
  // searched for inside every container found.
  for (int32_t level = 2; level <= 3; ++level) {
    // Nodes appended during the walk are walked too.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
      for (size_t row = 0; row < table.size(); ++row) {
        if (table[row].level != level) continue;
        // The handle is copied because push_back below may move the vector's storage and leave a
        // reference dangling.
        const NodeHandle parent = m_nodes[i].handle;
        for (const NodeHandle& handle : Children(parent, table[row].keyword)) {
          const char* value = m_description->GetNodeValue(&handle);
          m_nodes.push_back({handle, static_cast<int32_t>(i), static_cast<int32_t>(row), value ? value : ""});
        }
      }
    }
  }
  // emplace does not overwrite, so the lowest index wins: if a "*Tab:" and a "*CheckBox:" share a
  // name, the name leads to the tab.
  for (size_t i = 0; i < m_nodes.size(); ++i) m_nodeMap.emplace(m_nodes[i].name, static_cast<int32_t>(i));
}

bool CLayoutHandlerStub::FindHierarchy(const std::string& hierarchy, NodeHandle& entry) {
  if (m_description == nullptr) return false;
  return m_description->FindNode(nullptr, &entry, "*LayoutHierarchy:", hierarchy.c_str()) == S_OK && entry.index;
}

// Both hierarchies hang below the same parent name "Root", DOCPROP entries first with mode 1, then
// DEVPROP entries with mode 2. Walking from "Root" therefore yields the displays of both.
void CLayoutHandlerStub::BuildHierarchy() {
  NodeHandle entry;
  if (FindHierarchy("DOCPROP", entry)) AddHierarchyEntries(entry, "Root", 1, 0);
  if (FindHierarchy("DEVPROP", entry)) AddHierarchyEntries(entry, "Root", 2, 0);
}

// Records each display before its own children, which gives the list its pre-order. The link to
// the parent is its name, not an index, so AppendDescendants can start from any display name.
void CLayoutHandlerStub::AddHierarchyEntries(const NodeHandle& entry, const std::string& parent, int32_t mode,
                                             int depth) {
  if (depth >= kMaxDepth) return;
  const auto& table = LayoutTypeTable();
  for (const LayoutTypeRow& row : table) {
    if (row.level != 1) continue;
    for (const NodeHandle& child : Children(entry, row.keyword)) {
      const char* value = m_description->GetNodeValue(&child);
      const std::string name = value ? value : "";
      m_hierarchy.push_back({name, parent, mode});
      AddHierarchyEntries(child, name, mode, depth + 1);
    }
  }
}

// The reference points into m_nodes and holds until the next Initialize.
const CLayoutHandlerStub::Node& CLayoutHandlerStub::NodeOf(const std::string& name) const {
  auto it = m_nodeMap.find(name);
  if (it == m_nodeMap.end()) throw std::invalid_argument(kInterpreterError);
  return m_nodes[static_cast<size_t>(it->second)];
}

bool CLayoutHandlerStub::GetResourceDll(std::list<std::u16string>& names) {
  if (m_description == nullptr) return false;
  NodeHandle resdll;
  if (m_description->FindNode(nullptr, &resdll, "*Feature:", "RESDLL") != S_OK || resdll.index == 0) return false;
  // Collected in a list of its own so that sorting and removing duplicates leave what the caller's
  // list already holds untouched.
  std::list<std::u16string> found;
  for (const NodeHandle& option : Children(resdll, "*Option:")) {
    const std::vector<std::string> dll = ChildValues(option, "*Name:");
    // An option without a "*Name:" is skipped; of several, the first counts.
    if (!dll.empty()) found.push_back(Utf8ToWide(dll.front()));
  }
  found.sort();
  found.unique();
  names.splice(names.end(), found);
  return true;
}

bool CLayoutHandlerStub::QueryResourceOption(const std::string& kind, std::u16string& name) {
  if (m_description == nullptr) return false;
  CKWLAccess access(m_description);
  return GetDefaultResourceDll(access, kind, name);
}

bool CLayoutHandlerStub::EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) {
  if (hierarchy != "DOCPROP" && hierarchy != "DEVPROP") throw std::invalid_argument("CRootInterpreter::EnumTopLevels");
  NodeHandle entry;
  if (!FindHierarchy(hierarchy, entry)) return false;
  // Breadth first over the level-1 entries at any depth.
  std::vector<NodeHandle> work;
  const auto& table = LayoutTypeTable();
  auto appendChildren = [&](const NodeHandle& node) {
    for (const LayoutTypeRow& row : table) {
      if (row.level != 1) continue;
      for (const NodeHandle& child : Children(node, row.keyword)) work.push_back(child);
    }
  };
  appendChildren(entry);
  std::list<std::string> found;
  for (size_t i = 0; i < work.size(); ++i) {
    // A copy, since appendChildren grows the vector this element lives in. That growth is also why
    // the loop uses an index and reads size() each time round.
    const NodeHandle node = work[i];
    // An entry without a value adds no name, but its children are still visited.
    if (const char* value = m_description->GetNodeValue(&node)) found.push_back(value);
    appendChildren(node);
  }
  SortUnique(found);
  names.splice(names.end(), found);
  return true;
}

bool CLayoutHandlerStub::EnumTabs(const std::string& hierarchy, std::list<std::string>& names) {
  if (hierarchy != "DOCPROP" && hierarchy != "DEVPROP") throw std::invalid_argument("CRootInterpreter::EnumTabs");
  NodeHandle entry;
  if (!FindHierarchy(hierarchy, entry)) return false;
  // Takes the direct "*Tab:" entries only, without sorting or removing duplicates.
  for (std::string& tab : ChildValues(entry, "*Tab:")) names.push_back(std::move(tab));
  return true;
}

// Pre-order over the hierarchy entries whose parent is the name. A display
// that the hierarchy nests inside itself (directly or further down) is not
// walked into again, so such a layout ends instead of recursing forever.
void CLayoutHandlerStub::AppendDescendants(const std::string& name, std::list<std::string>& names,
                                           std::vector<std::string>& chain) {
  if (chain.size() >= static_cast<size_t>(kMaxDepth)) return;
  // The chain holds the names on the path from the start to here. If A holds B and B holds A,
  // starting at A gives B, then A, and stops because A is already in the chain.
  if (std::find(chain.begin(), chain.end(), name) != chain.end()) return;
  chain.push_back(name);
  for (const HierarchyEntry& entry : m_hierarchy) {
    if (entry.parent != name) continue;
    names.push_back(entry.name);
    AppendDescendants(entry.name, names, chain);
  }
  // Removing the name again lets a display that appears under two parents be walked under each.
  chain.pop_back();
}

// An unknown name gives true and adds nothing; unlike the queries that go through NodeOf, this one
// does not throw.
bool CLayoutHandlerStub::EnumHierarchy(const std::string& name, std::list<std::string>& names, bool sort) {
  std::list<std::string> found;
  std::vector<std::string> chain;
  AppendDescendants(name, found, chain);
  if (sort) SortUnique(found);
  names.splice(names.end(), found);
  return true;
}

bool CLayoutHandlerStub::EnumLayout(const std::string& name, std::list<std::string>& names, bool documentOrder) {
  const Node& node = NodeOf(name);
  // The controls: child entries of level-2 and level-3 keywords, grouped by
  // row.
  std::vector<std::string> allowed;
  for (const LayoutTypeRow& row : LayoutTypeTable()) {
    if (row.level < 2) continue;
    for (std::string& value : ChildValues(node.handle, row.keyword)) allowed.push_back(std::move(value));
  }
  if (!documentOrder) {
    names.insert(names.end(), allowed.begin(), allowed.end());
    return true;
  }
  // The wildcard returns the node's values in document order whatever their keyword, so they are
  // filtered by the control names gathered above.
  std::vector<std::string> all;
  m_description->GetValueStrings(&node.handle, all, "*", true);
  for (const std::string& value : all) {
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) names.push_back(value);
  }
  return true;
}

// Splits a reference at its dots: in "RESDLL.Opt.1234" the option starts at 7, the next dot is at
// 10, and the result is the first "*Name:" of option "Opt" with id 1234. Text before "RESDLL." is
// ignored.
bool CLayoutHandlerStub::ResolveResourceReference(const std::string& value, std::u16string& dll, UINT& id) {
  const size_t start = value.find("RESDLL.");
  if (start == std::string::npos) return false;
  const size_t optionStart = start + 7;
  const size_t dot = value.find('.', optionStart);
  if (dot == std::string::npos) return false;
  const std::string option = value.substr(optionStart, dot - optionStart);
  const std::string digits = value.substr(dot + 1);
  if (m_description == nullptr) return false;
  NodeHandle resdll, optionNode;
  if (m_description->FindNode(nullptr, &resdll, "*Feature:", "RESDLL") != S_OK || resdll.index == 0) return false;
  if (m_description->FindNode(&resdll, &optionNode, "*Option:", option.c_str()) != S_OK || optionNode.index == 0)
    return false;
  const std::vector<std::string> names = ChildValues(optionNode, "*Name:");
  if (!names.empty()) dll = Utf8ToWide(names.front());
  uint64_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit number cannot overflow: 4294967295 is accepted,
    // 4294967296 is refused.
    if (number > 0xFFFFFFFFull) return false;
  }
  id = static_cast<UINT>(number);
  return true;
}

bool CLayoutHandlerStub::GetResource(const std::string& name, const std::string& attribute, std::u16string& dll,
                                     UINT& id) {
  const Node& node = NodeOf(name);
  static const std::map<std::string, const char*> kKeywords{{"Resource", "*Resource:"},
                                                           {"Title", "*Title:"},
                                                           {"Name", "*rcNameID:"},
                                                           {"SubResource", "*SubResource:"},
                                                           {"FavoriteName", "*FavoriteName:"}};
  auto keyword = kKeywords.find(attribute);
  if (keyword == kKeywords.end()) throw std::invalid_argument("CKWLInterpreter::GetResource");
  // The id is cleared first, so it reads 0 whenever the answer is false.
  id = 0;
  const std::vector<std::string> values = ChildValues(node.handle, keyword->second);
  if (values.empty()) return false;
  return ResolveResourceReference(values.front(), dll, id);
}

// A switch matches nothing, not even its default, when its feature or the
// feature's option cannot be read.
bool CLayoutHandlerStub::MatchCase(const NodeHandle& switchNode, NodeHandle& caseNode) {
  const char* feature = m_description->GetNodeValue(&switchNode);
  if (feature == nullptr || m_manager == nullptr) return false;
  std::string option;
  if (m_manager->GetOptionString(feature, option) != S_OK) return false;
  if (m_description->FindNode(&switchNode, &caseNode, "*Case:", option.c_str()) == S_OK && caseNode.index)
    return true;
  // Reached when no "*Case:" bears the current option; the first "*Default:" is then taken.
  const std::vector<NodeHandle> defaults = Children(switchNode, "*Default:");
  if (defaults.empty()) return false;
  caseNode = defaults.front();
  return true;
}

// The node's own value wins over its switches. Otherwise the switches are tried in order, and one
// whose matching case lacks the keyword does not end the search: the next switch is tried.
bool CLayoutHandlerStub::FindAttribute(const NodeHandle& node, const char* keyword, std::string& value, int depth) {
  const std::vector<std::string> own = ChildValues(node, keyword);
  if (!own.empty()) {
    value = own.front();
    return true;
  }
  if (depth >= kMaxDepth) return false;
  for (const NodeHandle& switchNode : Children(node, "*Switch:")) {
    NodeHandle caseNode;
    if (MatchCase(switchNode, caseNode) && FindAttribute(caseNode, keyword, value, depth + 1)) return true;
  }
  return false;
}

// Follows the same path as FindAttribute but enters every case and default instead of the matching
// one, so it needs no manager. Whatever FindAttribute can return for a node is therefore among
// these values.
void CLayoutHandlerStub::CollectAttribute(const NodeHandle& node, const char* keyword,
                                          std::vector<std::string>& values, int depth) {
  std::vector<std::string> own = ChildValues(node, keyword);
  if (!own.empty()) {
    values.insert(values.end(), own.begin(), own.end());
    return;
  }
  if (depth >= kMaxDepth) return;
  for (const NodeHandle& switchNode : Children(node, "*Switch:")) {
    for (const NodeHandle& caseNode : Children(switchNode, "*Case:")) CollectAttribute(caseNode, keyword, values, depth + 1);
    for (const NodeHandle& caseNode : Children(switchNode, "*Default:"))
      CollectAttribute(caseNode, keyword, values, depth + 1);
  }
}

bool CLayoutHandlerStub::GetFeature(const std::string& name, std::string& feature) {
  const Node& node = NodeOf(name);
  // When nothing is bound now, the answer is false and the caller's text stays unchanged.
  return FindAttribute(node.handle, "*Feature:", feature, 0);
}

bool CLayoutHandlerStub::GetFeatureList(const std::string& name, std::vector<std::string>& features) {
  const Node& node = NodeOf(name);
  std::vector<std::string> found;
  CollectAttribute(node.handle, "*Feature:", found, 0);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  features.insert(features.end(), found.begin(), found.end());
  // True even when the node can bind no feature; callers see that from the list.
  return true;
}

int32_t CLayoutHandlerStub::GetLayoutTypeID(const std::string& name) {
  // Looks the name up itself rather than through NodeOf, so that an unknown name throws with this
  // operation's own text.
  auto it = m_nodeMap.find(name);
  if (it == m_nodeMap.end()) throw std::invalid_argument("CLayoutHandler::GetLayoutTypeID()");
  return LayoutTypeTable()[static_cast<size_t>(m_nodes[static_cast<size_t>(it->second)].row)].typeId;
}

std::string CLayoutHandlerStub::GetLayoutAttrID(const std::string& keyword, const std::string& name) {
  const Node& node = NodeOf(name);
  std::string value;
  // An absent attribute and an empty one look the same to the caller.
  if (!FindAttribute(node.handle, keyword.c_str(), value, 0)) return std::string();
  return value;
}

// Counts the steps up to a top-level display, which is not the level in the type table: a
// "*CheckBox:" directly in a tab has table level 3 but gives 2 here. The climb ends because a
// parent is stored before its children and so has a smaller index.
int32_t CLayoutHandlerStub::GetLayoutLevel(const std::string& name) {
  const Node* node = &NodeOf(name);
  int32_t level = 1;
  while (node->parent >= 0) {
    node = &m_nodes[static_cast<size_t>(node->parent)];
    ++level;
  }
  return level;
}

}  // namespace Qvpf
