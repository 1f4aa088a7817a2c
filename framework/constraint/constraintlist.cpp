/*
 * Parses constraint entries of the device description and tests candidate settings against them.
 * LoadConstraintsArrays finds the array nodes, Load has each entry parsed by ParseList, and the
 * queries of CConstraintsArray then pick entries, check the array's other conditions with
 * IsApplicable and let the chosen entries write into the caller's result object. Conditions are
 * read through the shared view at query time, while DEFAULT, CURRENT and the dim-out policy are
 * fixed when an entry is parsed. The view's macro switch recorder is shared too: Evaluate clears
 * it before each entry and copies it afterwards.
 */
#include "framework/constraint/constraintlist.h"

#include <algorithm>
#include <list>

#include "framework/constraint/cstdmm.h"
#include "framework/constraint/cstmacro.h"
#include "framework/constraint/cstsyntax.h"
#include "framework/description/kwlaccess.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {

constexpr char kNotSameAsPaperSize[] = "OutputPaperSize_NotSameAsPaperSize";

struct ActionKeyword {
  const char* keyword;
  int32_t kind;
};

// DIMOUTNOTALLOW is absent because it has no kind of its own; ParseActionKind turns it into
// NOTALLOW or DIMOUT before this table is searched.
constexpr ActionKeyword kActionKeywords[] = {
    {"NORMAL", kCstNormal},       {"SILENTCHANGE", kCstSilentChange},
    {"CHANGE", kCstChange},       {"SELECTIONCHANGE", kCstSelectionChange},
    {"SELECTION", kCstSelection}, {"NOTALLOW", kCstNotAllow},
    {"SHOW", kCstShow},           {"CHECKED", kCstChecked},
    {"DIMOUT", kCstDimout},       {"HIDE", kCstHide},
};

// The range test relies on the target kinds being consecutive: it leaves out kind 0 (a bare
// feature) below and kind 6 (a trigger) above. A new condition kind must fall inside the range to
// be checked by IsApplicable.
bool IsConditionKind(int32_t targetKind) { return targetKind >= kTargetOption && targetKind <= kTargetPairValue; }

}  // namespace

const char* ActionKindKeyword(int32_t kind) {
  for (const ActionKeyword& entry : kActionKeywords) {
    if (entry.kind == kind) return entry.keyword;
  }
  return "";
}

// ---------------------------------------------------------------------------
// CConstraint

int32_t CConstraint::GetActionKind() const { return m_actionKind; }

int32_t CConstraint::GetTargetKind() const { return m_targetKind; }

const std::string& CConstraint::GetFeatureName() const { return m_feature; }

bool CConstraint::IsStringMatched(const std::string& feature, const WString& text) {
  return feature == m_feature && m_targetKind == kTargetString && m_target && m_target->IsLengthMatched(text);
}

// A bare feature entry never matches an option, so Evaluate passes over it; only
// CollectConstrainedFeatures reports it.
bool CConstraint::IsOptionMatched(const std::string& feature, const std::string& option) {
  if (feature != m_feature || m_targetKind == kTargetNone || !m_target) return false;
  if (m_notSameAsPaperSize && option == kSameAsPaperSize) return false;
  return m_target->IsMatched(option);
}

void CConstraint::CollectConstrainedOptions(CCstOptionsInfo& options) {
  if (!m_target) return;
  OptionList set;
  m_target->MergeOptions(set);
  for (const std::string& option : set) {
    if (m_notSameAsPaperSize && option == kSameAsPaperSize) continue;
    options.AddOption(option, m_actionKind, m_message);
  }
}

void CConstraint::AddCurrentSettingAsCause(CWhyCstInfo& why) {
  std::string value;
  // Cleared on failure so that a value partly written by the failed read cannot be reported as the
  // cause.
  if (m_view == nullptr || m_view->GetOption(m_feature, value) != S_OK) value.clear();
  why.AddCause(m_feature, value, m_actionKind);
}

