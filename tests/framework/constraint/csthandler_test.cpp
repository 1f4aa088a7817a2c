// The constraint handler: loading the arrays, evaluation over forced and
// normal arrays, chained resolution with its depth limit, the second pass
// over the forced arrays, the feature cache, macro targets, actions, and
// the override decorator over the handler. Small descriptions written
// here, and a few changes of the sample printer.
#include "framework/constraint/csthandler.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/cstaction.h"
#include "framework/constraint/csthandler_override.h"
#include "framework/description/compileddescription.h"
#include "tests/framework/constraint/cst_test_support.h"
#include "tests/support/sample_printer.h"

namespace {

using Qvpf::CCstHandler;
using Qvpf::CFinalSolutionsInfo;
using Qvpf::CWhyCstInfo;

// Features with the options A and B, A selected.
std::string Features(const std::vector<std::string>& names) {
  std::string text = "*DimoutNotAllowPolicy: NOTALLOW\n";
  for (const std::string& name : names)
    text += "*Feature: " + name + "\n{\n  *DefaultOption: A\n  *Option: A\n  *Option: B\n}\n";
  return text;
}

// One array per entry.
std::string Arrays(const char* keyword, const std::vector<std::string>& entries) {
  std::string text;
  int n = 0;
  for (const std::string& entry : entries)
    text += std::string(keyword) + " Array" + std::to_string(n++) + "\n{\n  *Constraint: " + entry + "\n}\n";
  return text;
}

// Records the depth of every resolution step and which steps evaluated.
class RecordingHandler : public CCstHandler {
 public:
  using CCstHandler::CCstHandler;
  bool ChangeOption(const void* reserved, int32_t reservedValue, const std::string& feature,
                    const std::string& option, bool forced, unsigned depth) override {
    steps.push_back(feature + "=" + option + "@" + std::to_string(depth));
    return CCstHandler::ChangeOption(reserved, reservedValue, feature, option, forced, depth);
  }
  bool EvaluateArrays(const void* reserved, int32_t reservedValue, const std::string& feature,
                      const std::string& option, CWhyCstInfo& why, bool forced, bool clearPending) override {
    evaluated.push_back(feature + "=" + option + (forced ? "/forced" : ""));
    return CCstHandler::EvaluateArrays(reserved, reservedValue, feature, option, why, forced, clearPending);
  }
  std::vector<std::string> steps;
  std::vector<std::string> evaluated;
};

class CstHandlerTest : public csttest::ConstraintTest {
 protected:
  void Make(const std::string& text) {
    Load(text);
    handler_ = std::make_unique<RecordingHandler>(description_.get());
    handler_->Initialize(manager_.get());
  }

  // "ok: F=O ..." or "refused: F=O ..." with the whole final set.
  std::string Resolve(const std::string& feature, const std::string& option) {
    CFinalSolutionsInfo final;
    const bool possible = handler_->ResolveChange(nullptr, 0, feature, option, final);
    EXPECT_TRUE(handler_->GetCstDMM()->GetOverrides().empty()) << "pending values left behind";
    std::string out = possible ? "ok:" : "refused:";
    for (const auto& s : final.GetSolutions()) out += " " + s.feature + "=" + s.option;
    return out;
  }

