/*
 * Keeps one process-wide evaluator pointer in an atomic and routes each macro query through it, so
 * that a false answer comes with an empty value list.
 */
#include "framework/feature/optionmacro.h"

#include <atomic>

namespace Qvpf {

namespace {
std::atomic<OptionMacroEvaluator> g_evaluator{nullptr};
}  // namespace

void SetOptionMacroEvaluator(OptionMacroEvaluator evaluator) { g_evaluator.store(evaluator); }

OptionMacroEvaluator GetOptionMacroEvaluator() { return g_evaluator.load(); }

bool EvaluateOptionMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager, const std::string& macro,
                         std::vector<std::string>& values) {
  values.clear();
  const OptionMacroEvaluator evaluator = g_evaluator.load();
  // No evaluator yet: no macro evaluates, every option stays.
  if (evaluator == nullptr) return false;
  if (!evaluator(description, manager, macro, values)) {
    // An evaluator may have added values before it failed; they are dropped so that callers can
    // rely on false meaning empty.
    values.clear();
    return false;
  }
  return true;
}

std::string OptionMacroName(const std::string& feature) { return "@CM_" + feature; }

}  // namespace Qvpf
