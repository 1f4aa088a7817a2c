// The option filters of the description macros "@CM_" + name: a macro that
// evaluates lists the options a feature may offer. The feature objects ask
// EvaluateOptionMacro, the one place where the description's macro evaluator
// is plugged in; until one is installed no macro evaluates, so every option
// of every feature is kept.
#pragma once

#include <string>
#include <vector>

namespace Qvpf {

class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

// Evaluates the macro `macro` (for example "@CM_OutputBin") over the
// description and the manager, for an empty feature argument. True when
// the macro exists and evaluates; `values` then holds its result values
// (possibly none). False when it does not evaluate: `values` is left empty.
using OptionMacroEvaluator = bool (*)(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                                      const std::string& macro, std::vector<std::string>& values);

// The hook: the constraint engine's macro evaluator installs itself here
// (null removes it). Process-wide; set once at start-up.
void SetOptionMacroEvaluator(OptionMacroEvaluator evaluator);
OptionMacroEvaluator GetOptionMacroEvaluator();

// Calls the installed evaluator; false without one.
bool EvaluateOptionMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                         const std::string& macro, std::vector<std::string>& values);

// The macro name of a feature's option filter: "@CM_" + feature.
std::string OptionMacroName(const std::string& feature);

}  // namespace Qvpf