  std::unique_ptr<RecordingHandler> handler_;
};

// A chain F0.B -> F1.B -> ... -> F<links>.B, one link per array.
std::string Chain(int links) {
  std::vector<std::string> names;
  std::vector<std::string> entries;
  for (int i = 0; i <= links; ++i) names.push_back("F" + std::to_string(i));
  for (int i = 0; i < links; ++i)
    entries.push_back("LIST(F" + std::to_string(i) + ".B, SILENTCHANGE, F" + std::to_string(i + 1) + ".B)");
  return Features(names) + Arrays("*ConstraintsArray:", entries);
}

TEST_F(CstHandlerTest, ChainsUpToDepth19SucceedAndDepth20Fails) {
  for (int links : {1, 2, 19, 20}) {
    Make(Chain(links));
    CFinalSolutionsInfo final;
    const bool possible = handler_->ResolveChange(nullptr, 0, "F0", "B", final);
    EXPECT_EQ(possible, links < 20) << links;
    if (possible) {
      // Every feature of the chain follows, in byte order of the names.
      EXPECT_EQ(final.GetSolutions().size(), static_cast<size_t>(links + 1)) << links;
      EXPECT_TRUE(final.ContainsSolution("F" + std::to_string(links), "B")) << links;
    } else {
      EXPECT_TRUE(final.GetSolutions().empty()) << "a first-pass refusal leaves the set as given";
    }
    EXPECT_TRUE(handler_->GetCstDMM()->GetOverrides().empty());
  }
  // Depth 20 fails even when the feature already has the option there.
  Make(Chain(20));
  manager_->options["F20"] = "B";
  EXPECT_EQ(Resolve("F0", "B").substr(0, 8), "refused:");
}

TEST_F(CstHandlerTest, CyclesEndWhereValuesAgreeOrAtTheDepthLimit) {
  // Two entries that set each other's features to the values just chosen.
  Make(Features({"X", "Y"}) +
       Arrays("*ConstraintsArray:", {"LIST(X.B, SILENTCHANGE, Y.B)", "LIST(Y.B, SILENTCHANGE, X.B)"}));
  EXPECT_EQ(Resolve("X", "B"), "ok: X=B Y=B");
  // First pass X@0, Y@1, X@2 (already B, not evaluated); then the second
  // pass over the forced arrays, X and Y at depth 0.
  EXPECT_EQ(csttest::Join(handler_->steps), "X=B@0,Y=B@1,X=B@2,X=B@0,Y=B@0");
  EXPECT_EQ(csttest::Join(handler_->evaluated), "X=B,Y=B,X=B/forced,Y=B/forced");

  // A cycle that keeps changing runs into the limit.
  Make(Features({"X", "Y"}) + Arrays("*ConstraintsArray:", {"LIST(X.B, SILENTCHANGE, Y.B)",
                                                             "LIST(Y.B, SILENTCHANGE, X.A)",
                                                             "LIST(X.A, SILENTCHANGE, Y.A)",
                                                             "LIST(Y.A, SILENTCHANGE, X.B)"}));
  EXPECT_EQ(Resolve("X", "B"), "refused:");
  // Depths 0 to 19 evaluate; the solution reached at depth 20 fails.
  EXPECT_EQ(handler_->evaluated.size(), 20u);
  EXPECT_EQ(handler_->evaluated.back(), "Y=A");
  EXPECT_EQ(handler_->steps.back(), "X=B@20");
}

TEST_F(CstHandlerTest, TheCurrentOptionIsStillEvaluatedAtTheTop) {
  Make(Features({"X", "Y", "Z"}) +
       Arrays("*ConstraintsArray:", {"LIST(X.B, SILENTCHANGE, Y.B)", "LIST(Z.B, NOTALLOW, NONE)"}));
  manager_->options["X"] = "B";
  manager_->options["Z"] = "B";
  EXPECT_EQ(Resolve("X", "B"), "ok: X=B Y=B");
  EXPECT_EQ(Resolve("Z", "B"), "refused:");
}

TEST_F(CstHandlerTest, RefusalsInTheFirstAndSecondPass) {
  struct Case {
    const char* name;
    std::vector<std::string> normal;
    std::vector<std::string> forced;
    const char* current;  // X's present option
    const char* expected;
  };
  const Case cases[] = {
      {"NOTALLOW of a dependent pair at depth 1",
       {"LIST(X.B, SILENTCHANGE, Y.B)", "LIST(Y.B, NOTALLOW, NONE)"},
       {},
       "A",
       "refused:"},
      {"DIMOUT and HIDE are unselectable too",
       {"LIST(X.B, CHANGE, LIST(Y.B,W.B))", "LIST(W.B, HIDE, NONE)"},
       {},
       "A",
       "refused:"},
      {"SHOW and CHECKED are selectable, without solutions followed",
       {"LIST(X.B, SHOW, Y.B)", "LIST(Y.B, CHECKED, NONE)"},
       {},
       "A",
       "ok: X=B"},
      {"forced refusal of a dependent pair is ignored",
       {"LIST(X.B, SILENTCHANGE, Y.B)"},
       {"LIST(Y.B, NOTALLOW, NONE)"},
       "A",
       "ok: X=B Y=B"},
      {"forced refusal of the requested pair leaves its old value",
       {"LIST(X.B, SILENTCHANGE, Y.B)"},
       {"LIST(X.B, NOTALLOW, NONE)"},
       "A",
       "refused: X=A Y=B"},
      {"forced refusal of the requested pair when it is already selected",
       {"LIST(X.B, SILENTCHANGE, Y.B)"},
       {"LIST(X.B, NOTALLOW, NONE)"},
       "B",
       "refused: X=B Y=B"},
      {"forced refusal below a forced solution of the requested pair is ignored",
       {},
       {"LIST(X.B, SILENTCHANGE, Y.B)", "LIST(Y.B, NOTALLOW, NONE)"},
       "A",
       "ok: X=B Y=A"},
      {"forced SILENTCHANGE of a dependent pair adds its solutions",
       {"LIST(X.B, SILENTCHANGE, Y.B)"},
       {"LIST(Y.B, SILENTCHANGE, LIST(Z.B,W.B))"},
       "A",
       "ok: X=B Y=B W=B Z=B"},
      {"a dependent change back of the requested feature refuses",
       {"LIST(X.B, SILENTCHANGE, Y.B)", "LIST(Y.B, SILENTCHANGE, X.A)"},
       {},
       "A",
       "refused: X=A Y=B"},
  };
  for (const Case& c : cases) {
    Make(Features({"W", "X", "Y", "Z"}) + Arrays("*ConstraintsArray:", c.normal) +
         Arrays("*ForcedConstraintsArray:", c.forced));
    manager_->options["X"] = c.current;
    EXPECT_EQ(Resolve("X", "B"), c.expected) << c.name;
  }
}

TEST_F(CstHandlerTest, FinalSetFollowsByteOrderAfterWhatTheCallerGave) {
  Make(Features({"Zed", "Mid", "Alpha", "alpha", "Alph"}) +
       Arrays("*ConstraintsArray:", {"LIST(Zed.B, SILENTCHANGE, LIST(Mid.B,alpha.B,Alpha.B,Alph.B))"}));
  CFinalSolutionsInfo final;
  final.AddSolution("Mid", "A");
  ASSERT_TRUE(handler_->ResolveChange(nullptr, 0, "Zed", "B", final));
  EXPECT_EQ(csttest::Settings(final.GetSolutions()), "Mid=B/0 Alph=B/0 Alpha=B/0 Zed=B/0 alpha=B/0");
  // Features the device model does not know are set and read back.
  EXPECT_EQ(Resolve("Ghost", "Any"), "ok: Ghost=Any");
}

TEST_F(CstHandlerTest, EvaluationOverForcedAndNormalArrays) {
  Make(Features({"V", "X", "Y"}) + R"(
*ConstraintMacro: M
{
  *Switch: V
  {
    *Case: A
    {
      *Return: LIST(B)
    }
  }
}
)" + Arrays("*ConstraintsArray:", {"LIST(X.@M, NOTALLOW, NONE, NormalMsg)"}) +
       Arrays("*ForcedConstraintsArray:", {"LIST(X.B, SELECTIONCHANGE, Y.B, ForcedMsg)"}));
  Qvpf::CCstDMM* view = handler_->GetCstDMM();

