// Test doubles of the constraint engine's entry points: a handler that
// answers from tables and records what it was asked, and an action that
// records its calls and answers as told.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/datamgr/cstinterface.h"
#include "framework/manager/idevicemodelmgr.h"

namespace prntest {

// A test fills the handler's public tables and switches, passes the handler to the code under
// test, then reads the logs and counters back. The two doubles meet in CreateAction: the action it
// returns writes into the creating handler's actionLog and actionsDestroyed through raw pointers,
// so the handler must outlive its actions. No constraint is evaluated here; answers come from the
// tables, the switches or fixed values. What must be read after the handler is gone goes through
// pointers the test supplies.
struct ActionLog {
  std::string call;  // "Execute" or "ResolveAndApply"
  std::string feature;
  std::string option;
  Qvpf::IDeviceModelMgr* manager = nullptr;
  Qvpf::ICstHandler* handler = nullptr;
  Qvpf::CCstMessageCreator* creator = nullptr;
  std::string whyMessage;  // the message name the evaluation left
};

// Applies the change through the manager it is given when `apply` is set,
// and answers `apply`.
class FakeAction : public Qvpf::CConstraintAction {
 public:
  // `log` must not be null, since Execute and ResolveAndApply write to it unchecked; `destroyed`
  // may be.
  FakeAction(int32_t kind, bool apply, std::vector<ActionLog>* log, int* destroyed)
      : Qvpf::CConstraintAction(kind), apply_(apply), log_(log), destroyed_(destroyed) {}
  ~FakeAction() override {
    if (destroyed_) ++*destroyed_;
  }
  bool Execute(const std::string& feature, const std::string& option, Qvpf::IDeviceModelMgr* manager,
               Qvpf::CWhyCstInfo& why, Qvpf::ICstHandler* handler, Qvpf::CCstMessageCreator* creator) override {
    // Logged before anything is applied, so a refused call leaves an entry too.
    log_->push_back({"Execute", feature, option, manager, handler, creator, why.GetMessageName()});
    // With a null manager nothing is set, yet the answer is still `apply_`.
    if (apply_ && manager) manager->SetOptionString(feature, option);
    return apply_;
  }
  bool ResolveAndApply(const std::string& feature, const std::string& option, Qvpf::IDeviceModelMgr* manager,
                       Qvpf::ICstHandler* handler) override {
    log_->push_back({"ResolveAndApply", feature, option, manager, handler, nullptr, ""});
    if (apply_ && manager) manager->SetOptionString(feature, option);
    return apply_;
  }
  // Neither logs nor consults `apply_`; a non-empty list needs a manager.
  bool ApplySolutions(Qvpf::IDeviceModelMgr* manager, const std::vector<Qvpf::ConstraintSolution>& pairs) override {
    for (const auto& pair : pairs) manager->SetOptionString(pair.feature, pair.option);
    return true;
  }

 private:
  bool apply_;
  std::vector<ActionLog>* log_;
  int* destroyed_;
};

class FakeCstHandler : public Qvpf::ICstHandler {
 public:
  using Pair = std::pair<std::string, std::string>;

  explicit FakeCstHandler(int* destroyed = nullptr) : destroyed_(destroyed) {}
  ~FakeCstHandler() override {
    if (destroyed_) ++*destroyed_;
  }

  // What ResolveChange puts into the final set for a request, and answers.
  std::map<Pair, std::vector<Pair>> finalSets;
  // Independent of finalSets: a false answer still delivers the solutions found there.
  bool resolveAnswer = true;
  std::vector<Pair> resolved;  // every request, in order
  std::vector<Pair>* resolvedLog = nullptr;  // a copy that outlives the handler
  // Constraint kinds by feature, macro results by expression.
  std::map<std::string, int32_t> kinds;
  std::map<std::string, std::vector<std::string>> macros;
  int refreshes = 0;
  // CreateAction: the action's kind and answer; null when `makeAction` is
  // false.
  bool makeAction = true;
  // EvaluateOptionEx reports this kind as well.
  int32_t actionKind = Qvpf::kCstNormal;
  bool actionApplies = true;
  // Actions hold this member's address, so the handler must stay in place while they live.
  std::vector<ActionLog> actionLog;
  int actionsDestroyed = 0;
  // Arguments follow the name, as in "EvaluateOptionEx:F=O,clear". ResolveChange, the refresh, the
  // kind lookup and the macro lookup add nothing here.
  std::vector<std::string> calls;  // the forwarded questions, by name

