// The constraint actions: one small class per ConstraintActionKind, made
// for one candidate change by ICstHandler::CreateAction, executed once and
// deleted by the caller. Kinds 1 to 4 share the resolution step of the
// base ResolveAndApply: the change is resolved with the customization-lock
// rules, and the final set is applied when it is possible (or, refused,
// when the set is flagged partial).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/datamgr/cstinterface.h"

namespace Qvpf {

// The base of the kinds that resolve (1 to 4): ResolveAndApply resolves and
// applies, ApplySolutions sets every pair in order and answers true.
//
// A pair the manager refuses to set does not stop the others and does not
// change the answer; it is written to the debugger output and kept in the
// list GetFailedSolutions gives, so that a caller can tell a change that
// was applied only in part.
class CConstraintActionBase : public CConstraintAction {
 public:
  using CConstraintAction::CConstraintAction;
  bool ResolveAndApply(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                       ICstHandler* handler) override;
  // True (false only without a manager, when nothing can be set).
  bool ApplySolutions(IDeviceModelMgr* manager, const std::vector<ConstraintSolution>& solutions) override;

  // The pairs that the manager refused during this action's applications,
  // in the order tried.
  const std::vector<ConstraintSolution>& GetFailedSolutions() const { return m_failed; }

 protected:
  // The resolution step: `solutions` receives the final set; true when the
  // change is possible. A refused set flagged partial is applied all the
  // same.
  bool Resolve(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
               ICstHandler* handler, CFinalSolutionsInfo& solutions);
  // The refusal message ("WARNING_115" when the variant flag is set, else
  // "WARNING_113") when the final set asks for one.
  void WarnOnRefusal(const CFinalSolutionsInfo& solutions, CCstMessageCreator* creator);
  // The steps of kinds 1 to 4: resolve; a refusal warns and answers false;
  // otherwise `consent` (the kind's message, none for kind 1) decides
  // whether the final set is applied.
  bool ResolveConsentApply(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                           ICstHandler* handler, CCstMessageCreator* creator,
                           const std::function<bool(const CFinalSolutionsInfo&)>& consent);

 private:
  std::vector<ConstraintSolution> m_failed;
};

// 0: sets the option directly.
class CConstraintAction_Normal : public CConstraintActionBase {
 public:
  using CConstraintActionBase::CConstraintActionBase;
  bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager, CWhyCstInfo& why,
               ICstHandler* handler, CCstMessageCreator* creator) override;
  bool ResolveAndApply(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                       ICstHandler* handler) override;
};

// 1: resolve and apply; the warning on refusal.
class CConstraintAction_SilentChange : public CConstraintActionBase {
 public:
  using CConstraintActionBase::CConstraintActionBase;
  bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager, CWhyCstInfo& why,
               ICstHandler* handler, CCstMessageCreator* creator) override;
};

// 2: resolve, inform about the dependent changes, apply.
class CConstraintAction_Change : public CConstraintActionBase {
 public:
  using CConstraintActionBase::CConstraintActionBase;
  bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager, CWhyCstInfo& why,
               ICstHandler* handler, CCstMessageCreator* creator) override;
};

// 3: resolve, ask, apply. A refusal is answered false whether or not it
// asks for a warning (nothing but pairs flagged partial is set); with
// warnings enabled the changes are made only after a Yes of the kind-3
// question, so without a creator or a question nothing is set.
class CConstraintAction_SelectionChange : public CConstraintActionBase {
 public:
  using CConstraintActionBase::CConstraintActionBase;
  bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager, CWhyCstInfo& why,
               ICstHandler* handler, CCstMessageCreator* creator) override;
};

// 4: resolve; the kind-4 message decides.
class CConstraintAction_Selection : public CConstraintActionBase {
 public:
  using CConstraintActionBase::CConstraintActionBase;
  bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager, CWhyCstInfo& why,
               ICstHandler* handler, CCstMessageCreator* creator) override;
};

// 5: shows the causes and refuses.
class CConstraintAction_NotAllow : public CConstraintActionBase {
 public:
  using CConstraintActionBase::CConstraintActionBase;
  bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager, CWhyCstInfo& why,
               ICstHandler* handler, CCstMessageCreator* creator) override;
  bool ResolveAndApply(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                       ICstHandler* handler) override;
};

// 6 to 9 and any other value: nothing is ever applied.
class CConstraintAction_NoSolution : public CConstraintActionBase {
 public:
  using CConstraintActionBase::CConstraintActionBase;
  bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager, CWhyCstInfo& why,
               ICstHandler* handler, CCstMessageCreator* creator) override;
  bool ResolveAndApply(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                       ICstHandler* handler) override;
};

// A new action of the kind's class holding `kind`; null when memory is
// exhausted. The caller deletes it.
CConstraintAction* CreateConstraintAction(int32_t kind);

}  // namespace Qvpf