  // The forced result stands: the normal arrays are not asked.
  CWhyCstInfo why;
  EXPECT_TRUE(handler_->EvaluateOption(nullptr, 0, "X", "B", why));
  EXPECT_EQ(why.GetKind(), 3);
  EXPECT_EQ(why.GetMessageName(), "ForcedMsg");
  EXPECT_EQ(csttest::Settings(why.GetSolutions()), "Y=B/3");
  EXPECT_EQ(csttest::Join(handler_->evaluated), "X=B/forced");
  EXPECT_TRUE(view->GetOverrides().empty());

  // Nothing forced: the normal arrays follow.
  why.Clear();
  handler_->evaluated.clear();
  manager_->options["V"] = "B";  // the macro names nothing now
  EXPECT_TRUE(handler_->EvaluateOption(nullptr, 0, "X", "A", why));
  EXPECT_EQ(why.GetKind(), 0);
  EXPECT_EQ(csttest::Join(handler_->evaluated), "X=A/forced,X=A");
  manager_->options["V"] = "A";

  // With switches both kinds evaluate: the normal entry's kind and message
  // replace the forced ones, and the switch it passed is recorded.
  why.Clear();
  EXPECT_TRUE(handler_->EvaluateOptionWithSwitches(nullptr, 0, "X", "B", why));
  EXPECT_EQ(why.GetKind(), 5);
  EXPECT_EQ(why.GetMessageName(), "NormalMsg");
  EXPECT_EQ(csttest::Settings(why.GetMacroSwitches()), "V=A/5");
  EXPECT_EQ(view->GetMacroSwitchMap(), nullptr);
  EXPECT_TRUE(view->GetOverrides().empty());