void CConstraint::AddResult(CWhyCstInfo& why) {
  // The kind only rises while the message is replaced each time. After a NOTALLOW entry (5), a
  // CHANGE entry (2) leaves the kind at 5 but puts its own message name in place.
  if (why.GetKind() < m_actionKind) why.SetKind(m_actionKind);
  // The last matching entry's message stands, an empty one included.
  why.SetMessageName(m_message);
  for (const FeatureOptionPair& pair : m_solutions) {
    std::string value;
    // These keywords survive parsing unresolved, so the paper size is the one in force now. The
    // value is read from the paper feature but proposed for the item's own feature; if it cannot
    // be read, no solution is added.
    if (pair.option == "CURRENT_PAPERSIZE" || pair.option == "CURRENT_OUTPUTPAPERSIZE") {
      const char* feature = pair.option == "CURRENT_PAPERSIZE" ? "PaperSize" : "OutputPaperSize";
      if (m_view != nullptr && m_view->GetOption(feature, value) == S_OK)
        why.AddSolution(pair.feature, value, m_actionKind);
    } else if (!pair.option.empty() && pair.option[0] == '@') {
      // The macro is built and evaluated anew for each result. Only the first option it yields is
      // proposed; a false result, an empty list or a target that is no macro adds nothing.
      std::unique_ptr<CTarget> target = CreateConstraintTarget(pair.feature, pair.option, m_description, m_view);
      auto* macro = dynamic_cast<CTarget_Macro*>(target.get());
      OptionList options;
      if (macro != nullptr && macro->EvaluateAsBool(options) && !options.empty())
        why.AddSolution(pair.feature, options.front(), m_actionKind);
    } else {
      why.AddSolution(pair.feature, pair.option, m_actionKind);
    }
  }
}

// Copies the whole recorder, whichever entry caused the recording, so the caller decides when its
// content belongs to this entry.
bool CConstraint::AddMacroSwitches(CWhyCstInfo& why) {
  CMacroSwitchMap* recorder = m_view ? m_view->GetMacroSwitchMap() : nullptr;
  if (recorder == nullptr || recorder->GetSwitches().empty()) return false;
  for (const auto& [switchText, value] : recorder->GetSwitches()) why.AddMacroSwitch(switchText, value, m_actionKind);
  return true;
}

bool CConstraint::Parse(const NodeHandle& node) {
  std::string value;
  if (m_description == nullptr || !m_description->GetNodeValue(&node, value)) {
    // Load prints this text for a skipped entry, so text from an earlier parse must not remain.
    m_text.clear();
    return Reject("the entry has no value");
  }
  return ParseList(value);
}

bool CConstraint::Reject(const std::string& reason) {
  m_parseError = reason;
  return false;
}

// Resets every parsed part first, so an object can be parsed again. A rejection further down
// leaves the parts read so far in place, for example the feature and target when the action is
// unknown; after false, only the text and the parse error are meaningful.
bool CConstraint::ParseList(const std::string& value) {
  m_text = value;
  m_parseError.clear();
  m_actionKind = kCstNormal;
  m_targetKind = kTargetNone;
  m_feature.clear();
  m_target.reset();
  m_solutions.clear();
  m_message.clear();
  m_notSameAsPaperSize = false;
  ConstraintListElements elements;
  if (!SplitListElements(value, elements)) return Reject("no \"(\" opens the list");
  if (!elements.wellFormed) return Reject("the list's parentheses do not enclose it");
  if (elements.count < 3) return Reject("fewer than three elements");

  // Target: the feature name, then the option expression from the first
  // separator on.
  const std::string& target = elements.target;
  // For "Duplex.!None" the separator is at 6, giving the feature "Duplex" and the expression
  // ".!None". The separator stays in the expression because it selects the target kind. A target
  // such as ".False" has an empty feature and is rejected.
  const size_t separator = target.find_first_of(".#^$:&");
  m_feature = target.substr(0, separator);
  if (m_feature.empty()) return Reject("the target names no feature");
  // The replacement comes before the target is created, so that the target and all later
  // comparisons use the real feature name.
  if (m_feature == kNotSameAsPaperSize) {
    m_feature = "OutputPaperSize";
    m_notSameAsPaperSize = true;
  }
  if (separator == std::string::npos) {
    m_targetKind = kTargetNone;
  } else {
    m_target = CreateConstraintTarget(m_feature, target.substr(separator), m_description, m_view);
    m_targetKind = m_target->GetKind();
  }

  if (!ParseActionKind(elements.action)) return Reject("unknown action \"" + elements.action + "\"");

  // Solutions: NONE, one item, or the items of a LIST(...) (no nesting).
  const std::string& solutions = elements.solutions;
  if (solutions != "NONE") {
    const size_t list = solutions.find("LIST");
    const size_t open = list == std::string::npos ? std::string::npos : solutions.find('(', list);
    if (list == std::string::npos) {
      AddSolutionItem(solutions);
    } else if (open != std::string::npos) {
      // In "LIST(A.x,B.y)" the bracket is at 4: the first item runs from 5 to the comma at 8, the
      // second from 9 to the bracket at 12, which ends the loop. Empty items are skipped, and an
      // item that cannot be resolved is dropped without rejecting the entry.
      size_t start = open + 1;
      while (start < solutions.size()) {
        const size_t end = solutions.find_first_of(",)", start);
        const std::string item = solutions.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!item.empty()) AddSolutionItem(item);
        if (end == std::string::npos || solutions[end] == ')') break;
        start = end + 1;
      }
    }
  }

  m_message = elements.message;
  return true;
}

