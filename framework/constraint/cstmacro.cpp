/*
 * Turns a macro expression such as "@CM_OutputBin" into option names by walking the description's
 * switch blocks against the settings the view reports. A macro target finds its definition,
 * descends through the chosen cases to a return node, and parses that node's text into a second
 * target for the same feature, whose answer it passes on. Case texts are parsed into targets too,
 * so evaluation can re-enter this code; the per-thread nesting guards bound that recursion, and a
 * tripped guard makes the walk give up instead of settling for a fallback result.
 */
#include "framework/constraint/cstmacro.h"

#include <algorithm>
#include <iterator>

#include "framework/constraint/cstdmm.h"
#include "framework/constraint/cstsyntax.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwlaccess.h"
#include "framework/feature/optionmacro.h"
#include "platform/win32.h"

namespace Qvpf {

namespace {

constexpr char kSwitchKeyword[] = "*Switch:";
constexpr char kCaseKeyword[] = "*Case:";
constexpr char kReturnKeyword[] = "*Return:";
// The value of a switch that names neither a readable feature nor a "$"
// global.
constexpr char kSwitchFailed[] = "E_FAIL";

}  // namespace

// ---------------------------------------------------------------------------
// CMacroSwitchMap

int CMacroSwitchMap::SetSwitch(const std::string& switchText, const std::string& value) {
  m_switches[switchText] = value;
  return 0;
}

const std::map<std::string, std::string>& CMacroSwitchMap::GetSwitches() const { return m_switches; }

void CMacroSwitchMap::Clear() { m_switches.clear(); }

// ---------------------------------------------------------------------------
// CTarget_Macro

bool CTarget_Macro::FindMacroDefinition(NodeHandle& definition) {
  // Two characters are the minimum because the first is dropped: a lone "@" would search for an
  // empty name.
  if (m_description == nullptr || m_expression.size() < 2) return false;
  const std::string name = m_expression.substr(1);
  return m_description->FindNode(nullptr, "*ConstraintMacro:", name, definition) ||
         m_description->FindNode(nullptr, "*Macro:", name, definition);
}

bool CTarget_Macro::EvaluateSwitchValue(const NodeHandle& switchNode, std::string& switchText, std::string& value) {
  if (m_description == nullptr || m_view == nullptr) return false;
  if (!m_description->GetNodeValue(&switchNode, switchText) || switchText.empty()) return false;
  std::string option;
  // The whole text, a leading "$" included, is first tried as a feature, so a readable feature
  // wins over a global keyword.
  if (m_view->GetOption(switchText, option) == S_OK) {
    value = option;
    return true;
  }
  if (switchText[0] != '$') {
    value = kSwitchFailed;
    return true;
  }
  // "$Name": the global keyword "*Name:".
  std::string global;
  // An unreadable global fails the switch, unlike an unreadable feature: no case is chosen, not
  // even "E_FAIL", and the walk goes on to the next switch.
  if (m_view->GetGlobalAttribute("*" + switchText.substr(1) + ":", global) != S_OK) return false;
  value = global;
  return true;
}

bool CTarget_Macro::EvaluateCase(const NodeHandle& switchNode, NodeHandle& caseNode) {
  std::string switchText;
  std::string value;
  if (!EvaluateSwitchValue(switchNode, switchText, value)) return false;
  for (int n = 0;; ++n) {
    NodeHandle candidate;
    if (!m_description->FindNthNode(&switchNode, kCaseKeyword, n, candidate)) return false;
    std::string caseText;
    if (!m_description->GetNodeValue(&candidate, caseText)) continue;
    // The case text is an expression for the switch's feature, so one case can cover several
    // values; the switch's value must equal one of the resulting names exactly.
    std::unique_ptr<CTarget> target = CreateConstraintTarget(switchText, caseText, m_description, m_view);
    OptionList options;
    target->MergeOptions(options);
    if (std::find(options.begin(), options.end(), value) != options.end()) {
      caseNode = candidate;
      return true;
    }
    // After a trip a case that did not match proves nothing, and trying later ones could choose
    // the wrong block.
    if (CCstNestingGuard::Tripped()) return false;
  }
}

bool CTarget_Macro::EvaluateSwitch(const NodeHandle& node, NodeHandle& result) {
  // A case block holds switches of its own: the walk nests with the blocks.
  CCstNestingGuard guard("macro switch", m_expression);
  if (guard.Exceeded() || m_description == nullptr) return false;
  CMacroSwitchMap* recorder = m_view ? m_view->GetMacroSwitchMap() : nullptr;
  for (int n = 0;; ++n) {
    NodeHandle switchNode;
    if (!m_description->FindNthNode(&node, kSwitchKeyword, n, switchNode)) break;
    // Recorded before a case is chosen, so the map also holds switches that led to no result.
    // EvaluateCase reads the value again for itself.
    if (recorder != nullptr) {
      std::string switchText;
      std::string value;
      if (EvaluateSwitchValue(switchNode, switchText, value)) recorder->SetSwitch(switchText, value);
    }
    NodeHandle caseNode;
    // A chosen case whose block yields no return does not end the walk; the next switch gets its
    // turn. With the header's example, Finisher "None" gives LIST(Auto,Center), and any value
    // without a case falls through to LIST(Auto).
    if (EvaluateCase(switchNode, caseNode) && EvaluateSwitch(caseNode, result)) return true;
    // Without this stop, a walk cut short inside a case would fall back to this block's own return
    // and pass it off as the result.
    if (CCstNestingGuard::Tripped()) return false;
  }
  // Reached only after the switches, so a return written above them in the block still comes last.
  return m_description->FindNthNode(&node, kReturnKeyword, 0, result);
}

std::unique_ptr<CTarget> CTarget_Macro::ResolveResultTarget() {
  NodeHandle definition;
  if (!FindMacroDefinition(definition)) return nullptr;
  NodeHandle result;
  if (!EvaluateSwitch(definition, result)) return nullptr;
  std::string expression;
  if (!m_description->GetNodeValue(&result, expression)) return nullptr;
  return CreateConstraintTarget(m_feature, expression, m_description, m_view);
}

bool CTarget_Macro::IsMatched(const std::string& option) {
  CCstNestingGuard guard("macro target", m_expression);
  if (guard.Exceeded()) return false;
  // A missing definition or result, like an evaluation cut short by the
  // nesting limit, matches nothing, negated or not: the option set is empty
  // then too.
  std::unique_ptr<CTarget> result = ResolveResultTarget();
  if (result == nullptr) return false;
  const bool matched = result->IsMatched(option);
  // Must come before the negation: a cut-short evaluation may report no match, which a negated
  // macro would turn into a match.
  if (CCstNestingGuard::Tripped()) return false;
  return matched != m_negation;
}

bool CTarget_Macro::GetFirstSwitchValue(std::string& switchText, std::string& value) {
  CCstNestingGuard guard("macro target", m_expression);
  if (guard.Exceeded()) return false;
  NodeHandle definition;
  NodeHandle switchNode;
  // The order matters: FindMacroDefinition fails on a null description, so the lookup after it
  // never goes through a null pointer.
  if (!FindMacroDefinition(definition) || !m_description->FindNthNode(&definition, kSwitchKeyword, 0, switchNode))
    return false;
  return EvaluateSwitchValue(switchNode, switchText, value) && !CCstNestingGuard::Tripped();
}

bool CTarget_Macro::CollectOptions(OptionList& options) {
  CCstNestingGuard guard("macro target", m_expression);
  if (guard.Exceeded()) return false;
  std::unique_ptr<CTarget> result = ResolveResultTarget();
  if (result == nullptr) return false;
  // Gathered apart from `options`, so a tripped evaluation leaves the caller's list as it was.
  // Otherwise the names are appended behind those already there, even when `collected` is false.
  OptionList merged;
  const bool collected = result->MergeOptions(merged);
  if (CCstNestingGuard::Tripped()) return false;
  AdjustOutputPaperSizeOptions(merged);
  options.insert(options.end(), std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
  return collected;
}

bool CTarget_Macro::EvaluateAsBool(OptionList& options) { return CollectOptions(options); }

// ---------------------------------------------------------------------------
// Evaluation outside the constraint entries

bool EvaluateMacroExpression(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                             const std::string& expression, const std::string& feature, OptionList& options) {
  if (description == nullptr) return false;
  // The access and the view are declared before the target that receives their addresses, so they
  // are destroyed after it.
  CKWLAccess access(description);
  CCstDMM view(manager);
  std::unique_ptr<CTarget> target = CreateConstraintTarget(feature, expression, &access, &view);
  auto* macro = dynamic_cast<CTarget_Macro*>(target.get());
  return macro != nullptr && macro->EvaluateAsBool(options);
}

bool EvaluateOptionFilterMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                               const std::string& macro, std::vector<std::string>& values) {
  // Evaluation appends, so the list is emptied first to hold this macro's names alone.
  values.clear();
  return EvaluateMacroExpression(description, manager, macro, std::string(), values);
}

void InstallConstraintMacroEvaluator() { SetOptionMacroEvaluator(&EvaluateOptionFilterMacro); }

}  // namespace Qvpf