  // Without the clear flag the evaluated feature keeps a pending entry
  // holding its value from before.
  why.Clear();
  view->SetOption("Y", "B");
  EXPECT_TRUE(handler_->EvaluateOptionEx(nullptr, 0, "X", "B", why, false));
  EXPECT_EQ(view->GetOverrides(), (Qvpf::PendingValues{{"X", "A"}, {"Y", "B"}}));
}

TEST_F(CstHandlerTest, FeatureCacheIsFilledOnlyByRefresh) {
  Make(Features({"X", "Y", "Z"}) + R"(
*ConstraintsArray: YDimmedWhenXIsB
{
  *Constraint: LIST(X.B, NORMAL, NONE)
  *Constraint: LIST(Y, DIMOUT, NONE)
}
*ConstraintsArray: YBRefusedWhenXIsB
{
  *Constraint: LIST(X.B, NORMAL, NONE)
  *Constraint: LIST(Y.B, NOTALLOW, NONE, YMsg)
}
)" + Arrays("*ForcedConstraintsArray:", {"LIST(Z, HIDE, NONE)", "LIST(Y.A, SILENTCHANGE, NONE, ForcedYMsg)"}));
  manager_->options["X"] = "B";
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Y"), 0);
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Z"), 0);
  EXPECT_TRUE(handler_->RefreshConstrainedFeatures());
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Y"), 8);
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Z"), 9);
  EXPECT_EQ(handler_->GetFeatureConstraintKind("X"), 0);
  // The cache keeps its answer until the next refresh.
  manager_->options["X"] = "A";
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Y"), 8);
  handler_->RefreshConstrainedFeatures();
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Y"), 0);
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Z"), 9);

  // Constrained options: normal entries first, the forced ones merged in.
  manager_->options["X"] = "B";
  Qvpf::CCstOptionsInfo options;
  EXPECT_TRUE(handler_->CollectConstrainedOptions(nullptr, 0, "Y", options));
  ASSERT_EQ(options.GetOptions().size(), 2u);
  EXPECT_EQ(options.GetOptions()[0], (Qvpf::ConstrainedOption{"B", 5, "YMsg"}));
  EXPECT_EQ(options.GetOptions()[1], (Qvpf::ConstrainedOption{"A", 1, "ForcedYMsg"}));
}