bool CConstraint::ParseActionKind(const std::string& keyword) {
  if (keyword == "DIMOUTNOTALLOW") {
    std::string policy;
    // The policy is read once, at parsing; a view that is null or cannot read it gives DIMOUT.
    const bool read = m_view != nullptr && m_view->GetGlobalAttribute("*DimoutNotAllowPolicy:", policy) == S_OK;
    m_actionKind = read && policy == "NOTALLOW" ? kCstNotAllow : kCstDimout;
    return true;
  }
  for (const ActionKeyword& entry : kActionKeywords) {
    if (keyword == entry.keyword) {
      m_actionKind = entry.kind;
      return true;
    }
  }
  return false;
}

bool CConstraint::AddSolutionItem(const std::string& item) {
  if (item == "NONE") return true;
  // Only the first dot separates, so an option may itself contain dots.
  const size_t dot = item.find('.');
  FeatureOptionPair pair;
  if (dot == std::string::npos) {
    // Without "." the whole item names both.
    pair.feature = item;
    pair.option = item;
  } else {
    pair.feature = item.substr(0, dot);
    pair.option = item.substr(dot + 1);
  }

  if (pair.option == "DEFAULT" || pair.option == "DEFAULT_PAPERSIZE") {
    // DEFAULT_PAPERSIZE changes only where the default is looked up.
    // "OutputPaperSize.DEFAULT_PAPERSIZE" becomes OutputPaperSize with the first factory default
    // of PaperSize.
    const std::string feature = pair.option == "DEFAULT" ? pair.feature : std::string("PaperSize");
    std::vector<std::string> values;
    if (m_view == nullptr || m_view->GetFeatureAttributeList(feature, "*FactoryDefault:", values) != S_OK ||
        values.empty())
      return false;
    pair.option = values.front();
  } else if (pair.option == "CURRENT") {
    // Fixes the value in force at parsing; a later change of the setting does not alter this
    // solution, unlike CURRENT_PAPERSIZE.
    std::string current;
    if (m_view == nullptr || m_view->GetCurrentOption(pair.feature, current) != S_OK) return false;
    pair.option = current;
  }
  m_solutions.push_back(std::move(pair));
  return true;
}

// ---------------------------------------------------------------------------
// CConstraintsArray

bool CConstraintsArray::Load(const NodeHandle& node) {
  m_constraints.clear();
  if (m_description == nullptr) return true;
  m_description->GetNodeValue(&node, m_name);
  std::list<NodeHandle> nodes;
  m_description->FindNodesByValues(&node, "*Constraint:", nodes);
  // Description order must be kept, since the last matching entry decides the message in Evaluate.
  for (const NodeHandle& entryNode : nodes) {
    auto entry = std::make_unique<CConstraint>(m_description, m_view);
    if (!entry->Parse(entryNode)) {
      ConstraintDebugOutput("constraint array \"" + m_name + "\": entry \"" + entry->GetText() +
                            "\" skipped: " + entry->GetParseError());
      continue;
    }
    m_constraints.push_back(std::move(entry));
  }
  return true;
}

