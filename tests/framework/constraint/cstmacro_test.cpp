// The macros of the description: every switch, case and return form, the
// switch recorder, evaluation outside the constraint entries, and macros
// that refer back to themselves.
#include "framework/constraint/cstmacro.h"

#include <gtest/gtest.h>

#include <chrono>

#include "framework/constraint/cstsyntax.h"
#include "framework/feature/optionmacro.h"
#include "tests/framework/constraint/cst_test_support.h"

namespace {

using Qvpf::OptionList;

const char kMacros[] = R"(
*ColorDevice: True
*Feature: Finisher
{
  *DefaultOption: None
  *Option: None
  *Option: A
  *Option: B
}
*Feature: Side
{
  *DefaultOption: False
  *Option: False
  *Option: True
}
*Feature: OutputBin
{
  *DefaultOption: Auto
  *Option: Auto
  *Option: Center
  *Option: SideTray
  *Option: FinTray
  *Option: Mail
}
*ConstraintMacro: CM_OutputBin
{
  *Switch: Finisher
  {
    *Case: None
    {
      *Switch: Side
      {
        *Case: True
        {
          *Return: LIST(Auto,Center,SideTray)
        }
      }
      *Return: LIST(Auto,Center)
    }
    *Case: !None
    {
      *Return: LIST(Auto,Center,FinTray)
    }
  }
}
*Macro: ColorModes
{
  *Switch: $ColorDevice
  {
    *Case: True
    {
      *Return: LIST(Color,Gray)
    }
    *Case: False
    {
      *Return: LIST(Gray)
    }
  }
}
*Macro: Unit
{
  *Switch: BookletUnit
  {
    *Case: E_FAIL
    {
      *Return: LIST(NoUnit)
    }
  }
}
*ConstraintMacro: Fallback
{
  *Switch: Finisher
  {
    *Case: B
    {
      *Return: LIST(X)
    }
  }
  *Return: LIST(A4)
}
*ConstraintMacro: NoReturn
{
  *Switch: Finisher
  {
    *Case: B
    {
      *Return: LIST(X)
    }
  }
}
*ConstraintMacro: TwoSwitches
{
  *Switch: Finisher
  {
    *Case: B
    {
      *Return: FromFinisher
    }
  }
  *Switch: Side
  {
    *Case: True
    {
      *Return: FromSide
    }
  }
  *Return: Neither
}
*Macro: Both
{
  *Return: FromMacro
}
*ConstraintMacro: Both
{
  *Return: FromConstraintMacro
}
*ConstraintMacro: Chain1
{
  *Return: @Chain2
}
*Macro: Chain2
{
  *Return: LIST(Z,Y)
}
*ConstraintMacro: SelfRef
{
  *Return: @SelfRef
}
*ConstraintMacro: PingA
{
  *Switch: Finisher
  {
    *Case: None
    {
      *Return: @PingB
    }
  }
}
*ConstraintMacro: PingB
{
  *Return: .!@PingA
}
*ConstraintMacro: FanOut
{
  *Return: @FanOut+@FanOut-@FanOut
}
*ConstraintMacro: CaseLoop
{
  *Switch: Finisher
  {
    *Case: @CaseLoop
    {
      *Return: Never
    }
  }
}
)";

class MacroTest : public csttest::ConstraintTest {
 protected:
  void SetUp() override {
    ConstraintTest::SetUp();
    Load(kMacros);
  }
  std::unique_ptr<Qvpf::CTarget> Make(const std::string& feature, const std::string& expression) {
    return Qvpf::CreateConstraintTarget(feature, expression, access_.get(), view_.get());
  }
  // The option set of a macro expression, "<fails>" when it does not
  // evaluate.
  std::string Evaluate(const std::string& expression, const std::string& feature = "OutputBin") {
    auto target = Make(feature, expression);
    auto* macro = dynamic_cast<Qvpf::CTarget_Macro*>(target.get());
    if (macro == nullptr) return "<not a macro>";
    OptionList options;
    if (!macro->EvaluateAsBool(options)) return "<fails>";
    return csttest::Join(options);
  }
};