// The options of a feature are remembered with the answers their
// collection read; a setting that reads differently afterwards (changed in
// the devmode behind the handler's back, here in the manager's table) gives
// the new answer, and back again.
TEST_F(CstHandlerTest, RememberedOptionsFollowEveryReadTheyDependOn) {
  Make(Features({"X", "Y", "Z"}) + R"(
*ConstraintsArray: YBRefusedWhenXIsB
{
  *Constraint: LIST(X.B, NORMAL, NONE)
  *Constraint: LIST(Y.B, NOTALLOW, NONE, YMsg)
}
*ConstraintsArray: YADimmedWhenZIsB
{
  *Constraint: LIST(Z.B, NORMAL, NONE)
  *Constraint: LIST(Y.A, DIMOUT, NONE)
}
)");
  const auto collect = [this](const std::string& feature) {
    Qvpf::CCstOptionsInfo options;
    EXPECT_TRUE(handler_->CollectConstrainedOptions(nullptr, 0, feature, options));
    std::string out;
    for (const Qvpf::ConstrainedOption& o : options.GetOptions()) out += o.option + "=" + std::to_string(o.kind) + " ";
    return out;
  };
  manager_->options["X"] = "A";
  EXPECT_EQ(collect("Y"), "");
  manager_->options["X"] = "B";
  EXPECT_EQ(collect("Y"), "B=5 ");
  EXPECT_EQ(collect("Y"), "B=5 ");
  manager_->options["X"] = "A";
  EXPECT_EQ(collect("Y"), "");
  // Another feature's setting, read only by the other array.
  manager_->options["Z"] = "B";
  EXPECT_EQ(collect("Y"), "A=8 ");
  manager_->options["X"] = "B";
  EXPECT_EQ(collect("Y"), "B=5 A=8 ");
  manager_->options["Z"] = "A";
  EXPECT_EQ(collect("Y"), "B=5 ");

  // A pending value of the handler's view is read in place of the setting:
  // neither the remembered answer nor the one it gives is used afterwards.
  manager_->options["X"] = "A";
  EXPECT_EQ(collect("Y"), "");
  handler_->GetCstDMM()->SetOption("X", "B");
  EXPECT_EQ(collect("Y"), "B=5 ");
  handler_->GetCstDMM()->ClearOverrides();
  EXPECT_EQ(collect("Y"), "");
}

// The constrained features are kept from one refresh to the next only while
// every answer their collection read reads the same: a setting read by a
// normal or a forced array, changed behind the handler's back, or a pending
// value of its view, collects them afresh.
TEST_F(CstHandlerTest, RefreshKeepsTheFeaturesOnlyWhileTheirReadsAnswerTheSame) {
  Make(Features({"X", "Y", "Z"}) + R"(
*ConstraintsArray: YDimmedWhenXIsB
{
  *Constraint: LIST(X.B, NORMAL, NONE)
  *Constraint: LIST(Y, DIMOUT, NONE)
}
*ForcedConstraintsArray: XHiddenWhenZIsB
{
  *Constraint: LIST(Z.B, NORMAL, NONE)
  *Constraint: LIST(X, HIDE, NONE)
}
)");
  const auto kinds = [this] {
    EXPECT_TRUE(handler_->RefreshConstrainedFeatures());
    return std::to_string(handler_->GetFeatureConstraintKind("X")) + " " +
           std::to_string(handler_->GetFeatureConstraintKind("Y"));
  };
  manager_->options["X"] = "A";
  manager_->options["Z"] = "A";
  EXPECT_EQ(kinds(), "0 0");
  EXPECT_EQ(kinds(), "0 0");
  manager_->options["X"] = "B";
  EXPECT_EQ(kinds(), "0 8");
  EXPECT_EQ(kinds(), "0 8");
  manager_->options["Z"] = "B";  // read by the forced array only
  EXPECT_EQ(kinds(), "9 8");
  manager_->options["X"] = "A";
  EXPECT_EQ(kinds(), "9 0");
  manager_->options["Z"] = "A";
  EXPECT_EQ(kinds(), "0 0");
  // A pending value is read in place of the setting, and its answer is not
  // kept once it is gone.
  handler_->GetCstDMM()->SetOption("X", "B");
  EXPECT_EQ(kinds(), "0 8");
  handler_->GetCstDMM()->ClearOverrides();
  EXPECT_EQ(kinds(), "0 0");
}