// The entry is left out by address, not by content, so it must be the array's own object; a copy
// would be tested as a condition against itself. An array with no other condition applies, and so
// does any array without a view.
bool CConstraintsArray::IsApplicable(const CConstraint& entry) {
  for (const auto& condition : m_constraints) {
    if (condition.get() == &entry || !IsConditionKind(condition->GetTargetKind())) continue;
    const std::string& feature = condition->GetFeatureName();
    // Text-length conditions need the wide value, the others the option name. A value that was
    // read settles the condition here; only a failed read reaches the check below the branches.
    if (condition->GetTargetKind() == kTargetString) {
      WString value;
      if (m_view != nullptr && m_view->GetOptionW(feature, value) == S_OK) {
        if (!condition->IsStringMatched(feature, value)) return false;
        continue;
      }
    } else {
      std::string value;
      if (m_view != nullptr && m_view->GetOption(feature, value) == S_OK) {
        if (!condition->IsOptionMatched(feature, value)) return false;
        continue;
      }
    }
    // Unreadable: a feature of the device model fails the entry, an unknown
    // one is no condition at all.
    if (m_view != nullptr && m_view->IsFeatureKnown(feature)) return false;
  }
  return true;
}

// Adds to `why` without resetting it, so several arrays can be evaluated into one result. In the
// array DuplexNeedsUnit, a Duplex candidate that meets "!None" skips the NORMAL entry, and the
// NOTALLOW entry acts if DuplexOption is False: that setting becomes a cause and the kind rises to
// 5.
bool CConstraintsArray::Evaluate(void*, DWORD, const std::string& feature, const std::string& option,
                                 CWhyCstInfo& why) {
  CMacroSwitchMap* recorder = m_view ? m_view->GetMacroSwitchMap() : nullptr;
  for (const auto& entry : m_constraints) {
    // Cleared before the matching, which may evaluate macros, so that the copy made after
    // AddResult holds nothing recorded for an earlier entry.
    if (recorder != nullptr) recorder->Clear();
    if (entry->GetActionKind() == kCstNormal || !entry->IsOptionMatched(feature, option) || !IsApplicable(*entry))
      continue;
    // The other conditions are what made this entry apply, so their present settings are the
    // causes. The candidate itself is not listed through its own entry.
    for (const auto& condition : m_constraints) {
      if (condition != entry && IsConditionKind(condition->GetTargetKind())) condition->AddCurrentSettingAsCause(why);
    }
    entry->AddResult(why);
    if (recorder != nullptr) AddMacroSwitches(why);
  }
  return true;
}

// Each entry copies the same recorder under its own action kind: two switches and three such
// entries make six additions. NORMAL entries take part as well.
bool CConstraintsArray::AddMacroSwitches(CWhyCstInfo& why) {
  for (const auto& entry : m_constraints) {
    if (entry->GetTargetKind() != kTargetTrigger) entry->AddMacroSwitches(why);
  }
  return true;
}

// NORMAL entries are reported here, whereas the option query below leaves them out.
bool CConstraintsArray::CollectConstrainedFeatures(void*, DWORD, CCstFeaturesInfo& features) {
  for (const auto& entry : m_constraints) {
    if (entry->GetTargetKind() == kTargetNone && IsApplicable(*entry))
      features.AddFeature(entry->GetFeatureName(), entry->GetActionKind());
  }
  return true;
}

// Triggers contribute no options here, although Evaluate can still match them.
bool CConstraintsArray::CollectConstrainedOptions(void*, DWORD, const std::string& feature, CCstOptionsInfo& options) {
  for (const auto& entry : m_constraints) {
    if (entry->GetActionKind() == kCstNormal || !IsConditionKind(entry->GetTargetKind()) ||
        entry->GetFeatureName() != feature || !IsApplicable(*entry))
      continue;
    entry->CollectConstrainedOptions(options);
  }
  return true;
}

std::unique_ptr<CConstraintsArray> CreateConstraintsArray(CKWLAccess* description, CCstDMM* view,
                                                          const NodeHandle& arrayNode) {
  auto array = std::make_unique<CConstraintsArray>(description, view);
  array->Load(arrayNode);
  return array;
}

// A null start node searches from the top of the description. Arrays already in the vector stay,
// and an array whose entries were all skipped is still appended, so the node count equals the
// number added.
size_t LoadConstraintsArrays(CKWLAccess* description, CCstDMM* view, const std::string& keyword,
                             std::vector<std::unique_ptr<CConstraintsArray>>& arrays) {
  if (description == nullptr) return 0;
  std::list<NodeHandle> nodes;
  description->FindNodesByValues(nullptr, keyword, nodes);
  for (const NodeHandle& node : nodes) arrays.push_back(CreateConstraintsArray(description, view, node));
  return nodes.size();
}

}  // namespace Qvpf
