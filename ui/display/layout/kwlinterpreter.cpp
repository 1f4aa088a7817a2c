/*
 * Answers questions about one layout node from its keyword entries, which it reads through the
 * layout access. Resource questions look only at the node's own first entry and resolve a RESDLL
 * reference in it, while feature and attribute questions descend into switch blocks and ask the
 * manager for the current option at each. The feature question has two routes that must agree:
 * FindAttribute walks everything anew, whereas PlanFeature reads the option-independent part and
 * FeatureFromPlan finishes the walk per question. CollectAttribute alone ignores the options and
 * takes every branch.
 */
#include "ui/display/layout/kwlinterpreter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

// The attribute names a node's resources are asked by, and their keywords.
const char* ResourceKeyword(const std::string& attribute) {
  static const struct {
    const char* attribute;
    const char* keyword;
  } kKeywords[] = {{"Resource", "*Resource:"},
                   {"Title", "*Title:"},
                   {"Name", "*rcNameID:"},
                   {"SubResource", "*SubResource:"},
                   {"FavoriteName", "*FavoriteName:"}};
  for (const auto& entry : kKeywords) {
    if (attribute == entry.attribute) return entry.keyword;
  }
  // Null tells ResolveResource to throw, so an unknown attribute name is kept apart from a known
  // attribute the node lacks.
  return nullptr;
}

// Only the digits 0 to 9, and no wrap past 32 bits: a wrapped number would
// name another dialog item.
bool ParseResourceId(const std::string& text, UINT& id) {
  // Checking the limit after each digit keeps the number within 32 bits, so the next
  // multiplication cannot overflow 64. With "4294967296" the first nine digits pass and the last
  // gives 429496729 * 10 + 6, one above the limit, so the text is refused and id stays as it was.
  // An empty text runs no step and gives 0.
  uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(c - '0');
    if (number > 0xFFFFFFFFull) return false;
  }
  id = static_cast<UINT>(number);
  return true;
}

}  // namespace

std::vector<NodeHandle> CKWLInterpreter::DistinctChildren(const NodeHandle& node, const char* keyword) {
  return m_access->FindDistinctNodes(&node, keyword);
}

// Level 2 with the deeper flag set leaves out level-1 entries, so a display standing under the
// node is not listed among its children.
bool CKWLInterpreter::EnumChildren(const CLayoutInfo& node, std::list<std::string>& names, bool documentOrder) {
  return m_access->EnumChildren(&node.GetNode(), 2, names, true, documentOrder);
}

// In "RESDLL.Main.120" the prefix starts at 0, the option at 7 and the next dot is at 11, so the
// option is the four characters "Main" and the id text is "120". The prefix may also stand further
// inside the text. The first dot after the prefix ends the option, so an option name cannot hold a
// dot, and a second dot in the id part makes the parse fail.
bool CKWLInterpreter::ResolveResourceDll(const std::string& value, WString& dll, UINT& id) {
  static const std::string kPrefix = "RESDLL.";
  const size_t start = value.find(kPrefix);
  if (start == std::string::npos) return false;
  const size_t optionStart = start + kPrefix.size();
  const size_t dot = value.find('.', optionStart);
  if (dot == std::string::npos) return false;
  NodeHandle resdll, option;
  if (!m_access->FindNode(nullptr, "*Feature:", "RESDLL", resdll) || resdll.index == 0) return false;
  if (!m_access->FindNode(&resdll, "*Option:", value.substr(optionStart, dot - optionStart), option) ||
      option.index == 0)
    return false;
  std::vector<std::string> names;
  m_access->GetValueStrings(&option, "*Name:", names);
  // The name is handed over before the id is parsed, so a reference with a bad id returns false
  // and still changes dll. ResolveResource therefore records hasDll separately from found.
  if (!names.empty()) dll = Utf8ToWide(names.front());
  return ParseResourceId(value.substr(dot + 1), id);
}

bool CKWLInterpreter::GetResource(const CLayoutInfo& node, const std::string& attribute, WString& dll,
                                  UINT& id) {
  return ApplyResource(ResolveResource(node, attribute), dll, id);
}

