/*
 * Sends a macro to the installed evaluator or, without one, to the constraint engine, and gives
 * both the same contract for the output list.
 */
#include "framework/feature/derived/featuremacro.h"

#include <atomic>

#include "framework/constraint/cstmacro.h"

namespace Qvpf {

namespace {
// Atomic, so that installing an evaluator and reading it from other threads do not race.
std::atomic<FeatureMacroEvaluator> g_featureEvaluator{nullptr};
}  // namespace

void SetFeatureMacroEvaluator(FeatureMacroEvaluator evaluator) { g_featureEvaluator.store(evaluator); }

FeatureMacroEvaluator GetFeatureMacroEvaluator() { return g_featureEvaluator.load(); }

bool EvaluateFeatureMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                          const std::string& expression, const std::string& feature,
                          std::vector<std::string>& values) {
  values.clear();
  // Loaded once: the pointer tested for null is the one called, even if another is installed
  // meanwhile.
  const FeatureMacroEvaluator evaluator = g_featureEvaluator.load();
  const bool evaluated = evaluator != nullptr
                             ? evaluator(description, manager, expression, feature, values)
                             : EvaluateMacroExpression(description, manager, expression, feature, values);
  // An evaluator may have added values before it failed; they are dropped here.
  if (!evaluated) {
    values.clear();
    return false;
  }
  return true;
}

}  // namespace Qvpf
