// What the data-manager facade and the device-model manager need of the
// constraint engine's entry points, declared in their slot order:
// - ICstHandler: the constraint handler (the engine itself, and the
//   decorators the user interface derives from it);
// - CConstraintAction: the action made for the evaluated kind of one
//   candidate change, which applies the change silently, after a question,
//   or refuses it;
// - CCstMessageCreator: the maker of the messages an action shows (only
//   passed through here).
//
// Every operation that evaluates takes first a reserved pointer and a
// reserved 32-bit value; callers pass null and 0 and no implementation
// reads them. Feature and option names are narrow UTF-8 texts compared
// exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"

namespace Qvpf {

class CCstDMM;
class CCstMessageCreator;
class CConstraintAction;
class IDeviceModelMgr;

class ICstHandler {
 public:
  ICstHandler() = default;
  ICstHandler(const ICstHandler&) = delete;
  ICstHandler& operator=(const ICstHandler&) = delete;

  // 0
  virtual ~ICstHandler() = default;
  // 1-2: the constrained features (with the strongest kind of each), or
  // the constrained options of one feature, added to the record.
  virtual bool CollectConstrainedFeatures(const void* reserved, int32_t reservedValue,
                                          CCstFeaturesInfo& features) = 0;
  virtual bool CollectConstrainedOptions(const void* reserved, int32_t reservedValue, const std::string& feature,
                                         CCstOptionsInfo& options) = 0;
  // 3: what the candidate would cause (kind, causes, solutions, message
  // name); pending values are dropped afterwards only with clearPending.
  virtual bool EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                                const std::string& option, CWhyCstInfo& why, bool clearPending) = 0;
  // 4: the same over both array kinds, recording the macro switches met.
  virtual bool EvaluateOptionWithSwitches(const void* reserved, int32_t reservedValue, const std::string& feature,
                                          const std::string& option, CWhyCstInfo& why) = 0;
  // 5: slot 3 with the pending values dropped afterwards.
  virtual bool EvaluateOption(const void* reserved, int32_t reservedValue, const std::string& feature,
                              const std::string& option, CWhyCstInfo& why) {
    return EvaluateOptionEx(reserved, reservedValue, feature, option, why, true);
  }
  // 6: every pair a change implies, the requested one included; true when
  // the change is possible.
  virtual bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                             const std::string& option, CFinalSolutionsInfo& solutions) = 0;
  // 7-8: the cache of constrained features, and the cached kind of one
  // (0 when not constrained; 8 and 9 disable or hide its control).
  virtual bool RefreshConstrainedFeatures() = 0;
  virtual int32_t GetFeatureConstraintKind(const std::string& feature) = 0;
  // 9: the option names a description macro ("@Name") yields for the
  // feature; false when the expression is not a macro.
  virtual bool EvaluateMacroTarget(const std::string& expression, const std::string& feature,
                                   std::vector<std::string>& options) = 0;
  // 10: evaluates the candidate into `why` and makes the action of its
  // kind; the caller deletes it. Null when none can be made.
  virtual CConstraintAction* CreateAction(const std::string& feature, const std::string& option,
                                          CWhyCstInfo& why) = 0;
  // 11-12
  virtual CCstDMM* GetCstDMM() = 0;
  virtual bool IsSelectableKind(int32_t kind) = 0;
};

// One action: made by ICstHandler::CreateAction for one change, executed
// once, deleted by the caller. The action classes give the resolution step
// and the application of a solution list their bodies.
class CConstraintAction {
 public:
  explicit CConstraintAction(int32_t kind) : m_kind(kind) {}
  CConstraintAction(const CConstraintAction&) = delete;
  CConstraintAction& operator=(const CConstraintAction&) = delete;

  // 0
  virtual ~CConstraintAction() = default;
  // 1: applies the change as the kind requires, talking to the user through
  // the creator's messages; true when it was applied.
  virtual bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                       CWhyCstInfo& why, ICstHandler* handler, CCstMessageCreator* creator) = 0;
  // 2: the same without any message.
  virtual bool ResolveAndApply(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                               ICstHandler* handler) = 0;
  // 3: sets every pair in order.
  virtual bool ApplySolutions(IDeviceModelMgr* manager, const std::vector<ConstraintSolution>& solutions) = 0;

  int32_t GetKind() const { return m_kind; }

 private:
  int32_t m_kind;
};

}  // namespace Qvpf