CKWLInterpreter::ResourceAnswer CKWLInterpreter::ResolveResource(const CLayoutInfo& node,
                                                                 const std::string& attribute) {
  const char* keyword = ResourceKeyword(attribute);
  if (keyword == nullptr) throw std::invalid_argument("CKWLInterpreter::GetResource");
  ResourceAnswer answer;
  std::vector<std::string> values;
  m_access->GetValueStrings(&node.GetNode(), keyword, values);
  // This answer has found false and id 0, which ApplyResource turns into a zeroed id and an
  // untouched dll text.
  if (values.empty()) return answer;
  // A marker no conversion gives (two noncharacters after a zero), so that
  // a name given as an empty text still counts as given.
  static const WString kNoName(WSTR("\0\uFFFF\uFFFF"), 3);
  WString dll = kNoName;
  UINT parsed = 0;
  answer.found = ResolveResourceDll(values.front(), dll, parsed);
  answer.hasDll = dll != kNoName;
  if (answer.hasDll) answer.dll = std::move(dll);
  if (answer.found) answer.id = parsed;
  return answer;
}

// The id is overwritten even when nothing was found, but dll keeps the caller's text unless the
// answer brings one. CLayoutHandler::GetResource uses this for fresh and kept answers alike, so
// both leave the caller with the same result.
bool CKWLInterpreter::ApplyResource(const ResourceAnswer& answer, WString& dll, UINT& id) {
  id = answer.id;
  if (answer.hasDll) dll = answer.dll;
  return answer.found;
}

// A switch matches nothing, not even its default, when its feature or the
// feature's current option cannot be read: a control must not bind the
// default's feature only because the manager failed.
bool CKWLInterpreter::MatchCase(const NodeHandle& switchNode, NodeHandle& caseNode) {
  std::string feature;
  if (!m_access->GetNodeValue(&switchNode, feature) || m_manager == nullptr) return false;
  std::string option;
  if (m_manager->GetOptionString(feature, option) != S_OK) return false;
  // A case is found by the option text as its value; a handle with index 0 is empty and counts as
  // no match, which leads on to the default.
  if (m_access->FindNode(&switchNode, "*Case:", option, caseNode) && caseNode.index != 0) return true;
  const std::vector<NodeHandle> defaults = DistinctChildren(switchNode, "*Default:");
  if (defaults.empty()) return false;
  caseNode = defaults.front();
  return true;
}

bool CKWLInterpreter::FindAttribute(const NodeHandle& node, const std::string& keyword, std::string& value,
                                    int depth) {
  // Asked for a control's feature and resource at every refresh: the first
  // value alone, without a copy of every value.
  if (m_access->GetFirstValueString(&node, keyword, value)) return true;
  // The depth grows by one per nested case, so deeply nested switch blocks end the search instead
  // of exhausting the stack.
  if (depth >= kMaxLayoutDepth) return false;
  for (const NodeHandle& switchNode : DistinctChildren(node, "*Switch:")) {
    NodeHandle caseNode;
    // A matching case that lacks the keyword does not end the search: the next switch block of the
    // same node is still tried.
    if (MatchCase(switchNode, caseNode) &&
        FindAttribute(caseNode, keyword, value, depth + 1))
      return true;
  }
  return false;
}

void CKWLInterpreter::CollectAttribute(const NodeHandle& node, const std::string& keyword,
                                       std::vector<std::string>& values, int depth) {
  // The vector is shared by the whole recursion, so only growth shows that this node has values of
  // its own. If it held two values and still holds two, the switch blocks are visited; if it grew,
  // they are skipped, just as FindAttribute would not look past an own value.
  const size_t before = values.size();
  m_access->GetValueStrings(&node, keyword, values);
  if (values.size() != before || depth >= kMaxLayoutDepth) return;
  for (const NodeHandle& switchNode : DistinctChildren(node, "*Switch:")) {
    for (const char* branch : {"*Case:", "*Default:"}) {
      for (const NodeHandle& caseNode : DistinctChildren(switchNode, branch))
        CollectAttribute(caseNode, keyword, values, depth + 1);
    }
  }
}

bool CKWLInterpreter::GetFeature(const CLayoutInfo& node, std::string& feature) {
  return FindAttribute(node.GetNode(), "*Feature:", feature, 0);
}