// The text parser keeps one node per array name (a later block of the same
// name replaces the earlier one), so the two blocks of one name come from a
// compiled description whose second array node is renamed in its bytes.
TEST_F(CstHandlerTest, ArraysOfTheSameNameLoadTheFirstBlock) {
  auto compiled = CompileText(Features({"X", "Y"}) + R"(
*ConstraintsArray: Same
{
  *Constraint: LIST(X.B, NOTALLOW, NONE)
}
*ConstraintsArray: Second
{
  *Constraint: LIST(Y.B, NOTALLOW, NONE)
}
*ForcedConstraintsArray: Other
{
  *Constraint: LIST(Y.A, SHOW, NONE)
}
)");
  std::vector<BYTE> bytes = compiled->Serialize();
  DWORD same = 0;
  for (DWORD i = 1; i < compiled->StringCount(); ++i)
    if (std::string(compiled->Text(i)) == "Same") same = i;
  ASSERT_NE(same, 0u);
  bool renamed = false;
  for (DWORD n = 1; n < compiled->NodeCount(); ++n) {
    const auto& node = compiled->Node(n);
    if (node.keyword == 0 || std::string(compiled->Text(node.value)) != "Second") continue;
    auto* record = reinterpret_cast<Qvpf::DescriptionNodeRecord*>(bytes.data() + compiled->Header().nodeTableOffset +
                                                                  n * sizeof(Qvpf::DescriptionNodeRecord));
    record->value = static_cast<uint16_t>(same);
    record->valueHash = Qvpf::DescriptionHash("Same");
    renamed = true;
  }
  ASSERT_TRUE(renamed);
  auto patched = Qvpf::CompiledDescription::FromBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(patched && patched->IsValid());
  description_ = std::make_unique<Qvpf::CDeviceDescription_PlugIn_bin>(std::move(patched));
  manager_ = std::make_unique<csttest::DescriptionManager>(description_.get());
  handler_ = std::make_unique<RecordingHandler>(description_.get());
  handler_->Initialize(manager_.get());

  ASSERT_EQ(handler_->GetConstraintsArrays().size(), 2u);
  ASSERT_EQ(handler_->GetForcedConstraintsArrays().size(), 1u);
  for (const auto& array : handler_->GetConstraintsArrays()) {
    EXPECT_EQ(array->GetName(), "Same");
    ASSERT_EQ(array->GetConstraints().size(), 1u);
    EXPECT_EQ(array->GetConstraints()[0]->GetText(), "LIST(X.B,NOTALLOW,NONE)");
  }
  EXPECT_EQ(Resolve("X", "B"), "refused:");
  EXPECT_EQ(Resolve("Y", "B"), "ok: Y=B");
}

TEST_F(CstHandlerTest, MacroTargetsSeePendingValues) {
  Make(Features({"V", "X"}) + R"(
*ConstraintMacro: M
{
  *Switch: V
  {
    *Case: B
    {
      *Return: LIST(B)
    }
  }
  *Return: LIST(A,B)
}
)");
  std::vector<std::string> options;
  EXPECT_TRUE(handler_->EvaluateMacroTarget("@M", "X", options));
  EXPECT_EQ(csttest::Join(options), "A,B");
  options.clear();
  handler_->GetCstDMM()->SetOption("V", "B");
  EXPECT_TRUE(handler_->EvaluateMacroTarget("@M", "X", options));
  EXPECT_EQ(csttest::Join(options), "B");
  options.clear();
  EXPECT_FALSE(handler_->EvaluateMacroTarget("LIST(A)", "X", options));
  EXPECT_FALSE(handler_->EvaluateMacroTarget(".B", "X", options));
}

TEST_F(CstHandlerTest, KindsAndFactory) {
  Make(Features({"X"}));
  for (int kind = -1; kind <= 10; ++kind) {
    EXPECT_EQ(handler_->IsSelectableKind(kind), kind != 5 && kind != 8 && kind != 9) << kind;
    EXPECT_EQ(handler_->IsChangeKind(kind), kind >= 1 && kind <= 4) << kind;
  }
  std::unique_ptr<Qvpf::ICstHandler> made(Qvpf::CreateConstraintHandler(description_.get(), manager_.get()));
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->GetCstDMM(), nullptr);
  EXPECT_EQ(made->GetCstDMM()->GetDeviceModelMgr(), manager_.get());
  // Without a description nothing is constrained.
  std::unique_ptr<Qvpf::ICstHandler> bare(Qvpf::CreateConstraintHandler(nullptr, manager_.get()));
  CFinalSolutionsInfo final;
  EXPECT_TRUE(bare->ResolveChange(nullptr, 0, "X", "B", final));
  EXPECT_EQ(csttest::Settings(final.GetSolutions()), "X=B/0");
}