TEST_F(MacroTest, MacroFormsTable) {
  struct Case {
    const char* expression;
    std::map<std::string, std::string> settings;
    const char* expected;
  };
  const Case cases[] = {
      // A switch on a feature; a nested switch in a case; a negated case.
      {"@CM_OutputBin", {}, "Auto,Center"},
      {"@CM_OutputBin", {{"Side", "True"}}, "Auto,Center,SideTray"},
      {"@CM_OutputBin", {{"Finisher", "A"}}, "Auto,Center,FinTray"},
      {"@CM_OutputBin", {{"Finisher", "B"}, {"Side", "True"}}, "Auto,Center,FinTray"},
      // A switch on a "$" global of a "*Macro:".
      {"@ColorModes", {}, "Color,Gray"},
      // A switch that is neither a feature nor a global: "E_FAIL".
      {"@Unit", {}, "NoUnit"},
      // No case matches: the block's own "*Return:"; none: no result.
      {"@Fallback", {}, "A4"},
      {"@Fallback", {{"Finisher", "B"}}, "X"},
      {"@NoReturn", {}, "<fails>"},
      {"@NoReturn", {{"Finisher", "B"}}, "X"},
      {"@Missing", {}, "<fails>"},
      // The first switch that yields a result decides.
      {"@TwoSwitches", {{"Finisher", "B"}, {"Side", "True"}}, "FromFinisher"},
      {"@TwoSwitches", {{"Side", "True"}}, "FromSide"},
      {"@TwoSwitches", {}, "Neither"},
      // "*ConstraintMacro:" before "*Macro:"; a result naming another macro.
      {"@Both", {}, "FromConstraintMacro"},
      {"@Chain1", {}, "Z,Y"},
      // The option set leaves the target's own negation out; parentheses and
      // the leading separator are stripped.
      {".!@CM_OutputBin", {}, "Auto,Center"},
      {".(@CM_OutputBin)", {{"Finisher", "A"}}, "Auto,Center,FinTray"},
  };
  for (const Case& c : cases) {
    view_->ClearOverrides();
    for (const auto& [feature, option] : c.settings) view_->SetOption(feature, option);
    EXPECT_EQ(Evaluate(c.expression), c.expected) << c.expression << " with " << c.settings.size() << " settings";
  }
  manager_->globals["*ColorDevice:"] = "False";
  EXPECT_EQ(Evaluate("@ColorModes"), "Gray");
  EXPECT_EQ(Evaluate(".A"), "<not a macro>");
}

TEST_F(MacroTest, MatchingFollowsTheResultAndTheNegation) {
  view_->SetOption("Finisher", "A");  // switches read pending values
  auto target = Make("OutputBin", ".@CM_OutputBin");
  EXPECT_EQ(target->GetKind(), 1);
  EXPECT_TRUE(target->IsMatched("FinTray"));
  EXPECT_FALSE(target->IsMatched("SideTray"));
  auto negated = Make("OutputBin", ".!@CM_OutputBin");
  EXPECT_FALSE(negated->IsMatched("FinTray"));
  EXPECT_TRUE(negated->IsMatched("Mail"));
  // A missing definition or a walk without a result matches nothing and
  // names nothing, negated or not.
  for (const char* expression : {".@Missing", ".!@Missing", ".!@NoReturn"}) {
    auto failing = Make("OutputBin", expression);
    EXPECT_FALSE(failing->IsMatched("Auto")) << expression;
    EXPECT_FALSE(failing->IsMatched("Mail")) << expression;
    OptionList options;
    EXPECT_FALSE(failing->CollectMatchingOptions(options)) << expression;
    EXPECT_TRUE(options.empty()) << expression;
  }
}

TEST_F(MacroTest, RecorderTakesEverySwitchPassedInKeyOrder) {
  Qvpf::CMacroSwitchMap recorder;
  view_->SetMacroSwitchMap(&recorder);
  view_->SetOption("Side", "True");
  EXPECT_EQ(Evaluate("@CM_OutputBin"), "Auto,Center,SideTray");
  std::vector<std::string> recorded;
  for (const auto& [text, value] : recorder.GetSwitches()) recorded.push_back(text + "=" + value);
  EXPECT_EQ(recorded, (std::vector<std::string>{"Finisher=None", "Side=True"}));
  EXPECT_EQ(recorder.SetSwitch("Finisher", "B"), 0);
  EXPECT_EQ(recorder.GetSwitches().at("Finisher"), "B");
  recorder.Clear();
  EXPECT_EQ(Evaluate("@ColorModes"), "Color,Gray");
  EXPECT_EQ(recorder.GetSwitches().at("$ColorDevice"), "True");
  view_->SetMacroSwitchMap(nullptr);
}