// The same walk as FindAttribute's first level, with what does not depend
// on the options read once: MatchCase's look-ups and each case's own value.
CKWLInterpreter::FeaturePlan CKWLInterpreter::PlanFeature(const CLayoutInfo& node) {
  static const std::string kFeature = "*Feature:";
  FeaturePlan plan;
  plan.hasOwn = m_access->GetFirstValueString(&node.GetNode(), kFeature, plan.own);
  // Without a manager MatchCase fails for every switch block, so a plan without switches gives the
  // same answer.
  if (plan.hasOwn || m_manager == nullptr) return plan;
  auto planCase = [&](const NodeHandle& caseNode, std::string option) {
    FeatureCase c;
    c.option = std::move(option);
    c.node = caseNode;
    c.hasOwn = m_access->GetFirstValueString(&caseNode, kFeature, c.own);
    return c;
  };
  for (const NodeHandle& switchNode : DistinctChildren(node.GetNode(), "*Switch:")) {
    FeatureSwitch planned;
    // A switch whose feature cannot be read matches nothing.
    if (!m_access->GetNodeValue(&switchNode, planned.feature)) continue;
    std::vector<std::string> options;
    m_access->GetValueStrings(&switchNode, "*Case:", options);
    for (std::string& option : options) {
      NodeHandle caseNode;
      // Each option is looked up by value, as MatchCase does, so the plan holds the very node the
      // full walk would reach.
      if (m_access->FindNode(&switchNode, "*Case:", option, caseNode) && caseNode.index != 0)
        planned.cases.push_back(planCase(caseNode, std::move(option)));
    }
    const std::vector<NodeHandle> defaults = DistinctChildren(switchNode, "*Default:");
    planned.hasDefault = !defaults.empty();
    // The default is kept apart from the cases and its empty option is never compared; it is
    // chosen only when no case matches.
    if (planned.hasDefault) planned.byDefault = planCase(defaults.front(), std::string());
    plan.switches.push_back(std::move(planned));
  }
  return plan;
}

bool CKWLInterpreter::FeatureFromPlan(const FeaturePlan& plan, std::string& feature) {
  if (plan.hasOwn) {
    feature = plan.own;
    return true;
  }
  // Without a manager the plan has no switch blocks.
  std::string option;
  for (const FeatureSwitch& planned : plan.switches) {
    // An unreadable option skips this switch block together with its default, as in MatchCase, and
    // the later blocks are still asked.
    if (m_manager->GetOptionString(planned.feature, option) != S_OK) continue;
    // As the description's look-up by value compares: up to the first NUL.
    const FeatureCase* match = nullptr;
    for (const FeatureCase& c : planned.cases) {
      if (std::strcmp(c.option.c_str(), option.c_str()) == 0) {
        match = &c;
        break;
      }
    }
    if (match == nullptr && planned.hasDefault) match = &planned.byDefault;
    if (match == nullptr) continue;
    if (match->hasOwn) {
      feature = match->own;
      return true;
    }
    // The case lies one level below the planned node, so the walk resumes at depth 1 and meets the
    // depth limit where FindAttribute started at 0 would. If it finds nothing, the next switch
    // block has its turn.
    if (FindAttribute(match->node, "*Feature:", feature, 1)) return true;
  }
  return false;
}

// Sorting and removing duplicates touch only the local list, so what the caller already holds
// stays in front, unsorted and uncompared. With "B" in features and "B", "A", "B" found, the
// result is "B", "A", "B".
bool CKWLInterpreter::GetFeatureList(const CLayoutInfo& node, std::vector<std::string>& features) {
  std::vector<std::string> found;
  CollectAttribute(node.GetNode(), "*Feature:", found, 0);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  features.insert(features.end(), found.begin(), found.end());
  return true;
}

std::string CKWLInterpreter::GetAttributeString(const std::string& keyword, const CLayoutInfo& node) {
  std::string value;
  if (!FindAttribute(node.GetNode(), keyword, value, 0)) return std::string();
  return value;
}

// Accepts nothing, so CLayoutHandler can choose a derived interpreter only if that class overrides
// this.
bool CKWLInterpreter::Accepts(const CLayoutInfo&) { return false; }

// The node itself counts, so one without a parent is at level 1 and its grandchild at level 3.
unsigned CKWLInterpreter::CountLevel(const CLayoutInfo& node) {
  unsigned level = 0;
  for (const CLayoutInfo* at = &node; at != nullptr; at = at->GetParent()) ++level;
  return level;
}

}  // namespace Qvpf