// A handler whose own evaluation says NOTALLOW for every option "B".
template <class Base>
class StrictHandler : public Base {
 public:
  using Base::Base;
  bool EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                        const std::string& option, CWhyCstInfo& why, bool clearPending) override {
    Base::EvaluateOptionEx(reserved, reservedValue, feature, option, why, clearPending);
    if (option == "B") why.SetKind(Qvpf::kCstNotAllow);
    return true;
  }
};

TEST_F(CstHandlerTest, ActionsComeFromTheObjectsOwnEvaluation) {
  Make(Features({"X", "Y"}) + Arrays("*ConstraintsArray:", {"LIST(X.A, CHANGE, Y.B)"}));
  StrictHandler<CCstHandler> strict(description_.get());
  strict.Initialize(manager_.get());
  StrictHandler<Qvpf::CCstHandler_Override> strictOverride(handler_.get());
  Qvpf::CCstHandler_Override plainOverride(handler_.get());

  struct Case {
    Qvpf::ICstHandler* handler;
    const char* option;
    int kind;
  };
  const Case cases[] = {{handler_.get(), "A", 2}, {handler_.get(), "B", 0}, {&strict, "B", 5},
                        {&strict, "A", 2},        {&strictOverride, "B", 5}, {&plainOverride, "A", 2}};
  for (const Case& c : cases) {
    CWhyCstInfo why;
    std::unique_ptr<Qvpf::CConstraintAction> action(c.handler->CreateAction("X", c.option, why));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(why.GetKind(), c.kind) << c.option;
    EXPECT_EQ(action->GetKind(), c.kind) << c.option;
  }
  CWhyCstInfo why;
  std::unique_ptr<Qvpf::CConstraintAction> action(strict.CreateAction("X", "B", why));
  EXPECT_NE(dynamic_cast<Qvpf::CConstraintAction_NotAllow*>(action.get()), nullptr);
  EXPECT_TRUE(handler_->GetCstDMM()->GetOverrides().empty());
}

TEST_F(CstHandlerTest, OverrideForwardsToTheEngine) {
  Make(Features({"X", "Y", "Z"}) + Arrays("*ConstraintsArray:", {"LIST(X.B, SILENTCHANGE, Y.B)", "LIST(Z, DIMOUT, NONE)"}) +
       Arrays("*ForcedConstraintsArray:", {"LIST(Y.B, SELECTION, NONE, ForcedMsg)"}));
  Qvpf::CCstHandler_Override over(handler_.get());
  EXPECT_EQ(over.GetBaseHandler(), handler_.get());
  EXPECT_EQ(over.GetCstDMM(), handler_->GetCstDMM());
  EXPECT_FALSE(over.IsSelectableKind(8));

  CFinalSolutionsInfo final;
  EXPECT_TRUE(over.ResolveChange(nullptr, 0, "X", "B", final));
  EXPECT_EQ(csttest::Settings(final.GetSolutions()), "X=B/0 Y=B/0");

  CWhyCstInfo why;
  EXPECT_TRUE(over.EvaluateOption(nullptr, 0, "Y", "B", why));
  EXPECT_EQ(why.GetMessageName(), "ForcedMsg");
  why.Clear();
  EXPECT_TRUE(over.EvaluateOptionWithSwitches(nullptr, 0, "X", "B", why));
  EXPECT_EQ(csttest::Settings(why.GetSolutions()), "Y=B/1");

  EXPECT_EQ(over.GetFeatureConstraintKind("Z"), 0);
  EXPECT_TRUE(over.RefreshConstrainedFeatures());
  EXPECT_EQ(over.GetFeatureConstraintKind("Z"), 8);
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Z"), 8);
  Qvpf::CCstFeaturesInfo features;
  EXPECT_TRUE(over.CollectConstrainedFeatures(nullptr, 0, features));
  ASSERT_EQ(features.GetFeatures().size(), 1u);
  Qvpf::CCstOptionsInfo options;
  EXPECT_TRUE(over.CollectConstrainedOptions(nullptr, 0, "Y", options));
  ASSERT_EQ(options.GetOptions().size(), 1u);
  EXPECT_EQ(options.GetOptions()[0].messageName, "ForcedMsg");
}

