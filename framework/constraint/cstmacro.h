// Macros of the device description and the macro target.
//
// A macro is a top-level "*ConstraintMacro:" or "*Macro:" entry whose value
// is its name, with a block that holds, in any number and order,
// "*Switch:" entries (each with a block of "*Case:" entries, each case with
// a block of its own, which may hold further switches and returns) and
// "*Return:" entries:
//
//   *ConstraintMacro: CM_OutputBin
//   {
//     *Switch: Finisher          // a feature, or "$" + a global keyword name
//     {
//       *Case: None              // an option expression for the switch
//       {
//         *Return: LIST(Auto,Center)
//       }
//     }
//     *Return: LIST(Auto)        // when no switch chooses a result
//   }
//
// Evaluating walks the switches in order: the first switch whose chosen
// case yields a result decides; otherwise the block's first "*Return:"
// stands. The result is an option expression for the macro target's own
// feature. A switch naming neither a readable feature nor a "$" global has
// the value "E_FAIL", which a case "E_FAIL" can choose.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/constraint/csttarget.h"

namespace Qvpf {

class CDeviceDescription_PlugIn;
class IDeviceModelMgr;
struct NodeHandle;

// Records the (switch, value) pairs that macro evaluation passes while it
// is installed in the view (CCstDMM::SetMacroSwitchMap), in key order.
// Its creator deletes it as a plain object.
class CMacroSwitchMap final {
 public:
  // Inserts or replaces; 0.
  virtual int SetSwitch(const std::string& switchText, const std::string& value);
  virtual const std::map<std::string, std::string>& GetSwitches() const;
  virtual void Clear();

 private:
  std::map<std::string, std::string> m_switches;
};

// ".@Name" (after parsing "@Name"): the options that the macro's result
// names. A missing definition, or a walk that ends without a "*Return:",
// matches nothing and names no options.
class CTarget_Macro : public CTarget {
 public:
  using CTarget::CTarget;

  bool IsMatched(const std::string& option) override;
  bool GetFirstSwitchValue(std::string& switchText, std::string& value) override;
  bool CollectOptions(OptionList& options) override;
  // The macro's option set; what callers outside the targets use.
  virtual bool EvaluateAsBool(OptionList& options);
  // The top-level "*ConstraintMacro:", else "*Macro:", named by the
  // expression without its "@".
  virtual bool FindMacroDefinition(NodeHandle& definition);
  // The "*Return:" node that the switches of `node` lead to, else the
  // node's own first "*Return:".
  virtual bool EvaluateSwitch(const NodeHandle& node, NodeHandle& result);
  // The first "*Case:" of the switch whose option set holds the switch's
  // value.
  virtual bool EvaluateCase(const NodeHandle& switchNode, NodeHandle& caseNode);
  // The switch's text and value.
  virtual bool EvaluateSwitchValue(const NodeHandle& switchNode, std::string& switchText, std::string& value);

 protected:
  // The target of the walk's "*Return:" value for this target's feature;
  // null when the definition or a result is missing.
  std::unique_ptr<CTarget> ResolveResultTarget();
};

// Evaluates `expression` (for example "@CM_OutputBin") for `feature` over
// the description and the manager, through a temporary description access
// and a temporary view without pending values. True when the expression is
// a macro and evaluates; `options` then holds its option set. False
// otherwise.
bool EvaluateMacroExpression(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                             const std::string& expression, const std::string& feature, OptionList& options);

// The evaluator of the feature objects' "@CM_" option filters and of the
// manager's "@" values (framework/feature/optionmacro.h): the macro with an
// empty feature argument. Its signature is that of OptionMacroEvaluator.
bool EvaluateOptionFilterMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                               const std::string& macro, std::vector<std::string>& values);

// Installs EvaluateOptionFilterMacro as the process-wide option-macro
// evaluator (SetOptionMacroEvaluator). Until this runs no "@" macro of the
// description evaluates outside the constraint engine.
void InstallConstraintMacroEvaluator();

}  // namespace Qvpf
