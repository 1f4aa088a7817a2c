#include "framework/feature/derived/featuremacro.h"

#include <atomic>

#include "framework/feature/optionmacro.h"

namespace Qvpf {

namespace {
std::atomic<FeatureMacroEvaluator> g_featureEvaluator{nullptr};
}  // namespace

void SetFeatureMacroEvaluator(FeatureMacroEvaluator evaluator) { g_featureEvaluator.store(evaluator); }

FeatureMacroEvaluator GetFeatureMacroEvaluator() { return g_featureEvaluator.load(); }

bool EvaluateFeatureMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                          const std::string& expression, const std::string& feature,
                          std::vector<std::string>& values) {
  values.clear();
  const FeatureMacroEvaluator evaluator = g_featureEvaluator.load();
  if (evaluator == nullptr) return EvaluateOptionMacro(description, manager, expression, values);
  if (!evaluator(description, manager, expression, feature, values)) {
    values.clear();
    return false;
  }
  return true;
}

}  // namespace Qvpf