// A few changes of the sample printer through the engine itself.
class CstHandlerSampleTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    ASSERT_NE(Description(), nullptr);
    manager_ = std::make_unique<csttest::DescriptionManager>(Description());
    csttest::AddSamplePaperDimensions(*manager_);
    handler_.reset(Qvpf::CreateConstraintHandler(Description(), manager_.get()));
  }

  // What changes ("F=O ..."), or "refused".
  std::string Resolve(const std::string& feature, const std::string& option) {
    CFinalSolutionsInfo final;
    if (!handler_->ResolveChange(nullptr, 0, feature, option, final)) return "refused";
    std::string out;
    for (const auto& s : final.GetSolutions()) {
      std::string before;
      if (manager_->GetOptionString(s.feature, before) == S_OK && before == s.option && s.feature != feature) continue;
      out += (out.empty() ? "" : " ") + s.feature + "=" + s.option;
    }
    return out;
  }

  std::unique_ptr<csttest::DescriptionManager> manager_;
  std::unique_ptr<Qvpf::ICstHandler> handler_;
};

TEST_F(CstHandlerSampleTest, ChangesOfTheSamplePrinter) {
  struct Case {
    std::map<std::string, std::string> settings;
    const char* feature;
    const char* option;
    const char* expected;
  };
  const Case cases[] = {
      // A forced rule of the pre-configuration keeps the duplex unit.
      {{}, "DuplexOption", "False", "refused"},
      {{{"DuplexOption", "False"}}, "Duplex", "DuplexLongEdge", "refused"},
      {{{"Finisher", "DFinisherFold"}, {"Collate", "Off"}},
       "FoldingType",
       "BiFoldAndStapleMultiple",
       "Collate=On FoldingType=BiFoldAndStapleMultiple OutputBin=FinisherTray StapleInMenu=Staple2"},
      {{}, "MediaType", "Envelope", "Duplex=None InputBin=BypassTray MediaType=Envelope PaperType=Envelope"},
      // The forced black-and-white rule of a fax comes after the rest.
      {{{"FaxKit2", "True"}, {"StapleInMenu", "Staple1"}, {"Finisher", "AFinisher"}},
       "JobType",
       "Fax",
       "Duplex=None JobType=Fax StapleInMenu=Off OutputColor=Gray"},
      {{{"FaxKit2", "True"}, {"JobType", "Fax"}}, "OutputColor", "Color", "refused"},
  };
  for (const Case& c : cases) {
    const auto saved = manager_->options;
    for (const auto& [feature, option] : c.settings) manager_->options[feature] = option;
    EXPECT_EQ(Resolve(c.feature, c.option), c.expected) << c.feature << "=" << c.option;
    EXPECT_TRUE(handler_->GetCstDMM()->GetOverrides().empty());
    manager_->options = saved;
  }
}

TEST_F(CstHandlerSampleTest, ConstrainedFeaturesOfTheSample) {
  manager_->options["DuplexOption"] = "False";
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Duplex"), 0);
  handler_->RefreshConstrainedFeatures();
  EXPECT_EQ(handler_->GetFeatureConstraintKind("Duplex"), 8);
  CWhyCstInfo why;
  handler_->EvaluateOption(nullptr, 0, "Duplex", "DuplexLongEdge", why);
  EXPECT_FALSE(handler_->IsSelectableKind(why.GetKind()));
  EXPECT_FALSE(why.GetCauses().empty());
}

}  // namespace
