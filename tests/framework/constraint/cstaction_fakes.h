// Test doubles of the constraint actions' and lock rules' tests, all
// writing to one shared event list so that a test sees the order of what
// happened (options set, messages made, shown and deleted):
// - LockManager: the rule tests' map manager with a customized-driver
//   switch, locked features, option lists of any feature and a record of
//   every set;
// - LockHandler: a constraint handler with a real view over the manager,
//   answering from tables (resolutions, constrained options, evaluations)
//   and recording what it was asked and which pending values it saw;
// - FakeMessage / FakeCreator: messages that record their calls and answer
//   as scripted.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/constraint/cstdmm.h"
#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/message/cstmessage.h"
#include "platform/wstring.h"
#include "tests/framework/rules/rules_fixture.h"

namespace actiontest {

using Events = std::vector<std::string>;
using Pair = std::pair<std::string, std::string>;

inline std::string Text(const std::vector<Qvpf::ConstraintSolution>& list) {
  std::string out;
  for (const auto& s : list) out += (out.empty() ? "" : " ") + s.feature + "=" + s.option;
  return out;
}

inline std::string Text(const Qvpf::PendingValues& pending) {
  std::string out;
  for (const auto& [feature, option] : pending) out += (out.empty() ? "" : " ") + feature + "=" + option;
  return out;
}

class LockManager : public rulestest::MapManager {
 public:
  explicit LockManager(Events* events) : events_(events) {}

  bool customized = true;
  // Option lists (filter 0) of features other than "PaperSize".
  std::map<std::string, std::vector<std::string>> featureOptions;

  void Lock(const std::string& feature) { featureAttributes[{feature, "*CustomizeFlag:"}] = {"NotChange"}; }

  bool IsCustomizedDriver() override { return customized; }
  HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) override {
    auto it = featureOptions.find(feature);
    if (filter == 0 && it != featureOptions.end()) {
      names = it->second;
      return S_OK;
    }
    return MapManager::GetOptionNames(feature, names, filter);
  }
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    const HRESULT hr = MapManager::SetOptionString(feature, option);
    events_->push_back("set " + feature + "=" + option + (hr == S_OK ? "" : " failed"));
    return hr;
  }

 private:
  Events* events_;
};

// One scripted evaluation result.
struct Evaluation {
  std::vector<Pair> causes;
  std::vector<Pair> solutions;
  int32_t kind = Qvpf::kCstNormal;
};

class LockHandler : public Qvpf::ICstHandler {
 public:
  explicit LockHandler(Qvpf::IDeviceModelMgr* manager) : view_(manager) {}

  // ResolveChange: the pairs the final set receives, the answer, and flags
  // set as a plain resolution would never set them (to see them kept or
  // cleared).
  std::map<Pair, std::vector<Pair>> finalSets;
  bool resolveAnswer = true;
  bool resolvePartial = false;
  // Constrained options by feature: option -> kind.
  std::map<std::string, std::map<std::string, int32_t>> constrained;
  // EvaluateOptionEx answers by (feature, option); empty otherwise.
  std::map<Pair, Evaluation> evaluations;
  // Every EvaluateOptionEx: "feature=option" with the pending values seen
  // on entry, and whether it was asked to clear them.
  std::vector<std::string> evaluated;
  int resolveCalls = 0;