TEST_F(MacroTest, FirstSwitchValue) {
  std::string text;
  std::string value;
  ASSERT_TRUE(Make("OutputBin", ".@CM_OutputBin")->GetFirstSwitchValue(text, value));
  EXPECT_EQ(text + "=" + value, "Finisher=None");
  // A composite answers for its first operand that has one.
  ASSERT_TRUE(Make("OutputBin", ".@Both+@Unit")->GetFirstSwitchValue(text, value));
  EXPECT_EQ(text + "=" + value, "BookletUnit=E_FAIL");
  EXPECT_FALSE(Make("OutputBin", ".@Both")->GetFirstSwitchValue(text, value));
  EXPECT_FALSE(Make("OutputBin", ".Auto")->GetFirstSwitchValue(text, value));
}

TEST_F(MacroTest, EvaluationOutsideTheEntriesAndTheFeatureFilterHook) {
  OptionList options;
  manager_->options["Finisher"] = "A";
  ASSERT_TRUE(Qvpf::EvaluateMacroExpression(description_.get(), manager_.get(), "@CM_OutputBin", "OutputBin", options));
  EXPECT_EQ(csttest::Join(options), "Auto,Center,FinTray");
  options.clear();
  EXPECT_FALSE(Qvpf::EvaluateMacroExpression(description_.get(), manager_.get(), "Auto", "OutputBin", options));
  EXPECT_FALSE(Qvpf::EvaluateMacroExpression(nullptr, manager_.get(), "@CM_OutputBin", "OutputBin", options));

  // The option filters evaluate for an empty feature; "values" is replaced.
  std::vector<std::string> values{"stale"};
  ASSERT_TRUE(Qvpf::EvaluateOptionFilterMacro(description_.get(), manager_.get(), "@CM_OutputBin", values));
  EXPECT_EQ(csttest::Join(values), "Auto,Center,FinTray");
  EXPECT_FALSE(Qvpf::EvaluateOptionFilterMacro(description_.get(), manager_.get(), "@Missing", values));
  EXPECT_TRUE(values.empty());

  const Qvpf::OptionMacroEvaluator before = Qvpf::GetOptionMacroEvaluator();
  Qvpf::InstallConstraintMacroEvaluator();
  EXPECT_EQ(Qvpf::GetOptionMacroEvaluator(), &Qvpf::EvaluateOptionFilterMacro);
  ASSERT_TRUE(Qvpf::EvaluateOptionMacro(description_.get(), manager_.get(), "@Fallback", values));
  EXPECT_EQ(csttest::Join(values), "A4");
  Qvpf::SetOptionMacroEvaluator(before);
}

// A macro whose result names itself, directly or through another macro,
// used to recurse until the stack ran out. The walk now stops at the
// nesting limit with a debug line and the macro does not evaluate (and,
// negated or not, matches nothing).
TEST_F(MacroTest, SelfReferenceStopsAtTheLimit) {
  struct Case {
    const char* expression;
  };
  const Case cases[] = {{"@SelfRef"}, {"@PingA"}, {".!@PingB"}, {"@FanOut"}, {"@CaseLoop"}};
  for (const Case& c : cases) {
    csttest::DebugCapture capture;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Evaluate(c.expression), "<fails>") << c.expression;
    EXPECT_FALSE(Make("OutputBin", c.expression)->IsMatched("Auto")) << c.expression;
    // Negation does not turn the failed evaluation into a match.
    EXPECT_FALSE(Make("OutputBin", std::string(".!") + (c.expression[0] == '.' ? c.expression + 2 : c.expression))
                     ->IsMatched("Auto"))
        << c.expression;
    // The fan-out branches fail at once after the first trip.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.expression;
    EXPECT_EQ(Qvpf::CCstNestingGuard::CurrentDepth(), 0);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u) << c.expression;
    EXPECT_NE(lines[0].find("nesting deeper than 32"), std::string::npos) << lines[0];
  }
  // A chain that ends is not affected.
  EXPECT_EQ(Evaluate("@Chain1"), "Z,Y");
}

}  // namespace
