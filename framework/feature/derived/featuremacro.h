// Evaluation of a description macro for a named feature, as the derived
// features need it ("@CM_InputBin_CannotSelectWhen_HCFTray" is evaluated for
// "InputBin", so that a negated "*Return:" names the options of that
// feature). By default the constraint engine's EvaluateMacroExpression
// answers; an evaluator installed here replaces it (tests install tables of
// their own).
#pragma once

#include <string>
#include <vector>

namespace Qvpf {

class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

// Evaluates `expression` (a macro name such as "@CM_X") over the description
// and the manager for the feature `feature`. True when the expression is a
// macro and evaluates; `values` then holds its result values (possibly
// none). False otherwise.
using FeatureMacroEvaluator = bool (*)(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                                       const std::string& expression, const std::string& feature,
                                       std::vector<std::string>& values);

// Process-wide; set once at start-up (null removes it).
void SetFeatureMacroEvaluator(FeatureMacroEvaluator evaluator);
FeatureMacroEvaluator GetFeatureMacroEvaluator();

// The installed evaluator, else EvaluateMacroExpression of the constraint
// engine. `values` is emptied first and is empty whenever the answer is
// false.
bool EvaluateFeatureMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                          const std::string& expression, const std::string& feature,
                          std::vector<std::string>& values);

}  // namespace Qvpf