  bool CollectConstrainedFeatures(const void*, int32_t, Qvpf::CCstFeaturesInfo& features) override {
    calls.push_back("CollectConstrainedFeatures");
    // The map yields features in ascending name order, not in the order a test added them.
    for (const auto& [feature, kind] : kinds) features.AddFeature(feature, kind);
    return true;
  }
  bool CollectConstrainedOptions(const void*, int32_t, const std::string& feature,
                                 Qvpf::CCstOptionsInfo& options) override {
    calls.push_back("CollectConstrainedOptions:" + feature);
    options.AddOption("X", Qvpf::kCstNotAllow, "MSG");
    return true;
  }
  bool EvaluateOptionEx(const void*, int32_t, const std::string& feature, const std::string& option,
                        Qvpf::CWhyCstInfo& why, bool clearPending) override {
    calls.push_back("EvaluateOptionEx:" + feature + "=" + option + (clearPending ? ",clear" : ""));
    why.SetKind(actionKind);
    return true;
  }
  bool EvaluateOptionWithSwitches(const void*, int32_t, const std::string& feature, const std::string& option,
                                  Qvpf::CWhyCstInfo&) override {
    calls.push_back("EvaluateOptionWithSwitches:" + feature + "=" + option);
    return true;
  }
  bool ResolveChange(const void*, int32_t, const std::string& feature, const std::string& option,
                     Qvpf::CFinalSolutionsInfo& solutions) override {
    resolved.emplace_back(feature, option);
    if (resolvedLog) resolvedLog->emplace_back(feature, option);
    // Only an exact feature and option pair matches; otherwise `solutions` stays untouched and
    // resolveAnswer is still returned.
    auto it = finalSets.find({feature, option});
    if (it != finalSets.end()) {
      for (const auto& [f, o] : it->second) solutions.AddSolution(f, o);
    }
    return resolveAnswer;
  }
  bool RefreshConstrainedFeatures() override {
    ++refreshes;
    return true;
  }
  int32_t GetFeatureConstraintKind(const std::string& feature) override {
    auto it = kinds.find(feature);
    // Looking up with find keeps an unknown feature out of `kinds`, where
    // CollectConstrainedFeatures would then report it.
    return it == kinds.end() ? 0 : it->second;
  }
  bool EvaluateMacroTarget(const std::string& expression, const std::string&,
                           std::vector<std::string>& options) override {
    auto it = macros.find(expression);
    if (it == macros.end()) return false;
    // Appends, so options already in the caller's list stay; an unknown expression returns false
    // and changes nothing.
    options.insert(options.end(), it->second.begin(), it->second.end());
    return true;
  }
  Qvpf::CConstraintAction* CreateAction(const std::string& feature, const std::string& option,
                                        Qvpf::CWhyCstInfo& why) override {
    calls.push_back("CreateAction:" + feature + "=" + option);
    // Filled before the makeAction test, so a null result still leaves a kind and message: feature
    // "F" gives "WHY_F".
    why.SetKind(actionKind);
    why.SetMessageName("WHY_" + feature);
    if (!makeAction) return nullptr;
    // The handler keeps no pointer to the action, so actionsDestroyed rises only when the receiver
    // deletes it.
    return new FakeAction(actionKind, actionApplies, &actionLog, &actionsDestroyed);
  }
  Qvpf::CCstDMM* GetCstDMM() override { return nullptr; }
  bool IsSelectableKind(int32_t kind) override { return kind != 5 && kind != 8 && kind != 9; }

 private:
  int* destroyed_;
};

}  // namespace prntest
