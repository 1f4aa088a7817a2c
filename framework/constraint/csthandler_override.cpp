/*
 * Passes each constraint question to the base handler and adds behaviour in two places: resolution
 * runs the lock rules after the base, and CreateAction starts from this object's own evaluation.
 * The base must be non-null, because the forwards call it without a test. It holds no evaluation
 * state of its own.
 */
#include "framework/constraint/csthandler_override.h"

#include "framework/constraint/cstaction.h"
#include "framework/constraint/cstlockrules.h"

namespace Qvpf {

bool CCstHandler_Override::CollectConstrainedFeatures(const void* reserved, int32_t reservedValue,
                                                      CCstFeaturesInfo& features) {
  return m_base->CollectConstrainedFeatures(reserved, reservedValue, features);
}

// The base collects with its own evaluation, so a derived class that overrides only
// EvaluateOptionEx does not change this list.
bool CCstHandler_Override::CollectConstrainedOptions(const void* reserved, int32_t reservedValue,
                                                     const std::string& feature, CCstOptionsInfo& options) {
  return m_base->CollectConstrainedOptions(reserved, reservedValue, feature, options);
}

bool CCstHandler_Override::EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                                            const std::string& option, CWhyCstInfo& why, bool clearPending) {
  return m_base->EvaluateOptionEx(reserved, reservedValue, feature, option, why, clearPending);
}

bool CCstHandler_Override::EvaluateOptionWithSwitches(const void* reserved, int32_t reservedValue,
                                                      const std::string& feature, const std::string& option,
                                                      CWhyCstInfo& why) {
  return m_base->EvaluateOptionWithSwitches(reserved, reservedValue, feature, option, why);
}

// The base handler's resolution, then the lock rules of a customized
// driver.
bool CCstHandler_Override::ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                                         const std::string& option, CFinalSolutionsInfo& solutions) {
  // The helper gets m_base, not this object: passing this object would call this method again
  // without end. The lock rules therefore also evaluate through the base, without a derived
  // handler's rules.
  return ResolveChangeWithLayoutRules(m_base, reserved, reservedValue, feature, option, solutions);
}

bool CCstHandler_Override::RefreshConstrainedFeatures() { return m_base->RefreshConstrainedFeatures(); }

int32_t CCstHandler_Override::GetFeatureConstraintKind(const std::string& feature) {
  return m_base->GetFeatureConstraintKind(feature);
}

bool CCstHandler_Override::EvaluateMacroTarget(const std::string& expression, const std::string& feature,
                                               std::vector<std::string>& options) {
  return m_base->EvaluateMacroTarget(expression, feature, options);
}

// This object's own evaluation decides the kind, so a derived handler's
// rule is what the action acts on.
CConstraintAction* CCstHandler_Override::CreateAction(const std::string& feature, const std::string& option,
                                                      CWhyCstInfo& why) {
  // The evaluation fills `why`, which the caller gets back along with the action; the kind stored
  // there is the only input to the choice of action.
  EvaluateOption(nullptr, 0, feature, option, why);
  return CreateConstraintAction(why.GetKind());
}

// The view is shared with the base, so dropping its pending values here drops them for the base
// too.
CCstDMM* CCstHandler_Override::GetCstDMM() { return m_base->GetCstDMM(); }

bool CCstHandler_Override::IsSelectableKind(int32_t kind) { return m_base->IsSelectableKind(kind); }

}  // namespace Qvpf