  bool CollectConstrainedFeatures(const void*, int32_t, Qvpf::CCstFeaturesInfo&) override { return true; }
  bool CollectConstrainedOptions(const void*, int32_t, const std::string& feature,
                                 Qvpf::CCstOptionsInfo& options) override {
    auto it = constrained.find(feature);
    if (it != constrained.end()) {
      for (const auto& [option, kind] : it->second) options.AddOption(option, kind, "");
    }
    return true;
  }
  bool EvaluateOptionEx(const void*, int32_t, const std::string& feature, const std::string& option,
                        Qvpf::CWhyCstInfo& why, bool clearPending) override {
    evaluated.push_back(feature + "=" + option + " [" + Text(view_.GetOverrides()) + "]" +
                        (clearPending ? " clear" : ""));
    auto it = evaluations.find({feature, option});
    if (it != evaluations.end()) {
      why.SetKind(it->second.kind);
      for (const auto& [f, o] : it->second.causes) why.AddCause(f, o, it->second.kind);
      for (const auto& [f, o] : it->second.solutions) why.AddSolution(f, o, it->second.kind);
    }
    // Like the engine: the candidate is left as a pending value unless
    // asked to clear.
    view_.SetOption(feature, option);
    if (clearPending) view_.ClearOverrides();
    return true;
  }
  bool EvaluateOptionWithSwitches(const void*, int32_t, const std::string&, const std::string&,
                                  Qvpf::CWhyCstInfo&) override {
    return true;
  }
  bool ResolveChange(const void*, int32_t, const std::string& feature, const std::string& option,
                     Qvpf::CFinalSolutionsInfo& solutions) override {
    ++resolveCalls;
    auto it = finalSets.find({feature, option});
    if (it != finalSets.end()) {
      for (const auto& [f, o] : it->second) solutions.AddSolution(f, o);
    }
    if (resolvePartial) solutions.SetPartialAllowed(true);
    return resolveAnswer;
  }
  bool RefreshConstrainedFeatures() override { return true; }
  int32_t GetFeatureConstraintKind(const std::string&) override { return 0; }
  bool EvaluateMacroTarget(const std::string&, const std::string&, std::vector<std::string>&) override {
    return false;
  }
  Qvpf::CConstraintAction* CreateAction(const std::string&, const std::string&, Qvpf::CWhyCstInfo&) override {
    return nullptr;
  }
  Qvpf::CCstDMM* GetCstDMM() override { return &view_; }
  bool IsSelectableKind(int32_t kind) override { return kind != 5 && kind != 8 && kind != 9; }

 private:
  Qvpf::CCstDMM view_;
};

// Answers of the fake messages.
struct Script {
  bool confirm = true;     // ConfirmChanges
  bool showCauses = true;  // ShowCauses
  bool plainQuestion = false;  // kind 3 gives a message that is not a question
  bool noMessages = false;     // the creator cannot make messages
};

// A question (so that the actions' cast to it succeeds) that records every
// call; the name tells which request made it.
class FakeMessage : public Qvpf::CCstMessage_08 {
 public:
  FakeMessage(std::string name, Events* events, const Script* script)
      : Qvpf::CCstMessage_08(nullptr, WSTR(""), nullptr), name_(std::move(name)), events_(events), script_(script) {}
  ~FakeMessage() override { events_->push_back("delete " + name_); }

  int Show() override {
    events_->push_back("Show " + name_);
    return IDOK;
  }
  bool ShowCauses(const std::string& feature, const std::string& option,
                  const std::vector<Qvpf::ConstraintSolution>& settings) override {
    events_->push_back("ShowCauses " + name_ + " " + feature + "=" + option + " [" + Text(settings) + "]");
    return script_->showCauses;
  }
  bool ConfirmChanges(const std::string& feature, const std::string& option,
                      const std::vector<Qvpf::ConstraintSolution>& causes,
                      const std::vector<Qvpf::ConstraintSolution>& changes) override {
    events_->push_back("ConfirmChanges " + name_ + " " + feature + "=" + option + " [" + Text(causes) + "] [" +
                       Text(changes) + "]");
    return script_->confirm;
  }

 private:
  std::string name_;
  Events* events_;
  const Script* script_;
};

// A message that is no question: it records only that it was shown.
class FakePlainMessage : public Qvpf::CCstMessage {
 public:
  FakePlainMessage(std::string name, Events* events)
      : Qvpf::CCstMessage(nullptr, WSTR(""), nullptr), name_(std::move(name)), events_(events) {}
  ~FakePlainMessage() override { events_->push_back("delete " + name_); }
  bool ShowCauses(const std::string&, const std::string&, const std::vector<Qvpf::ConstraintSolution>&) override {
    events_->push_back("ShowCauses " + name_);
    return true;
  }

 private:
  std::string name_;
  Events* events_;
};

class FakeCreator : public Qvpf::CCstMessageCreator {
 public:
  explicit FakeCreator(Events* events) : Qvpf::CCstMessageCreator(nullptr, WSTR(""), nullptr), events_(events) {}

  Script script;

  Qvpf::CCstMessage* CreateByName(const std::string& name) override {
    if (script.noMessages) return nullptr;
    return new FakeMessage(name, events_, &script);
  }
  Qvpf::CCstMessage* CreateByKind(int32_t kind, const std::string& name) override {
    if (script.noMessages) return nullptr;
    const std::string tag = "kind" + std::to_string(kind) + ":" + name;
    if (kind == Qvpf::kCstSelectionChange && script.plainQuestion) return new FakePlainMessage(tag, events_);
    return new FakeMessage(tag, events_, &script);
  }

 private:
  Events* events_;
};

}  // namespace actiontest
